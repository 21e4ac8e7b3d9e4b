#include "joblist/FolderSearch.h"

#include "joblist/Wildcard.h"

#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name as text, or nothing when its bytes are not a valid name in the file-name
// encoding: such a name would come back as a different name (with U+FFFD in place of the
// bad bytes), which may even be the name of another file.
bool DecodeName(const char* raw, QString& name) {
    const QByteArray bytes(raw);
    name = QFile::decodeName(bytes);
    return QFile::encodeName(name) == bytes;
}

} // namespace

bool IsAccessibleFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // Only a regular file is opened at all: opening a pipe, a socket or a device could
    // block or act on the device.
    if (native.isEmpty() || ::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // The path may have been replaced between the look-up and the open.
    struct stat opened {};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(fd);
    return regular;
}

QStringList ListMatchingFiles(const QString& folder, const QString& pattern) {
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');

    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(prefix).constData());
    if (!dir)
        return names;
    QString name;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR || !DecodeName(entry->d_name, name))
            continue;
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (WildcardMatch(name, pattern))
            names.append(name);
    }
    ::closedir(dir);

    std::sort(names.begin(), names.end(), NaturalLess);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString& candidate) {
                                   return !IsAccessibleFile(prefix + candidate);
                               }),
                names.end());
    return names;
}
