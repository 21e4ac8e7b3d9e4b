#include "widgets/TextProgressBar.h"

#include <QtMath>

TextProgressBar::TextProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    setValue(0);
}

void TextProgressBar::setBarText(const QString& text) {
    // A conversion run sets the same text again after every row; repainting costs more than
    // the comparison.
    if (text == text_)
        return;
    text_ = text;
    // A screen reader names the bar by what it shows.
    setAccessibleName(text);
    update();
    emit barChanged(text_, value_);
}

void TextProgressBar::setBarValue(double value) {
    const bool changed = value != value_;
    value_ = value;
    setValue(qBound(0, static_cast<int>(qRound64(qBound(-1e9, value, 1e9))), 100));
    if (changed)
        emit barChanged(text_, value_);
}
