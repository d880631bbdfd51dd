#include "app/CVerbenoApp.h"
#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    // The command line's jobs run before any window, and need no display.
    if (const std::optional<int> status = cli::RunCommandLine(argc, argv))
        return *status;
    CVerbenoApp app(argc, argv);
    return app.Run();
}
