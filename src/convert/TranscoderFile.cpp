#include "convert/TranscoderFile.h"

#include "core/Logging.h"
#include "platform/Failure.h"
#include "platform/FileContent.h"
#include "platform/FileStatus.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = S_IRWXU;
constexpr const char* kFolderPrefix = "quillmere-";
// A folder that never got its transcoder is left alone this long: its run may be between
// making the folder and locking it.
constexpr time_t kUnfinishedFolderAgeSeconds = time_t{10} * 60;

QString TranscoderFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("ffmpeg.exe");
#else
    return QStringLiteral("ffmpeg");
#endif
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

// Makes the folder and the folders above it, owner-only where it makes them.
void MakeFolders(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    for (qsizetype slash = clean.indexOf(QLatin1Char('/'), 1);;
         slash = clean.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString part = slash < 0 ? clean : clean.left(slash);
        if (::mkdir(QFile::encodeName(part).constData(), kOwnerOnly) != 0 && errno != EEXIST)
            throw FailureFromErrno(errno, part);
        if (slash < 0)
            break;
    }
    const std::optional<struct stat> info = FileStatus(clean);
    if (!info)
        throw FailureFromErrno(errno, clean);
    if (!S_ISDIR(info->st_mode))
        throw FailureFromErrno(ENOTDIR, clean);
}

// Removes the entries of the open folder, then the folder.
void RemoveFolder(int fd, const QString& path) {
    const int listing = ::dup(fd);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
    } else {
        ::rewinddir(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            if (::unlinkat(fd, entry->d_name, 0) != 0)
                qCWarning(lcConvert, "Cannot remove %s from %s: %s", entry->d_name,
                          qPrintable(path), std::strerror(errno));
        }
        ::closedir(dir);
    }
    if (::rmdir(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        qCWarning(lcConvert, "Cannot remove the folder %s: %s", qPrintable(path),
                  std::strerror(errno));
}

bool IsAbandoned(int fd, const struct stat& folder) {
    struct stat transcoder {};
    const QByteArray name = QFile::encodeName(TranscoderFileName());
    if (::fstatat(fd, name.constData(), &transcoder, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    return std::time(nullptr) - folder.st_mtime > kUnfinishedFolderAgeSeconds;
}

} // namespace

QString TemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    return QDir::cleanPath(temp.isEmpty() ? QDir::tempPath() : temp);
}

void RemoveAbandonedFolders(const QString& parent) {
    const QStringList names =
        QDir(parent).entryList({QString::fromLatin1(kFolderPrefix) + QStringLiteral("??????")},
                               QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = parent + QLatin1Char('/') + name;
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // A run under way holds the lock; the lock is given up when its process ends.
        if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && IsAbandoned(fd, info))
            RemoveFolder(fd, path);
        ::close(fd);
    }
}

bool IsSafeFolder(const QString& folder) {
    const std::optional<struct stat> info = FileStatus(folder);
    if (!info || !S_ISDIR(info->st_mode))
        return false;
    if (info->st_uid != ::geteuid() && info->st_uid != 0)
        return false;
    return (info->st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info->st_mode & S_ISVTX) != 0;
}

TranscoderFile::~TranscoderFile() {
    remove();
}

QString TranscoderFile::CacheFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/quillmere");
}

void TranscoderFile::prepare(const QByteArray& bytes) {
    if (bytes.isEmpty())
        throw Failure(FailureNumber::FileNotFound, QStringLiteral("The transcoder is empty"));
    remove();
    bytes_ = bytes;
    triedCacheFolder_ = false;
    const QString temp = TemporaryFolder();
    QString refused;
    if (IsSafeFolder(temp)) {
        try {
            usePrivateFolder(temp);
            return;
        } catch (const Failure& failure) {
            refused = failure.description();
            qCWarning(lcConvert).noquote()
                << "No private folder in" << temp << "-" << refused << "(trying the cache folder)";
        }
    } else {
        refused =
            QStringLiteral("the temporary folder %1 is missing or open to other users").arg(temp);
    }
    triedCacheFolder_ = true;
    try {
        usePrivateFolder(CacheFolder());
    } catch (const Failure& failure) {
        throw Failure(failure.number(),
                      QStringLiteral("No folder can hold the transcoder: %1; and %2")
                          .arg(refused, failure.description()));
    }
}

bool TranscoderFile::canMoveToCacheFolder() const {
    return !path_.isEmpty() && !triedCacheFolder_;
}

void TranscoderFile::moveToCacheFolder() {
    triedCacheFolder_ = true;
    usePrivateFolder(CacheFolder());
}

void TranscoderFile::remove() {
    if (lock_ < 0)
        return;
    RemoveFolder(lock_, folder_);
    ::close(lock_);
    lock_ = -1;
    folder_.clear();
    path_.clear();
}

void TranscoderFile::usePrivateFolder(const QString& parent) {
    if (parent.isEmpty())
        throw Failure(FailureNumber::PathNotFound,
                      QStringLiteral("there is no cache folder for the transcoder"));
    MakeFolders(parent);
    if (!IsSafeFolder(parent))
        throw Failure(FailureNumber::PermissionDenied,
                      QStringLiteral("the folder %1 is open to other users").arg(parent));
    RemoveAbandonedFolders(parent);
    QByteArray pattern = QFile::encodeName(
        parent + QLatin1Char('/') + QString::fromLatin1(kFolderPrefix) + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        throw FailureFromErrno(errno, parent);
    const QString folder = QFile::decodeName(pattern);
    const int fd = ::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        ::rmdir(pattern.constData());
        throw FailureFromErrno(error, folder);
    }
    // Held until the run removes the folder or its process ends; without it, a later run
    // would take the folder for abandoned.
    int locked = 0;
    do
        locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    if (locked != 0)
        qCWarning(lcConvert, "Cannot lock the private folder %s: %s", qPrintable(folder),
                  std::strerror(errno));
    const QString file = folder + QLatin1Char('/') + TranscoderFileName();
    try {
        WriteNewFile(file, bytes_);
    } catch (const Failure&) {
        RemoveFolder(fd, folder);
        ::close(fd);
        throw;
    }
    remove();
    lock_ = fd;
    folder_ = folder;
    path_ = file;
}
