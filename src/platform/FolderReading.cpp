/*
 * Looks up folders and reads their entries at a FilePlace, a folder descriptor plus a name.
 * FindFolder and LookUpFolder both take the place's status and differ only in whether a missing or
 * non-folder place gives nothing or throws. OpenParentFolder keeps one O_PATH descriptor for the
 * last parent path it was given and hands out places relative to it. FolderReader opens the place
 * with openat, wraps the descriptor with fdopendir, skips "." and ".." and keeps the errno of a
 * failing readdir.
 */
#include "platform/FolderReading.h"

#include "platform/Failure.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

std::optional<FileIdentity> FindFolder(const FilePlace& place) {
    const std::optional<struct stat> info = FileStatus(place);
    if (!info || !S_ISDIR(info->st_mode))
        return std::nullopt;
    return FileIdentityOf(*info);
}

FileIdentity LookUpFolder(const FilePlace& place, const QString& folder) {
    const std::optional<struct stat> info = FileStatus(place);
    if (!info)
        throw FailureFromErrno(errno, folder);
    if (!S_ISDIR(info->st_mode))
        throw FailureFromErrno(ENOTDIR, folder);
    return FileIdentityOf(*info);
}

FilePlace OpenParentFolder::placeOf(const QString& parent, const QByteArray& name,
                                    const QString& path) {
    // Only a new parent path reopens. A failed open also stays as it is for that parent, so it is
    // not retried until another parent comes.
    if (parent != path_) {
        close();
        path_ = parent;
        fd_ = ::open(QFile::encodeName(path_).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    // AT_FDCWD with the whole path: a relative path then resolves from the working folder.
    if (fd_ < 0)
        return {AT_FDCWD, QFile::encodeName(path)};
    return {fd_, name};
}

void OpenParentFolder::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

FolderReader::FolderReader(const FilePlace& place, const QString& folder) {
    const int fd = ::openat(place.folderFd, place.name.constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw FailureFromErrno(errno, folder);
    dir_.reset(::fdopendir(fd));
    if (!dir_) {
        // fdopendir takes the descriptor only when it succeeds, so it is closed here, after errno
        // is saved because close may change it.
        const int error = errno;
        ::close(fd);
        throw FailureFromErrno(error, folder);
    }
}

const dirent* FolderReader::next() {
    for (;;) {
        // What the caller did since the last entry may have changed errno.
        errno = 0;
        const dirent* entry = ::readdir(dir_.get());
        if (!entry) {
            // readdir leaves errno at the 0 set above when the listing ends, so 0 means end and
            // anything else means failure.
            error_ = errno;
            return nullptr;
        }
        if (!IsDotOrDotDot(entry->d_name))
            return entry;
    }
}

bool FolderReader::isFolder(const dirent& entry) const {
    switch (entry.d_type) {
    case DT_DIR:
        return true;
    case DT_LNK:
    // Flags 0 follow links. A dangling link or a failed look-up counts as no folder.
    case DT_UNKNOWN: {
        struct stat info {};
        return ::fstatat(fd(), entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
    }
    default:
        return false;
    }
}
