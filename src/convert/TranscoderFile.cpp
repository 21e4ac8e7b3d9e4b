#include "convert/TranscoderFile.h"

#include "convert/EmbeddedTranscoder.h"
#include "core/Logging.h"
#include "core/PathHelpers.h"
#include "platform/Failure.h"
#include "platform/FileContent.h"
#include "platform/FileStatus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = S_IRWXU;

bool ReadAll(int fd, qsizetype size, QByteArray& content) {
    content.resize(size);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, content.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    char extra = 0;
    return ::read(fd, &extra, 1) == 0;
}

// Creates the file anew (an existing name or link makes it fail), owner-only, with the bytes.
void WriteNewFile(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          kOwnerOnly);
    if (fd < 0)
        throw FailureFromErrno(errno, path);
    int error = WriteAll(fd, bytes);
    // The process's umask may have taken bits away; the owner needs all three.
    if (error == 0 && ::fchmod(fd, kOwnerOnly) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(native.constData());
        throw FailureFromErrno(error, path);
    }
}

// Removes whatever non-folder entry holds the name, then writes the file anew.
bool ReplaceWith(const QString& path, const QByteArray& bytes) {
    if (const std::optional<struct stat> info = FileStatus(path, Links::Keep)) {
        if (S_ISDIR(info->st_mode) || ::unlink(QFile::encodeName(path).constData()) != 0)
            return false;
    }
    try {
        WriteNewFile(path, bytes);
        return true;
    } catch (const Failure& failure) {
        qCWarning(lcConvert).noquote()
            << "The transcoder cannot be written in place:" << failure.description();
        return false;
    }
}

QString TranscoderFileName() {
    return QFileInfo(TranscoderPath()).fileName();
}

} // namespace

bool IsTrustedTranscoder(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that a planted pipe cannot stall the run; links are not followed.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                   (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (info.st_mode & S_IXUSR) != 0 &&
                   info.st_size == bytes.size();
    QByteArray content;
    trusted = trusted && ReadAll(fd, bytes.size(), content) && content == bytes;
    ::close(fd);
    return trusted;
}

bool IsSafeFolder(const QString& folder) {
    const std::optional<struct stat> info = FileStatus(folder);
    if (!info || !S_ISDIR(info->st_mode))
        return false;
    if (info->st_uid != ::geteuid() && info->st_uid != 0)
        return false;
    return (info->st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info->st_mode & S_ISVTX) != 0;
}

TranscoderFile::TranscoderFile() = default;

TranscoderFile::~TranscoderFile() = default;

QString TranscoderFile::CacheFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/quillmere");
}

void TranscoderFile::prepare(const QByteArray& bytes) {
    if (bytes.isEmpty())
        throw Failure(FailureNumber::FileNotFound, QStringLiteral("The transcoder is empty"));
    bytes_ = bytes;
    const QString target = TranscoderPath();
    const QString folder = QFileInfo(target).absolutePath();
    if (IsSafeFolder(folder)) {
        if (IsTrustedTranscoder(target, bytes_) || ReplaceWith(target, bytes_)) {
            dropPrivateFolder();
            path_ = target;
            return;
        }
        try {
            usePrivateFolder(folder);
            return;
        } catch (const Failure& failure) {
            // The cache folder below is the last place left.
            qCWarning(lcConvert).noquote() << "No private folder beside" << folder << "-"
                                           << failure.description() << "(trying the cache folder)";
        }
    }
    triedCacheFolder_ = true;
    usePrivateFolder(CacheFolder());
}

bool TranscoderFile::canMoveToCacheFolder() const {
    return !path_.isEmpty() && !triedCacheFolder_;
}

void TranscoderFile::moveToCacheFolder() {
    triedCacheFolder_ = true;
    const QString previous = path_;
    const bool previousWasPrivate = privateFolder_ != nullptr;
    std::unique_ptr<QTemporaryDir> previousFolder = std::move(privateFolder_);
    try {
        usePrivateFolder(CacheFolder());
    } catch (...) {
        privateFolder_ = std::move(previousFolder);
        throw;
    }
    if (!previousWasPrivate)
        DeleteFileQuietly(previous);
}

void TranscoderFile::remove() {
    if (privateFolder_)
        dropPrivateFolder();
    else if (!path_.isEmpty())
        DeleteFileQuietly(path_);
    path_.clear();
}

void TranscoderFile::usePrivateFolder(const QString& parent) {
    if (parent.isEmpty())
        throw Failure(FailureNumber::PathNotFound, QStringLiteral("No folder for the transcoder"));
    if (!QDir().mkpath(parent) || !IsSafeFolder(parent))
        throw Failure(FailureNumber::PermissionDenied,
                      QStringLiteral("The folder %1 cannot hold the transcoder").arg(parent));
    auto folder = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/quillmere-XXXXXX"));
    if (!folder->isValid())
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("%1: %2").arg(folder->errorString(), parent));
    const QString file = folder->filePath(TranscoderFileName());
    WriteNewFile(file, bytes_);
    dropPrivateFolder();
    privateFolder_ = std::move(folder);
    path_ = file;
}

void TranscoderFile::dropPrivateFolder() {
    privateFolder_.reset();
}
