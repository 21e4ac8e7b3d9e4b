#include "convert/SourceFile.h"

#include "platform/Failure.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Failure RefusedSourceLink(const QString& path, const RefusedLink& link) {
    return Failure(FailureNumber::PermissionDenied,
                   link.why(QStringLiteral("The source"), path) +
                       QStringLiteral("; it was not followed, and nothing was read."));
}

// Opens the file that the path names, every link on the way under the link rule; -1 with
// errno set when the last open fails, a failure that says why when the way to it does.
int OpenSource(const QString& path) {
    FolderPlace place;
    try {
        place = ReachPlace(QFile::encodeName(path), LastLink::Follow);
    } catch (const RefusedLink& link) {
        throw RefusedSourceLink(path, link);
    } catch (const Failure& failure) {
        throw Failure(failure.number() == FailureNumber::PathNotFound
                          ? FailureNumber::FileNotFound
                          : FailureNumber::PathFileAccessError,
                      QStringLiteral("The source file %1 cannot be read: %2")
                          .arg(path, failure.description()));
    }
    // Not blocking: opening a named pipe for reading would wait for a writer. O_NOFOLLOW: a
    // link put there since the walk is not followed.
    return ::openat(place.folder.fd(), place.name.constData(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

SourceFile::SourceFile(const QString& path) {
    fd_ = OpenSource(path);
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        const int error = errno;
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        throw Failure(error == ENOENT || error == ENOTDIR ? FailureNumber::FileNotFound
                                                          : FailureNumber::PathFileAccessError,
                      QStringLiteral("The source file %1 cannot be read: %2")
                          .arg(path, QString::fromLocal8Bit(std::strerror(error))));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The source %1 is %2, not a regular file; only regular "
                                     "files are converted.")
                          .arg(path, FileKindName(info.st_mode)));
    }
    identity_ = FileIdentityOf(info);
}

SourceFile::~SourceFile() {
    if (fd_ >= 0)
        ::close(fd_);
}
