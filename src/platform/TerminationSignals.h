#pragma once

#include <QObject>

class QSocketNotifier;

// The signals that ask the program to end: SIGTERM (logout, `kill`), SIGHUP (its terminal
// closed) and SIGINT (Ctrl+C). While an object of this class lives, each one is told through
// `received` from the event loop, where the program may clean up as it likes, instead of
// ending the program on the spot. A signal that was ignored when the program started (as
// `nohup` ignores SIGHUP) stays ignored. One object at a time; throws the failure when the
// system gives no pipe to carry the signals.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

signals:
    void received(int signalNumber);

private:
    void readPending();

    QSocketNotifier* notifier_ = nullptr;
};
