#pragma once

#include <QProgressBar>

// A progress bar that shows a free text and takes a real-valued percentage. Values outside
// 0 to 100 are kept as given and shown at the nearest end of the bar.
class TextProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TextProgressBar(QWidget* parent = nullptr);

    QString barText() const { return text_; }
    void setBarText(const QString& text);

    double barValue() const { return value_; }
    void setBarValue(double value);

    QString text() const override { return text_; }

signals:
    // The text or the value has changed; both as they are now.
    void barChanged(const QString& text, double value);

private:
    QString text_;
    double value_ = 0;
};
