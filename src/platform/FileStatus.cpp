/*
 * Looks up a file's status by whole path or relative to an open folder with fstatat, and names
 * file kinds for messages.
 */
#include "platform/FileStatus.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>

std::optional<struct stat> FileStatus(const QString& path, Links links) {
    return FileStatus(FilePlace{AT_FDCWD, QFile::encodeName(path)}, links);
}

std::optional<struct stat> FileStatus(const FilePlace& place, Links links) {
    // An empty name is refused before the call, with errno set to ENOENT, as callers read errno on
    // nothing.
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

QString FileKindName(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    // A mode no test above matches, a regular file's included, reads as this.
    return QStringLiteral("no regular file");
}
