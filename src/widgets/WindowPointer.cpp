/*
 * Holds the pointer shape and the custom picture; every change re-applies them to the window and
 * to the controls that keep their own pointer.
 */
#include "widgets/WindowPointer.h"

void WindowPointer::set(Shape value) {
    // An unchanged shape is not re-applied.
    if (value == value_)
        return;
    value_ = value;
    apply();
}

void WindowPointer::setCustomCursor(const QCursor& cursor) {
    custom_ = cursor;
    apply();
}

void WindowPointer::addControlWithOwnPointer(QWidget* control) {
    ownPointers_.append({control, control->cursor()});
    apply();
}

QCursor WindowPointer::currentCursor() const {
    switch (value_) {
    case Busy:
        return QCursor(Qt::WaitCursor);
    case Custom:
        return custom_.value_or(QCursor(Qt::ArrowCursor));
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void WindowPointer::apply() {
    if (!window_)
        return;
    if (value_ == Default)
        window_->unsetCursor();
    else
        window_->setCursor(currentCursor());
    // At Default each such control gets back the pointer it had when it was added; controls since
    // destroyed are skipped.
    for (const auto& [control, own] : ownPointers_) {
        if (control)
            control->setCursor(value_ == Default ? own : currentCursor());
    }
}
