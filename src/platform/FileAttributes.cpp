#include "platform/FileAttributes.h"

#include "platform/Failure.h"
#include "platform/FileStatus.h"

FileAttributes GetAttr(const QString& path) {
    const std::optional<struct stat> linkInfo = FileStatus(path, Links::Keep);
    if (!linkInfo)
        throw Failure(FailureNumber::FileNotFound, QStringLiteral("File not found: %1").arg(path));

    FileAttributes attributes;
    struct stat target = *linkInfo;
    if (S_ISLNK(linkInfo->st_mode)) {
        attributes |= FileAttribute::ReparsePoint;
        // A dangling link is only a link.
        target = FileStatus(path).value_or(*linkInfo);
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
