#include "app/HoverFeedback.h"

#include "widgets/WindowPointer.h"

#include <QMouseEvent>
#include <QWidget>

void ShowPointerOnHover(WindowPointer& pointer, WindowPointer::Shape value) {
    if (pointer.isBusy())
        return;
    pointer.set(value);
}

HoverFeedback::HoverFeedback(WindowPointer& pointer, QObject* parent)
    : QObject(parent), pointer_(pointer) {}

void HoverFeedback::addHandler(QWidget* control, WindowPointer::Shape value) {
    values_.insert(control, value);
    control->setMouseTracking(true);
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, [this](QObject* gone) { values_.remove(gone); });
}

bool HoverFeedback::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseMove || !values_.contains(watched))
        return false;
    // A move that a child control passed on to its container (as a push button or the
    // progress bar does) belongs to the child, which has its own handler or none.
    const auto* control = static_cast<QWidget*>(watched);
    const auto* move = static_cast<QMouseEvent*>(event);
    if (control->childAt(move->position().toPoint()))
        return false;
    // A disabled control does not react to the pointer: the nearest enabled control that
    // holds it does, as if the pointer were over that control's own surface.
    const QWidget* reacting = control;
    while (reacting && !reacting->isEnabled())
        reacting = reacting->parentWidget();
    const auto found = values_.constFind(reacting);
    if (found != values_.constEnd())
        ShowPointerOnHover(pointer_, found.value());
    return false;
}
