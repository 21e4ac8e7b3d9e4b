#pragma once

#include <QDirIterator>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <unistd.h>

// The processes that this test program started and that still run.
inline QList<pid_t> ChildProcesses() {
    QList<pid_t> children;
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        QFile status(proc.next() + QStringLiteral("/stat"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so count from its end.
        const QByteArray line = status.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toLongLong() == ::getpid())
            children << static_cast<pid_t>(line.left(line.indexOf(' ')).toLongLong());
    }
    return children;
}

// Ends every process that the test started once the time is up, and remembers that it had
// to: a transcoder still at work then would have been at work for ever.
class HangWatchdog {
public:
    explicit HangWatchdog(int milliseconds) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (const pid_t child : ChildProcesses()) {
                fired_ = true;
                ::kill(child, SIGKILL);
            }
        });
        timer_.start(milliseconds);
    }
    bool fired() const { return fired_; }

private:
    QTimer timer_;
    bool fired_ = false;
};
