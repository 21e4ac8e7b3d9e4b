#include "platform/FileStatus.h"

#include <QFile>
#include <cerrno>

std::optional<struct stat> FileStatus(const QString& path, Links links) {
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    struct stat info {};
    const int result = links == Links::Follow ? ::stat(native.constData(), &info)
                                              : ::lstat(native.constData(), &info);
    if (result != 0)
        return std::nullopt;
    return info;
}
