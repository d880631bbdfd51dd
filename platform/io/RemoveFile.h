#pragma once

#include <QString>
#include <optional>

namespace platform {

// Removes the file `path` (a file that is not there is fine). On failure, the reason as the
// system words it ("Is a directory", "Permission denied"); nothing when it is gone.
std::optional<QString> RemoveFile(const QString& path);
// How a file that could not be removed is reported: "<path> could not be removed: <reason>".
QString NotRemovedText(const QString& path, const QString& reason);

} // namespace platform
