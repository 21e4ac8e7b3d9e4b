#include "platform/FileAttributes.h"

#include "platform/Failure.h"

#include <QFile>
#include <sys/stat.h>

int GetAttr(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat linkInfo {};
    if (native.isEmpty() || ::lstat(native.constData(), &linkInfo) != 0)
        throw Failure(FailureNumber::FileNotFound, QStringLiteral("File not found: %1").arg(path));

    int attributes = 0;
    struct stat target = linkInfo;
    if (S_ISLNK(linkInfo.st_mode)) {
        attributes |= FileAttribute::ReparsePoint;
        if (::stat(native.constData(), &target) != 0)
            target = linkInfo; // a dangling link is only a link
    }
    if (S_ISDIR(target.st_mode))
        attributes |= FileAttribute::Folder;
    else if (S_ISREG(target.st_mode))
        attributes |= FileAttribute::Archive;
    if (!(target.st_mode & S_IWUSR))
        attributes |= FileAttribute::ReadOnly;

    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") &&
        name != QLatin1String(".."))
        attributes |= FileAttribute::Hidden;
    return attributes;
}
