#include "convert/OutputFile.h"

#include "core/Logging.h"
#include "platform/Failure.h"
#include "platform/FileStatus.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinks = 40;
constexpr int kNameAttempts = 100;
constexpr int kMaxNumber = 100000;
constexpr mode_t kNewFileMode = 0666;

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

Failure OutputFailure(const QString& why) {
    return Failure(FailureNumber::PathFileAccessError, why);
}

QString FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

// True when the system would follow the link in its folder where links in shared folders
// are guarded: the link is the user's, or it belongs to the folder's owner, or nobody else
// may write into the folder (and so nobody else can have put it there).
bool MayFollow(const struct stat& link, const QString& folder) {
    if (link.st_uid == ::geteuid())
        return true;
    const std::optional<struct stat> holder = FileStatus(folder);
    return holder &&
           (link.st_uid == holder->st_uid || (holder->st_mode & (S_IWGRP | S_IWOTH)) == 0);
}

// The path of the file that the path names: symbolic links at its end followed, however
// many, each only where MayFollow allows it; a link to nowhere gives the path where the file
// would be.
QString FollowLinks(const QString& path) {
    QString current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        const std::optional<struct stat> info = FileStatus(current, Links::Keep);
        if (!info || !S_ISLNK(info->st_mode))
            return current;
        if (!MayFollow(*info, FolderOf(current)))
            throw Failure(FailureNumber::PermissionDenied,
                          QStringLiteral("The output path %1 is a symbolic link of another user "
                                         "in a folder that others can write to; it was not "
                                         "followed, and nothing was written.")
                              .arg(current));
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

QString NumberedPath(const QString& path, int number) {
    static const QString kExtension = QStringLiteral(".mp3");
    const QString base = path.endsWith(kExtension) ? path.chopped(kExtension.size()) : path;
    return QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(kExtension);
}

// Renames from to to unless to exists (whatever it is, links included): 0, or the errno.
int RenameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a new hard link fails where the name is
    // taken.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    if (::unlink(from.constData()) != 0)
        qCWarning(lcConvert, "Cannot remove %s after linking it to %s: %s", from.constData(),
                  to.constData(), std::strerror(errno));
    return 0;
}

} // namespace

OutputFile::OutputFile(const QString& outputPath, const FileIdentity& source,
                       const WrittenFiles& written)
    : target_(FollowLinks(outputPath)) {
    const std::optional<struct stat> existing = FileStatus(target_);
    // A file that this run wrote keeps its result: this row's gets a numbered name of its
    // own beside the output path.
    numbered_ = existing && written.contains(FileIdentityOf(*existing));
    if (numbered_) {
        target_ = outputPath;
        createHiddenFile(FolderOf(outputPath));
        return;
    }
    if (existing && FileIdentityOf(*existing) == source)
        throw OutputFailure(QStringLiteral("The output file %1 is the source file itself; the "
                                           "source was left as it was.")
                                .arg(outputPath));
    if (existing && !S_ISREG(existing->st_mode))
        throw OutputFailure(QStringLiteral("The output path %1 is %2, not a regular file; it "
                                           "was left as it was.")
                                .arg(outputPath, FileKindName(existing->st_mode)));
    if (existing && ::access(QFile::encodeName(target_).constData(), W_OK) != 0)
        throw Failure(FailureNumber::PermissionDenied,
                      QStringLiteral("The output file %1 cannot be overwritten: %2")
                          .arg(outputPath, SystemError(errno)));
    createHiddenFile(FolderOf(target_));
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

void OutputFile::createHiddenFile(const QString& folder) {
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
}

OutputState OutputFile::state() const {
    OutputState state;
    struct stat written {};
    if (fd_ < 0 || ::fstat(fd_, &written) != 0)
        return state;
    state.file = written;
    const std::optional<struct stat> named = FileStatus(temporaryPath_, Links::Keep);
    state.stillNamed = named && FileIdentityOf(*named) == FileIdentityOf(written);
    return state;
}

FileIdentity OutputFile::commit() {
    const OutputState now = state();
    if (!now.file || !now.stillNamed)
        throw OutputFailure(QStringLiteral("The transcoder's output %1 was replaced or removed.")
                                .arg(temporaryPath_));
    if (numbered_)
        putUnderFreeNumber();
    else
        putInPlace();
    ::close(fd_);
    fd_ = -1;
    temporaryPath_.clear();
    return FileIdentityOf(*now.file);
}

void OutputFile::putInPlace() {
    if (::rename(QFile::encodeName(temporaryPath_).constData(),
                 QFile::encodeName(target_).constData()) != 0)
        throw OutputFailure(QStringLiteral("The result cannot be put in place at %1: %2")
                                .arg(target_, SystemError(errno)));
}

void OutputFile::putUnderFreeNumber() {
    const QByteArray from = QFile::encodeName(temporaryPath_);
    for (int number = 2; number <= kMaxNumber; ++number) {
        const QString path = NumberedPath(target_, number);
        const int error = RenameWithoutReplacing(from, QFile::encodeName(path));
        if (error == 0) {
            target_ = path;
            return;
        }
        if (error != EEXIST)
            throw OutputFailure(QStringLiteral("The result cannot be put in place at %1: %2")
                                    .arg(path, SystemError(error)));
    }
    throw OutputFailure(
        QStringLiteral("Every numbered name for %1 is taken; the result was not kept.")
            .arg(target_));
}

void OutputFile::discard() {
    if (fd_ < 0)
        return;
    // Only the file made for the transcoder is removed, never one put under its name.
    const OutputState now = state();
    ::close(fd_);
    fd_ = -1;
    if (now.stillNamed && ::unlink(QFile::encodeName(temporaryPath_).constData()) != 0 &&
        errno != ENOENT)
        qCWarning(lcConvert, "Cannot remove %s: %s", qPrintable(temporaryPath_),
                  std::strerror(errno));
    else if (!now.stillNamed)
        qCWarning(lcConvert, "The transcoder's output %s was replaced or removed; left as it is",
                  qPrintable(temporaryPath_));
    temporaryPath_.clear();
}
