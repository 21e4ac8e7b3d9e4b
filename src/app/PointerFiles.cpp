/*
 * Turns an icon or cursor file into a QCursor and installs the hand cursor from the program
 * folder. ReadPointerFile checks the header itself before handing the bytes to Qt's image reader,
 * and throws a Failure for anything it cannot read as an icon or cursor. LoadHandCursor returns
 * false only when the file is absent; a present but unreadable file still throws.
 */
#include "app/PointerFiles.h"

#include "core/PathHelpers.h"
#include "platform/Failure.h"
#include "platform/FileContent.h"
#include "widgets/WindowPointer.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace {

// The header of an icon or cursor file: reserved 0, type (1 icon, 2 cursor), count, then
// one 16-byte entry per picture, which in a cursor file holds the hot spot at bytes 4 to 7.
constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;
constexpr quint16 kIconType = 1;
constexpr quint16 kCursorType = 2;

quint16 Word(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

Failure InvalidPicture(const QString& path) {
    return Failure(FailureNumber::InvalidPicture,
                   QStringLiteral("Invalid picture: %1 is no cursor or icon file").arg(path));
}

} // namespace

QCursor ReadPointerFile(const QString& path) {
    QByteArray bytes = ReadFileOrFail(path);
    // The header and at least one entry must be present (22 bytes), the reserved word must be 0
    // and the count nonzero; a 20-byte file is refused.
    if (bytes.size() < kHeaderSize + kEntrySize || Word(bytes, 0) != 0 || Word(bytes, 4) == 0)
        throw InvalidPicture(path);
    const quint16 type = Word(bytes, 2);
    if (type != kIconType && type != kCursorType)
        throw InvalidPicture(path);

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format is named from the header's type, because a buffer has no file name for the reader
    // to guess from.
    QImageReader reader(&buffer, type == kCursorType ? "cur" : "ico");
    const QImage picture = reader.read();
    if (picture.isNull())
        throw InvalidPicture(path);

    // A hot spot of -1 makes QCursor use the picture's centre; only cursor files carry their own.
    int hotX = -1; // the centre
    int hotY = -1;
    if (type == kCursorType) {
        // The first entry's hot spot is clamped into the picture: a spot of 40 in a 32-pixel-wide
        // picture becomes 31.
        hotX = qBound(0, int(Word(bytes, kHeaderSize + 4)), picture.width() - 1);
        hotY = qBound(0, int(Word(bytes, kHeaderSize + 6)), picture.height() - 1);
    }
    return QCursor(QPixmap::fromImage(picture), hotX, hotY);
}

bool LoadHandCursor(WindowPointer& pointer, const QString& programFolder) {
    const QString path = programFolder + QLatin1Char('/') + kHandCursorFile;
    if (!FileExists(path))
        return false;
    pointer.setCustomCursor(ReadPointerFile(path));
    return true;
}
