/*
 * Paints the program's icon at any square size onto a transparent image, drawing in a 64-unit
 * square that is scaled to the size: a blue gradient rounded square, five film perforations down
 * the left and a beamed pair of notes. ApplicationIcon gathers seven sizes of the same drawing
 * into one QIcon.
 */
#include "app/ApplicationIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QImage ApplicationIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // All coordinates below are in 64 units, so size 16 scales by 0.25 and the 2..62 background
    // square lands on 0.5..15.5.
    painter.scale(size / 64.0, size / 64.0);

    QLinearGradient background(0, 0, 64, 64);
    background.setColorAt(0, QColor(0x2b, 0x6c, 0xb0));
    background.setColorAt(1, QColor(0x17, 0x3f, 0x6e));
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // Film perforations along the left edge.
    painter.setBrush(QColor(255, 255, 255, 150));
    // Holes start at y 8, 18.5, 29, 39.5 and 50; the last ends at 56, inside the background's
    // bottom edge at 62.
    for (int i = 0; i < 5; ++i)
        painter.drawRoundedRect(QRectF(7, 8 + i * 10.5, 6, 6), 1.5, 1.5);

    // A beamed pair of notes.
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(20, 40, 13, 10));
    painter.drawEllipse(QRectF(40, 35, 13, 10));
    painter.drawRect(QRectF(29.5, 16, 3.5, 29));
    painter.drawRect(QRectF(49.5, 11, 3.5, 29));
    QPainterPath beam;
    beam.moveTo(29.5, 16);
    beam.lineTo(53, 11);
    beam.lineTo(53, 18);
    beam.lineTo(29.5, 23);
    beam.closeSubpath();
    painter.drawPath(beam);
    return image;
}

QIcon ApplicationIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(ApplicationIconImage(size)));
    return icon;
}
