#include "convert/TranscoderFile.h"

#include "convert/SourceLink.h"
#include "core/Logging.h"
#include "platform/Failure.h"
#include "platform/FileContent.h"
#include "platform/FileStatus.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = S_IRWXU;
constexpr const char* kFolderPrefix = "quillmere-";
constexpr qsizetype kFolderSuffixLength = 6;
// Written first into every private folder, so that a later run can tell a folder of a run
// from a folder of the user's that looks alike.
constexpr const char* kMarkerName = "quillmere-run";
constexpr const char kMarkerText[] = "A Quillmere conversion run keeps its transcoder here.\n";

QString TranscoderFileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("ffmpeg.exe");
#else
    return QStringLiteral("ffmpeg");
#endif
}

// Creates the file anew in the open folder (an existing name or link makes it fail),
// owner-only, with the bytes.
void WriteNewFile(int folderFd, const QString& folder, const QString& name,
                  const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(name);
    const int fd = ::openat(folderFd, native.constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
    if (fd < 0)
        throw FailureFromErrno(errno, folder + QLatin1Char('/') + name);
    int error = WriteAll(fd, bytes);
    // The process's umask may have taken bits away; the owner needs all three.
    if (error == 0 && ::fchmod(fd, kOwnerOnly) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlinkat(folderFd, native.constData(), 0);
        throw FailureFromErrno(error, folder + QLatin1Char('/') + name);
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

// The names that a run writes into its private folder; nothing else is ever removed there.
QList<QByteArray> OwnNames() {
    return {QFile::encodeName(TranscoderFileName()), QByteArray(kMarkerName)};
}

// The names in the open folder, or nothing when it cannot be listed.
std::optional<QList<QByteArray>> FolderNames(int fd) {
    const int listing = ::dup(fd);
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return std::nullopt;
    }
    ::rewinddir(dir);
    QList<QByteArray> names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    return names;
}

// Removes the files that the run wrote into its open private folder, by name, then the
// folder. A folder that holds anything else is left whole.
void RemovePrivateFolder(int fd, const QString& path) {
    const std::optional<QList<QByteArray>> names = FolderNames(fd);
    if (!names) {
        qCWarning(lcConvert, "Cannot list the private folder %s: %s", qPrintable(path),
                  std::strerror(errno));
        return;
    }
    QList<QByteArray> own = OwnNames();
    for (const QByteArray& name : *names) {
        // A row's link to its source goes too: a run that ended during a row left it.
        if (IsSourceLinkName(name)) {
            own.prepend(name);
        } else if (!own.contains(name)) {
            qCWarning(lcConvert,
                      "The private folder %s holds %s, which no run wrote; left as it is",
                      qPrintable(path), name.constData());
            return;
        }
    }
    // The marker goes last: a folder whose removal stops half-way is still known as a run's.
    for (const QByteArray& name : own) {
        if (::unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT)
            qCWarning(lcConvert, "Cannot remove %s from %s: %s", name.constData(), qPrintable(path),
                      std::strerror(errno));
    }
    if (::rmdir(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        qCWarning(lcConvert, "Cannot remove the folder %s: %s", qPrintable(path),
                  std::strerror(errno));
}

// A name that mkdtemp makes from the folder prefix: exactly six letters or digits after it.
bool IsPrivateFolderName(const QString& name) {
    const QString prefix = QString::fromLatin1(kFolderPrefix);
    if (name.size() != prefix.size() + kFolderSuffixLength || !name.startsWith(prefix))
        return false;
    for (const QChar c : name.mid(prefix.size())) {
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

// True when the open folder holds the marker of a run: a regular file of the user's with
// exactly the marker's text.
bool HoldsMarker(int fd) {
    const int marker = ::openat(fd, kMarkerName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (marker < 0)
        return false;
    struct stat info {};
    QByteArray text(sizeof(kMarkerText), Qt::Uninitialized);
    const bool ours =
        ::fstat(marker, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        info.st_size == static_cast<off_t>(sizeof(kMarkerText) - 1) &&
        ::read(marker, text.data(), text.size()) == static_cast<ssize_t>(sizeof(kMarkerText) - 1) &&
        std::memcmp(text.constData(), kMarkerText, sizeof(kMarkerText) - 1) == 0;
    ::close(marker);
    return ours;
}

} // namespace

QString TemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    return QDir::cleanPath(temp.isEmpty() ? QDir::tempPath() : temp);
}

void RemoveAbandonedFolders(const QString& parent) {
    const QStringList names =
        QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!IsPrivateFolderName(name))
            continue;
        const QString path = parent + QLatin1Char('/') + name;
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        // Only a folder that is provably a run's own: the user's, owner-only, marked. A run
        // under way holds the lock; the lock is given up when its process ends.
        if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
            (info.st_mode & 07777) == kOwnerOnly && HoldsMarker(fd) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemovePrivateFolder(fd, path);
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

RunOutcome TranscoderFile::run(const std::function<RunOutcome(const QString& program)>& start) {
    RunOutcome outcome = start(path_);
    if (outcome.exitCode != StartFailureCode(FailureNumber::PermissionDenied) ||
        !canMoveToCacheFolder())
        return outcome;
    const QString refused = path_;
    try {
        moveToCacheFolder();
    } catch (const Failure& failure) {
        throw Failure(failure.number(),
                      QStringLiteral("The transcoder %1 cannot be started (%2), and the cache "
                                     "folder cannot take it: %3")
                          .arg(refused, outcome.outputTail, failure.description()));
    }
    return start(path_);
}

void TranscoderFile::remove() {
    if (lock_ < 0)
        return;
    RemovePrivateFolder(lock_, folder_);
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
    try {
        WriteNewFile(fd, folder, QString::fromLatin1(kMarkerName),
                     QByteArray(kMarkerText, sizeof(kMarkerText) - 1));
        WriteNewFile(fd, folder, TranscoderFileName(), bytes_);
    } catch (const Failure&) {
        RemovePrivateFolder(fd, folder);
        ::close(fd);
        throw;
    }
    remove();
    lock_ = fd;
    folder_ = folder;
    path_ = folder + QLatin1Char('/') + TranscoderFileName();
}
