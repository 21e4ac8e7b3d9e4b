#include "convert/OutputFile.h"

#include "core/Logging.h"
#include "platform/Failure.h"
#include "platform/FileStatus.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 100;
constexpr mode_t kNewFileMode = 0666;

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString KindOf(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("no regular file");
}

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// The path of the file that the path names: symbolic links at its end followed, however
// many; a link to nowhere gives the path where the file would be.
QString FollowLinks(const QString& path) {
    QString current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        const std::optional<struct stat> info = FileStatus(current, Links::Keep);
        if (!info || !S_ISLNK(info->st_mode))
            return current;
        const QByteArray native = QFile::encodeName(current);
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(native.constData(), target.data(), target.size());
        if (length < 0 || length >= target.size())
            throw FailureFromErrno(length < 0 ? errno : ENAMETOOLONG, path);
        target.truncate(length);
        const QString next = QFile::decodeName(target);
        current =
            next.startsWith(QLatin1Char('/')) ? next : FolderOf(current) + QLatin1Char('/') + next;
    }
    throw FailureFromErrno(ELOOP, path);
}

// A hidden name that ends in ".mp3", unlikely to be taken.
QString TemporaryName() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = QStringLiteral(".quillmere-");
    for (int i = 0; i < 10; ++i)
        name += QLatin1Char(
            kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof(kLetters) - 1))]);
    return name + QStringLiteral(".mp3");
}

} // namespace

void CheckSourceFile(const QString& path) {
    const std::optional<struct stat> info = FileStatus(path);
    if (!info)
        throw Failure(
            FailureNumber::FileNotFound,
            QStringLiteral("The source file %1 cannot be read: %2").arg(path, SystemError(errno)));
    if (!S_ISREG(info->st_mode))
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The source %1 is %2, not a regular file; only regular "
                                     "files are converted.")
                          .arg(path, KindOf(info->st_mode)));
}

QString WrittenFiles::freePath(const QString& outputPath) const {
    static const QString kExtension = QStringLiteral(".mp3");
    const QString base =
        outputPath.endsWith(kExtension) ? outputPath.chopped(kExtension.size()) : outputPath;
    QString candidate = outputPath;
    for (int number = 2;; ++number) {
        const std::optional<FileIdentity> file = FileIdentityOf(candidate);
        if (!file || !written_.contains(*file))
            return candidate;
        candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(kExtension);
    }
}

OutputFile::OutputFile(const QString& outputPath) : target_(FollowLinks(outputPath)) {
    const std::optional<struct stat> existing = FileStatus(target_);
    if (existing && !S_ISREG(existing->st_mode))
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The output path %1 is %2, not a regular file; it was "
                                     "left as it was.")
                          .arg(outputPath, KindOf(existing->st_mode)));
    if (existing && ::access(QFile::encodeName(target_).constData(), W_OK) != 0)
        throw Failure(FailureNumber::PermissionDenied,
                      QStringLiteral("The output file %1 cannot be overwritten: %2")
                          .arg(outputPath, SystemError(errno)));

    const QString folder = FolderOf(target_);
    for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
        temporaryPath_ = folder + QLatin1Char('/') + TemporaryName();
        fd_ = ::open(QFile::encodeName(temporaryPath_).constData(),
                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        const int error = errno;
        temporaryPath_.clear();
        throw Failure(FailureNumber::PermissionDenied,
                      QStringLiteral("The output folder %1 takes no new file: %2")
                          .arg(folder, SystemError(error)));
    }
    // An overwritten file keeps its permissions and, where the rights allow, its owner, as
    // it would if it were written in place.
    if (existing) {
        if (::fchmod(fd_, existing->st_mode & 07777) != 0)
            qCWarning(lcConvert, "Cannot give %s the permissions of %s: %s",
                      qPrintable(temporaryPath_), qPrintable(target_), std::strerror(errno));
        if ((existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) &&
            ::fchown(fd_, existing->st_uid, existing->st_gid) != 0)
            qCWarning(lcConvert, "Cannot give %s the owner of %s: %s", qPrintable(temporaryPath_),
                      qPrintable(target_), std::strerror(errno));
    }
}

OutputFile::~OutputFile() {
    discard();
}

FileIdentity OutputFile::commit() {
    struct stat written {};
    if (fd_ < 0 || ::fstat(fd_, &written) != 0)
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The transcoder's output is gone."));
    // The name must still lead to the file that was made for the transcoder.
    const std::optional<struct stat> named = FileStatus(temporaryPath_, Links::Keep);
    if (!named || FileIdentityOf(*named) != FileIdentityOf(written))
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The transcoder's output %1 was replaced or removed.")
                          .arg(temporaryPath_));
    if (written.st_size == 0)
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The transcoder wrote nothing."));
    if (::rename(QFile::encodeName(temporaryPath_).constData(),
                 QFile::encodeName(target_).constData()) != 0)
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("The result cannot be put in place at %1: %2")
                          .arg(target_, SystemError(errno)));
    ::close(fd_);
    fd_ = -1;
    temporaryPath_.clear();
    return FileIdentityOf(written);
}

void OutputFile::discard() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    if (::unlink(QFile::encodeName(temporaryPath_).constData()) != 0 && errno != ENOENT)
        qCWarning(lcConvert, "Cannot remove %s: %s", qPrintable(temporaryPath_),
                  std::strerror(errno));
    temporaryPath_.clear();
}
