#include "convert/PrivateFolder.h"

#include "convert/SourceLink.h"
#include "core/Logging.h"
#include "platform/Failure.h"
#include "platform/FileContent.h"

#include <QFile>
#include <QList>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Code for Windows, which never runs in the Linux program: the only part of the conversion
// run's folders that differs there is the executable's name.
#ifdef Q_OS_WIN
QString TranscoderFileName() {
    return QStringLiteral("ffmpeg.exe");
}
#else
QString TranscoderFileName() {
    return QStringLiteral("ffmpeg");
}
#endif

namespace {

constexpr mode_t kOwnerOnly = S_IRWXU;
constexpr const char* kFolderPrefix = "quillmere-";
constexpr qsizetype kFolderSuffixLength = 6;
// Written first into every private folder, so that a later run can tell a folder of a run
// from a folder of the user's that looks alike.
constexpr const char* kMarkerName = "quillmere-run";
constexpr const char kMarkerText[] = "A Quillmere conversion run keeps its transcoder here.\n";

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

} // namespace

OpenPrivateFolder MakePrivateFolder(const QString& parent, const QByteArray& bytes) {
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
        WriteNewFile(fd, folder, TranscoderFileName(), bytes);
    } catch (const Failure&) {
        RemovePrivateFolder(fd, folder);
        ::close(fd);
        throw;
    }
    return {fd, folder};
}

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
