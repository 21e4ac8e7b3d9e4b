/*
 * Converts twip lengths and rectangles into pixels at the widget's vertical logical resolution.
 */
#include "widgets/Twips.h"

#include <QWidget>
#include <QtMath>

int TwipsToPixels(int twips, const QWidget* widget) {
    // Without a widget 96 dpi is used: 720 twips give 48 pixels.
    const int dpi = widget ? widget->logicalDpiY() : 96;
    return qRound(twips * dpi / 1440.0);
}

QRect TwipsRect(int left, int top, int width, int height, const QWidget* widget) {
    return QRect(TwipsToPixels(left, widget), TwipsToPixels(top, widget),
                 TwipsToPixels(width, widget), TwipsToPixels(height, widget));
}
