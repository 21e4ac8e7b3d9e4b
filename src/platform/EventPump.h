#pragma once

#include <QElapsedTimer>

// Lets the window handle its pending events (repaint, input, timers), then returns.
void DoEvents();

// For loops of many short steps that must not hold the window for long, where handling the
// events at every step would cost more than the steps: handles them when the interval has
// passed since the pump was made or last handled them.
class PeriodicEventPump {
public:
    explicit PeriodicEventPump(int intervalMs = 20) : intervalMs_(intervalMs) {
        sinceLast_.start();
    }
    void doEventsWhenDue() {
        if (sinceLast_.elapsed() < intervalMs_)
            return;
        DoEvents();
        sinceLast_.restart();
    }

private:
    int intervalMs_;
    QElapsedTimer sinceLast_;
};
