#include "core/PathHelpers.h"

#include "platform/Failure.h"
#include "platform/FileStatus.h"

namespace {

QString CollapsePairs(QStringView text, QChar separator) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        result.append(text[i]);
        if (text[i] == separator && i + 1 < text.size() && text[i + 1] == separator)
            ++i;
    }
    return result;
}

} // namespace

bool FileExists(const QString& path) {
    return FileStatus(path).has_value();
}

bool FolderExists(const QString& path) {
    const std::optional<struct stat> info = FileStatus(path);
    return info && S_ISDIR(info->st_mode);
}

QString GetFolderPart(const QString& path, QChar separator) {
    const qsizetype last = path.lastIndexOf(separator);
    if (last < 0)
        return {};
    // The helper's limit: a folder part of more than 32767 characters overflows. Not reached
    // on Linux by any path the system can name (at most 4096 bytes): only a text that names
    // nothing, such as a dropped path that does not exist, could be that long.
    if (last + 1 > 32767)
        throw Failure(FailureNumber::Overflow, QStringLiteral("Overflow"));
    return path.left(last + 1);
}

QString GetFileNamePart(const QString& path, QChar separator) {
    return path.mid(path.lastIndexOf(separator) + 1);
}

QString CollapseBackslashes(const QString& path, QChar separator) {
    if (separator != QLatin1Char('\\') || !path.startsWith(separator)) {
        // Most paths hold no doubled separator: they are handed back shared, not copied.
        const QChar pair[] = {separator, separator};
        return path.contains(QStringView(pair, 2)) ? CollapsePairs(path, separator) : path;
    }
    // Never runs on Linux: the program passes the native '/', and only a backslash path has
    // this network form, which keeps two leading separators. The tests give Windows-style
    // paths to hold it.
    qsizetype start = 1;
    while (start < path.size() && path[start] == separator)
        ++start;
    return QString(2, separator) + CollapsePairs(QStringView(path).mid(start), separator);
}
