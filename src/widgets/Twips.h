#pragma once

#include <QRect>

class QWidget;

// A twip is 1/1440 inch. Pixels for a length in twips on the widget's screen.
int TwipsToPixels(int twips, const QWidget* widget);
QRect TwipsRect(int left, int top, int width, int height, const QWidget* widget);
