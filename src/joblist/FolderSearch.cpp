#include "joblist/FolderSearch.h"

#include "joblist/Wildcard.h"

#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsAccessibleFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (native.isEmpty() || ::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QStringList ListMatchingFiles(const QString& folder, const QString& pattern) {
    QString prefix = folder;
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');

    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(prefix).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR)
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (WildcardMatch(name, pattern))
            names.append(name);
    }
    ::closedir(dir);

    std::sort(names.begin(), names.end(), NaturalLess);
    names.erase(
        std::remove_if(names.begin(), names.end(),
                       [&](const QString& name) { return !IsAccessibleFile(prefix + name); }),
        names.end());
    return names;
}
