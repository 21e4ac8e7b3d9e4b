#include "platform/FileDialogResult.h"

#include "platform/Failure.h"

namespace {

// The deepest folder that holds every one of the absolute paths. It ends where a path's folder
// part ends, so that the folder, a separator and the rest of a path give that path again.
QString CommonFolder(const QStringList& paths) {
    const QString& first = paths.first();
    QString folder = first.left(qMax(qsizetype(1), first.lastIndexOf(QLatin1Char('/'))));
    for (const QString& path : paths) {
        while (folder.size() > 1 && !(path.startsWith(folder) && path.size() > folder.size() &&
                                      path.at(folder.size()) == QLatin1Char('/')))
            folder.truncate(qMax(qsizetype(1), folder.lastIndexOf(QLatin1Char('/'))));
    }
    return folder;
}

} // namespace

QString PackFileDialogResult(const QStringList& paths) {
    QString result;
    if (paths.size() == 1) {
        result = paths.first();
    } else if (paths.size() > 1) {
        result = CommonFolder(paths);
        const qsizetype nameStart =
            result.endsWith(QLatin1Char('/')) ? result.size() : result.size() + 1;
        for (const QString& path : paths)
            result += QChar(u'\0') + path.mid(nameStart);
    }
    // The buffer also holds the terminating NUL.
    if (result.size() >= kFileDialogBufferSize)
        throw Failure(FailureNumber::BufferTooSmall,
                      QStringLiteral("The file name buffer is too small"));
    return result;
}
