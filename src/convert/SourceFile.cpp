#include "convert/SourceFile.h"

#include "platform/Failure.h"
#include "platform/FileStatus.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SourceFile::SourceFile(const QString& path) {
    // Not blocking: opening a named pipe for reading would wait for a writer.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
