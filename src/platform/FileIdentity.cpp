/*
 * Gets the device and inode of a path or an open descriptor through stat or fstat, nothing when
 * that call fails.
 */
#include "platform/FileIdentity.h"

std::optional<FileIdentity> FileIdentityOf(const QString& path, Links links) {
    const std::optional<struct stat> info = FileStatus(path, links);
    if (!info)
        return std::nullopt;
    return FileIdentityOf(*info);
}

std::optional<FileIdentity> FileIdentityOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::nullopt;
    return FileIdentityOf(info);
}
