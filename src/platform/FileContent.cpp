/*
 * Writes a buffer to a descriptor until done and reads a whole file, reporting trouble as an errno
 * or a numbered failure.
 */
#include "platform/FileContent.h"

#include "platform/Failure.h"

#include <QFile>
#include <cerrno>
#include <unistd.h>

int WriteAll(int fd, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes with bytes left would loop forever, so it ends as EIO; an empty
        // buffer writes nothing and returns 0.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += n;
    }
    return 0;
}

QByteArray ReadFileOrFail(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(file.error() == QFileDevice::PermissionsError
                          ? FailureNumber::PermissionDenied
                          : FailureNumber::PathFileAccessError,
                      QStringLiteral("%1: %2").arg(file.errorString(), path));
    QByteArray bytes = file.readAll();
    // A read error after the open always gives 75; only the open can give 70.
    if (file.error() != QFileDevice::NoError)
        throw Failure(FailureNumber::PathFileAccessError,
                      QStringLiteral("%1: %2").arg(file.errorString(), path));
    return bytes;
}
