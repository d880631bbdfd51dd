#pragma once
// The way in from main(): before any window exists, the command-line jobs run here without a
// display, and the window's own arguments lose --device (which names its CD drive instead).

#include <optional>

namespace cli {

// For a command-line job, --help, --version or a usage error: runs it and returns the exit
// status. For the window: puts --device into effect, takes it out of argc/argv and returns
// nothing (unless --device lacks its value: a usage error, status 2).
std::optional<int> RunCommandLine(int& argc, char** argv);

} // namespace cli
