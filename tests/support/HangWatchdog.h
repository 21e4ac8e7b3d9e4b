#pragma once

#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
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
// to: a transcoder still at work then would have been at work for ever. It watches from a
// thread of its own, because the test's thread may be the one held (the program itself
// opening a named pipe that nobody writes): when the test has still not gone on a few
// seconds after the transcoders were ended, it ends the test program with a message, so
// the hang fails in seconds rather than at the test runner's time limit.
class HangWatchdog {
public:
    explicit HangWatchdog(int milliseconds)
        : test_(QTest::currentTestFunction()),
          thread_([this, milliseconds] { watch(std::chrono::milliseconds(milliseconds)); }) {}
    ~HangWatchdog() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

    bool fired() const { return fired_; }

private:
    // Time for the test's thread to see its ended transcoders and go on.
    static constexpr std::chrono::seconds kGrace{10};

    void watch(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, limit, [this] { return done_; }))
            return;
        for (const pid_t child : ChildProcesses()) {
            fired_ = true;
            ::kill(child, SIGKILL);
        }
        if (wake_.wait_for(lock, kGrace, [this] { return done_; }))
            return;
        std::fprintf(stderr,
                     "FAIL!  : %s: the test itself was still held %lld s after its "
                     "%lld ms were up; ended\n",
                     test_.constData(), static_cast<long long>(kGrace.count()),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }

    const QByteArray test_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> fired_{false};
    // Last: it starts watching once everything above is ready.
    std::thread thread_;
};
