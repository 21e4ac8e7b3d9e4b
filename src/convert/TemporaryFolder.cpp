/*
 * Chooses the folder for conversion runs and checks, or builds, that folder so that other users
 * cannot swap files in it. MakeSafeFolder creates each missing level owner-only, then judges the
 * final folder with IsSafeFolder.
 */
#include "convert/TemporaryFolder.h"

#include "platform/Failure.h"
#include "platform/FileStatus.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString TemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    return QDir::cleanPath(temp.isEmpty() ? QDir::tempPath() : temp);
}

bool IsSafeFolder(const QString& folder) {
    const std::optional<struct stat> info = FileStatus(folder);
    if (!info || !S_ISDIR(info->st_mode))
        return false;
    // Only the current user or the superuser may own the folder.
    if (info->st_uid != ::geteuid() && info->st_uid != 0)
        return false;
    // A folder with mode 1777 passes through its sticky bit; one with 0775 and no sticky bit
    // fails.
    return (info->st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info->st_mode & S_ISVTX) != 0;
}

void MakeSafeFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    // The search starts at index 1 so that the root's slash yields no empty part; "/a/b" makes
    // "/a" and then "/a/b".
    for (qsizetype slash = clean.indexOf(QLatin1Char('/'), 1);;
         slash = clean.indexOf(QLatin1Char('/'), slash + 1)) {
        const QString part = slash < 0 ? clean : clean.left(slash);
        // EEXIST is accepted, so a level that already exists keeps its own mode; only the last
        // level is checked below.
        if (::mkdir(QFile::encodeName(part).constData(), S_IRWXU) != 0 && errno != EEXIST)
            throw FailureFromErrno(errno, part);
        if (slash < 0)
            break;
    }
    const std::optional<struct stat> info = FileStatus(clean);
    if (!info)
        throw FailureFromErrno(errno, clean);
    if (!S_ISDIR(info->st_mode))
        throw FailureFromErrno(ENOTDIR, clean);
    if (!IsSafeFolder(clean))
        throw Failure(FailureNumber::PermissionDenied,
                      QStringLiteral("the folder %1 is open to other users").arg(folder));
}
