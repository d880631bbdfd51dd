#pragma once
// Long jobs run on the user-interface thread and dispatch events once per chunk, so the user
// can ask for things meanwhile that must not happen inside a job: another job, or closing the
// window that the job reports into. A job holds a JobGuard for as long as it runs; such
// requests are refused (Busy) or held until the last job has ended (RunWhenIdle).
//
// A running job can also be asked to stop (RequestStop): Escape in the main window while a
// job's loop dispatches events asks for it, and so do the job's own dialogs and the main
// window's close. Jobs poll StopRequested once per chunk; the request lasts until the last job
// has ended, so a command made of several jobs ends with the first one that stops.

#include <functional>

namespace platform {

class JobGuard {
public:
    JobGuard();
    ~JobGuard();
    JobGuard(const JobGuard&) = delete;
    JobGuard& operator=(const JobGuard&) = delete;

    static bool Busy();
    // For the commands that start a job: true, after a beep, when one already runs.
    static bool RefuseWhileBusy();
    // Runs `request` now when no job runs; otherwise once the last job has ended, from the
    // event loop, after the job's own code has returned.
    static void RunWhenIdle(std::function<void()> request);

    enum class Stop {
        None,
        Reported, // the job ends with its stop box ("Encoding stopped", "Ripping stopped")
        Quiet,    // the main window is closing: no box unless something could not be undone
    };
    // Asks the running jobs to stop at their next chunk; nothing when no job runs. A quiet
    // request is never turned back into a reported one.
    static void RequestStop(Stop how);
    static Stop StopRequested();
};

} // namespace platform
