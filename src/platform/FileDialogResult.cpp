#include "platform/FileDialogResult.h"

#include "platform/Failure.h"

#include <QFileInfo>

QString PackFileDialogResult(const QStringList& paths) {
    QString result;
    if (paths.size() == 1) {
        result = paths.first();
    } else if (paths.size() > 1) {
        result = QFileInfo(paths.first()).absolutePath();
        for (const QString& path : paths)
            result += QChar(u'\0') + QFileInfo(path).fileName();
    }
    // The buffer also holds the terminating NUL.
    if (result.size() >= kFileDialogBufferSize)
        throw Failure(FailureNumber::BufferTooSmall,
                      QStringLiteral("The file name buffer is too small"));
    return result;
}
