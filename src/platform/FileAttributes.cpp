/*
 * Builds a path's attribute bits from one status that keeps a symbolic link and, for a link, a
 * second that follows it; the hidden bit comes from the name alone.
 */
#include "platform/FileAttributes.h"

#include "platform/Failure.h"
#include "platform/FileStatus.h"

#include <QFile>
#include <fcntl.h>

namespace {

// Hidden when the last part of the path (trailing separators aside) begins with ".", except
// "." and "..".
bool IsHiddenName(const QByteArray& native) {
    // Trailing "/" is stripped but a lone "/" is kept; e.g. "a/.cfg//" ends at ".cfg" and reads as
    // hidden, and a name with no "/" starts at 0.
    qsizetype end = native.size();
    while (end > 1 && native.at(end - 1) == '/')
        --end;
    const qsizetype start = native.lastIndexOf('/', end - 1) + 1;
    const QByteArrayView name(native.constData() + start, end - start);
    return name.startsWith('.') && name != QByteArrayView(".") && name != QByteArrayView("..");
}

} // namespace

FileAttributes GetAttr(const QString& path) {
    return GetAttr(FilePlace{AT_FDCWD, QFile::encodeName(path)}, path);
}

FileAttributes GetAttr(const FilePlace& place, const QString& path) {
    const std::optional<struct stat> linkInfo = FileStatus(place, Links::Keep);
    if (!linkInfo)
        throw Failure(FailureNumber::FileNotFound, QStringLiteral("File not found: %1").arg(path));

    FileAttributes attributes;
    struct stat target = *linkInfo;
    if (S_ISLNK(linkInfo->st_mode)) {
        attributes |= FileAttribute::ReparsePoint;
        // A dangling link is only a link.
        target = FileStatus(place).value_or(*linkInfo);
    }
    // A device, pipe or socket gets neither Folder nor Archive.
    if (S_ISDIR(target.st_mode))
        attributes |= FileAttribute::Folder;
    else if (S_ISREG(target.st_mode))
        attributes |= FileAttribute::Archive;
    // Only the owner's write bit counts, whoever runs the program.
    if (!(target.st_mode & S_IWUSR))
        attributes |= FileAttribute::ReadOnly;
    if (IsHiddenName(place.name))
        attributes |= FileAttribute::Hidden;
    return attributes;
}
