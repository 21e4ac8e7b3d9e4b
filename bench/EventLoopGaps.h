#pragma once

#include "BenchSupport.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QObject>

// The longest time between two turns of the event loop (a processEvents call or a wake-up
// of the running loop) while it is watching: how long the window could not react.
class EventLoopGaps {
public:
    void start() {
        longest_ = 0;
        turns_ = 0;
        sinceLastTurn_.start();
        connection_ = QObject::connect(QAbstractEventDispatcher::instance(),
                                       &QAbstractEventDispatcher::awake, [this] { turn(); });
    }
    void stop() {
        QObject::disconnect(connection_);
        turn();
    }
    double longestGapMs() const { return longest_; }
    long long turns() const { return turns_; }

private:
    void turn() {
        longest_ = std::max(longest_, Bench::Milliseconds(sinceLastTurn_));
        ++turns_;
        sinceLastTurn_.restart();
    }

    QElapsedTimer sinceLastTurn_;
    QMetaObject::Connection connection_;
    double longest_ = 0;
    long long turns_ = 0;
};
