#pragma once

#include "platform/FileStatus.h"

#include <QHashFunctions>
#include <QString>
#include <optional>
#include <sys/stat.h>

// One file on disk, whatever the path that names it: its device and inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    friend bool operator==(const FileIdentity& left, const FileIdentity& right) {
        return left.device == right.device && left.inode == right.inode;
    }
    friend bool operator!=(const FileIdentity& left, const FileIdentity& right) {
        return !(left == right);
    }
};

// For QSet and QHash.
inline size_t qHash(const FileIdentity& identity, size_t seed = 0) noexcept {
    return qHashMulti(seed, identity.device, identity.inode);
}

// The identity of the file that a status describes.
inline FileIdentity FileIdentityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

// The identity of what the path names (links followed, or with Links::Keep the link itself).
// Nothing when the path names nothing that can be looked up; errno then says why.
std::optional<FileIdentity> FileIdentityOf(const QString& path, Links links = Links::Follow);

// The identity of the file that an open descriptor refers to. Nothing when the descriptor
// cannot be looked up; errno then says why.
std::optional<FileIdentity> FileIdentityOf(int fd);
