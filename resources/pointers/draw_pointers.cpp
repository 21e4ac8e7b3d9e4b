// Draws the program's two pointer pictures and writes them into the folder given as the
// only argument: "HAND-M.CUR", a hand with a raised index finger (a cursor file whose hot
// spot is the fingertip), and "drag.ico", a list row between an up and a down arrow (an
// icon file, used with its centre as hot spot) for dragging rows in the job list.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QtEndian>
#include <cstdio>

namespace {

constexpr int kSize = 32;

void PutWord(QByteArray& bytes, quint16 value) {
    char raw[2];
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void PutLong(QByteArray& bytes, quint32 value) {
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// One 32 x 32 picture in the icon container: type 1 (icon) or 2 (cursor, whose entry holds
// the hot spot where an icon's holds planes and bit depth). The picture is a device-
// independent bitmap of 32 bits per pixel, bottom row first, followed by the 1-bit mask
// that marks transparent pixels.
QByteArray IconFile(const QImage& picture, quint16 type, int hotX, int hotY) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QByteArray bitmap;
    PutLong(bitmap, 40);        // header size
    PutLong(bitmap, kSize);     // width
    PutLong(bitmap, kSize * 2); // height of colour and mask together
    PutWord(bitmap, 1);         // planes
    PutWord(bitmap, 32);        // bits per pixel
    for (int field = 0; field < 6; ++field)
        PutLong(bitmap, 0); // no compression, default sizes and colours
    for (int y = kSize - 1; y >= 0; --y) {
        for (int x = 0; x < kSize; ++x) {
            const QRgb pixel = image.pixel(x, y);
            bitmap.append(char(qBlue(pixel)));
            bitmap.append(char(qGreen(pixel)));
            bitmap.append(char(qRed(pixel)));
            bitmap.append(char(qAlpha(pixel)));
        }
    }
    for (int y = kSize - 1; y >= 0; --y) {
        quint32 row = 0;
        for (int x = 0; x < kSize; ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                row |= 0x80000000u >> x;
        }
        char raw[4];
        qToBigEndian(row, raw);
        bitmap.append(raw, 4);
    }

    QByteArray file;
    PutWord(file, 0);
    PutWord(file, type);
    PutWord(file, 1); // one picture
    file.append(char(kSize));
    file.append(char(kSize));
    file.append(char(0)); // no palette
    file.append(char(0));
    PutWord(file, type == 2 ? hotX : 1);
    PutWord(file, type == 2 ? hotY : 32);
    PutLong(file, quint32(bitmap.size()));
    PutLong(file, quint32(6 + 16));
    return file + bitmap;
}

QImage Canvas() {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QPainterPath RoundedBox(qreal left, qreal top, qreal right, qreal bottom, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(left, top, right - left, bottom - top), radius, radius);
    return path;
}

// A hand seen from its back, index finger up; the fingertip is at (12, 1).
QImage Hand() {
    QPainterPath hand = RoundedBox(9.5, 0.5, 14.5, 18, 2.5); // index finger
    hand = hand.united(RoundedBox(14, 9, 18.5, 20, 2.2));    // middle finger
    hand = hand.united(RoundedBox(18, 10.5, 22.5, 21, 2.2)); // ring finger
    hand = hand.united(RoundedBox(22, 12.5, 26.5, 22, 2.2)); // little finger
    hand = hand.united(RoundedBox(8, 16, 26.5, 30.5, 4));    // palm
    QPainterPath thumb = RoundedBox(-3, -2.2, 5, 2.2, 2.2);
    thumb = QTransform().translate(6.5, 18.5).rotate(55).map(thumb);
    hand = hand.united(thumb);

    QImage image = Canvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(Qt::white);
    painter.drawPath(hand.simplified());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(14.2, 12.5), QPointF(14.2, 18));
    painter.drawLine(QPointF(18.3, 13.5), QPointF(18.3, 19));
    painter.drawLine(QPointF(22.3, 15), QPointF(22.3, 20));
    return image;
}

// A list row (a small box with two lines of text) between an up and a down arrow.
QImage DragRow() {
    QImage image = Canvas();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(4.5, 11.5, 23, 9));
    painter.setPen(QPen(QColor(0, 0, 160), 1.5));
    painter.drawLine(QPointF(7, 14.5), QPointF(24, 14.5));
    painter.drawLine(QPointF(7, 17.5), QPointF(19, 17.5));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    painter.drawPolygon(QPolygonF({QPointF(16, 1), QPointF(22, 8), QPointF(10, 8)}));
    painter.drawPolygon(QPolygonF({QPointF(16, 31), QPointF(22, 24), QPointF(10, 24)}));
    return image;
}

bool Write(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pointers FOLDER\n");
        return 2;
    }
    const QDir folder(QFile::decodeName(argv[1]));
    if (!QDir().mkpath(folder.path()) ||
        !Write(folder.filePath(QStringLiteral("HAND-M.CUR")), IconFile(Hand(), 2, 12, 1)) ||
        !Write(folder.filePath(QStringLiteral("drag.ico")), IconFile(DragRow(), 1, 0, 0))) {
        std::fprintf(stderr, "draw_pointers: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
