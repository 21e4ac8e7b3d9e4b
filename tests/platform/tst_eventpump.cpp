#include "TestMain.h"
#include "platform/EventPump.h"

#include <QElapsedTimer>

namespace {

// Notes whether a posted event has been handled.
class Receiver : public QObject {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 71);
    bool handled = false;

    void post() {
        handled = false;
        QCoreApplication::postEvent(this, new QEvent(kType));
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != kType)
            return QObject::event(event);
        handled = true;
        return true;
    }
};

} // namespace

class EventPumpTest : public QObject {
    Q_OBJECT
private slots:
    void handlesEventsOnlyWhenDue();
    void handlesEventsOnceTheIntervalHasPassed();
    void startsTheIntervalAfreshAfterHandling();
    void handlesPostedEventsInsideAQueuedCall();
};

void EventPumpTest::handlesEventsOnlyWhenDue() {
    Receiver receiver;
    PeriodicEventPump always(0);
    receiver.post();
    always.doEventsWhenDue();
    QVERIFY(receiver.handled);

    PeriodicEventPump hourly(3600 * 1000);
    receiver.post();
    for (int i = 0; i < 1000; ++i)
        hourly.doEventsWhenDue();
    QVERIFY(!receiver.handled);
    DoEvents();
    QVERIFY(receiver.handled);
}

void EventPumpTest::handlesEventsOnceTheIntervalHasPassed() {
    constexpr int kInterval = 50;
    Receiver receiver;
    QElapsedTimer sinceStart;
    sinceStart.start();
    PeriodicEventPump pump(kInterval);
    receiver.post();
    // The loop itself must not handle events: only the pump may.
    while (!receiver.handled && sinceStart.elapsed() < 10000)
        pump.doEventsWhenDue();
    QVERIFY(receiver.handled);
    QVERIFY(sinceStart.elapsed() >= kInterval);
}

void EventPumpTest::startsTheIntervalAfreshAfterHandling() {
    Receiver receiver;
    PeriodicEventPump pump(200);
    QElapsedTimer sinceStart;
    sinceStart.start();
    receiver.post();
    while (!receiver.handled && sinceStart.elapsed() < 10000)
        pump.doEventsWhenDue();
    QVERIFY(receiver.handled);
    QElapsedTimer sinceHandled;
    sinceHandled.start();
    receiver.post();
    pump.doEventsWhenDue();
    // Unless this machine stalled for the whole interval, the next turn is not due yet.
    if (sinceHandled.elapsed() < 200)
        QVERIFY(!receiver.handled);
    DoEvents();
}

void EventPumpTest::handlesPostedEventsInsideAQueuedCall() {
    // A long action started through the event queue (a drop on the list is) must still let
    // the window's posted events, repaints among them, through at each turn.
    Receiver receiver;
    bool ran = false;
    bool handledInside = false;
    QMetaObject::invokeMethod(
        &receiver,
        [&] {
            DoEvents();
            handledInside = receiver.handled;
            ran = true;
        },
        Qt::QueuedConnection);
    // Posted after the call was queued, before it runs.
    receiver.post();
    QTRY_VERIFY(ran);
    QVERIFY(handledInside);
}

QUILLMERE_TEST_MAIN(EventPumpTest)
#include "tst_eventpump.moc"
