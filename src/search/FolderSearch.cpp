#include "search/FolderSearch.h"

#include "platform/FileNames.h"
#include "search/Wildcard.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool OpensAsRegularFile(int folderFd, const char* name, int extraFlags) {
    const int fd =
        ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags);
    if (fd < 0)
        return false;
    // The entry may have been replaced between the look-up and the open.
    struct stat opened {};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(fd);
    return regular;
}

// True when the entry of the open folder, links followed, is a regular file that can be opened
// for reading; nothing is read, and only a regular file is opened at all: opening a pipe, a
// socket or a device could block or act on the device. The entry is looked up relative to the
// folder: in a deep tree, looking up every file's whole path again costs more than the test.
bool IsAccessibleEntry(int folderFd, const dirent* entry) {
    if (entry->d_type == DT_REG) {
        // readdir says it is a regular file and no link, so nothing is looked up first. A link
        // put in its place since is refused by O_NOFOLLOW and takes the long way below.
        errno = 0;
        if (OpensAsRegularFile(folderFd, entry->d_name, O_NOFOLLOW))
            return true;
        if (errno != ELOOP)
            return false;
    }
    struct stat info {};
    return ::fstatat(folderFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode) &&
           OpensAsRegularFile(folderFd, entry->d_name, 0);
}

} // namespace

bool IsMatchingFileEntry(int folderFd, const dirent& entry, const QString& pattern, QString& name) {
    if (entry.d_type == DT_DIR ||
        !DecodeFileName(entry.d_name, static_cast<qsizetype>(std::strlen(entry.d_name)), name))
        return false;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return WildcardMatch(name, pattern) && IsAccessibleEntry(folderFd, &entry);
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
        if (IsMatchingFileEntry(::dirfd(dir), *entry, pattern, name))
            names.append(name);
    }
    ::closedir(dir);

    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}
