#pragma once

#include "widgets/WindowPointer.h"

#include <QHash>
#include <QObject>

class QWidget;

// One hover handler: the window's pointer takes the value, unless it shows the busy pointer
// (which only the long actions that set it take away).
void ShowPointerOnHover(WindowPointer& pointer, WindowPointer::Shape value);

// The hover handlers of the main window's controls: moving the pointer over a control that
// has a handler runs it with that control's value. A move over a control without a handler
// (the progress bar) changes nothing, also when the control lies on a surface that has one.
// A disabled control does not react: the enabled control that holds it does.
class HoverFeedback : public QObject {
    Q_OBJECT
public:
    HoverFeedback(WindowPointer& pointer, QObject* parent);

    // Gives the control a hover handler that shows value; turns its mouse tracking on.
    void addHandler(QWidget* control, WindowPointer::Shape value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPointer& pointer_;
    QHash<const QObject*, WindowPointer::Shape> values_;
};
