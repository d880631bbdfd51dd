#include "platform/io/RemoveFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

std::optional<QString> RemoveFile(const QString& path) {
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString NotRemovedText(const QString& path, const QString& reason) {
    return QStringLiteral("%1 could not be removed: %2").arg(path, reason);
}

} // namespace platform
