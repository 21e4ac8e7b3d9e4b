#include "platform/CursorFile.h"

#include "platform/Failure.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

namespace {

// A .cur file is an icon file of type 2 whose directory entries carry the hotspot where an
// icon file keeps planes and bit count.
QPoint CursorHotspot(const QByteArray& bytes, const QSize& size) {
    if (bytes.size() >= 22 && qFromLittleEndian<quint16>(bytes.constData() + 2) == 2) {
        const int x = qFromLittleEndian<quint16>(bytes.constData() + 10);
        const int y = qFromLittleEndian<quint16>(bytes.constData() + 12);
        if (x < size.width() && y < size.height())
            return {x, y};
    }
    return {size.width() / 2, size.height() / 2};
}

} // namespace

QCursor LoadCursorFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(FailureNumber::FileNotFound, QStringLiteral("File not found: %1").arg(path));
    const QByteArray bytes = file.readAll();
    QImage picture;
    if (!picture.loadFromData(bytes, "ICO") && !picture.loadFromData(bytes))
        throw Failure(481, QStringLiteral("Invalid picture: %1").arg(path));
    const QPoint hotspot = CursorHotspot(bytes, picture.size());
    return QCursor(QPixmap::fromImage(picture), hotspot.x(), hotspot.y());
}
