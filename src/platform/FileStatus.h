#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>

// Whether a look-up follows a symbolic link to what it names or reports the link itself.
enum class Links { Follow, Keep };

// The status of what the path names (stat, or lstat with Links::Keep). Nothing when the
// path is empty or names nothing that can be looked up; errno then says why.
std::optional<struct stat> FileStatus(const QString& path, Links links = Links::Follow);

// Where a look-up starts: a folder that is open (its descriptor) and a name in it, looked up
// relative to the folder; or, with folderFd AT_FDCWD, a whole path. Both in the platform's
// bytes. A name relative to its open folder costs one step of the look-up where a whole path
// costs one per folder on the way.
struct FilePlace {
    int folderFd;
    QByteArray name;
};

// FileStatus for a place (fstatat). Nothing when the name is empty or names nothing that can
// be looked up; errno then says why.
std::optional<struct stat> FileStatus(const FilePlace& place, Links links = Links::Follow);

// What kind of file a mode names, for messages: "a folder", "a named pipe", "a device",
// "a socket", "a symbolic link", else "no regular file".
QString FileKindName(mode_t mode);
