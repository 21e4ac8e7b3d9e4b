#include "platform/FileStatus.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>

std::optional<struct stat> FileStatus(const QString& path, Links links) {
    return FileStatus(FilePlace{AT_FDCWD, QFile::encodeName(path)}, links);
}

std::optional<struct stat> FileStatus(const FilePlace& place, Links links) {
    if (place.name.isEmpty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    struct stat info {};
    if (::fstatat(place.folderFd, place.name.constData(), &info,
                  links == Links::Follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return info;
}
