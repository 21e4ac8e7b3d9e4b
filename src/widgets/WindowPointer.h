#pragma once

#include <QCursor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

// The main window's pointer shape, one value at a time: 0 the default pointer, 11 the busy
// pointer, 99 the custom (hand) pointer. The value doubles as the window's busy state: only
// 11 counts as busy. The shape shows over the window and its controls; widgets that keep a
// pointer of their own (the job list) are not touched.
class WindowPointer {
public:
    // Only these values exist; no other integer can be set.
    enum Shape : int { Default = 0, Busy = 11, Custom = 99 };

    explicit WindowPointer(QWidget* window) : window_(window) {}

    Shape value() const { return value_; }
    bool isBusy() const { return value_ == Busy; }
    void set(Shape value);

    // The picture of the custom pointer; without one, the custom value shows the arrow.
    void setCustomCursor(const QCursor& cursor);
    bool hasCustomCursor() const { return custom_.has_value(); }

    // A control whose default pointer is its own (the text cursor of a text box); other
    // shapes replace it like everywhere else.
    void addControlWithOwnPointer(QWidget* control);

    // What the window shows now.
    QCursor currentCursor() const;

private:
    void apply();

    QPointer<QWidget> window_;
    QList<QPair<QPointer<QWidget>, QCursor>> ownPointers_;
    std::optional<QCursor> custom_;
    Shape value_ = Default;
};
