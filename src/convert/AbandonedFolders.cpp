#include "convert/AbandonedFolders.h"

#include "convert/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
            (info.st_mode & 07777) == S_IRWXU && HoldsMarker(fd) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemovePrivateFolder(fd, path);
        ::close(fd);
    }
}
