#include "platform/EventPump.h"

#include <QCoreApplication>

void DoEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Inside a handler that the event queue itself called (a queued call, as the drop on the
    // list is), the glib event loop does not hand out posted events again until the handler
    // returns: repaints and other posted events would wait for the whole long action.
    QCoreApplication::sendPostedEvents();
}
