#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

// Small helpers shared by the benchmark programs: timing, medians, peak memory, output.
namespace Bench {

inline double Milliseconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

inline double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The process's peak resident memory so far, in MiB (VmHWM).
inline double PeakMemoryMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// CLOCK_MONOTONIC in milliseconds: comparable between processes on the same machine.
inline double MonotonicMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// User plus system processor time of this process so far, in milliseconds: less disturbed
// than the wall clock by other work on a busy machine.
inline double ProcessorMs() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Where generated inputs (media, folder trees) are kept between runs: QUILLMERE_BENCH_CACHE
// when set, else a folder of the build tree.
inline QString CacheFolder() {
    const QString chosen = qEnvironmentVariable("QUILLMERE_BENCH_CACHE");
    return chosen.isEmpty() ? QStringLiteral(QUILLMERE_BENCH_CACHE_DIR) : chosen;
}

// A settings folder (XDG_CONFIG_HOME) and a temporary folder (TEMP) of the benchmark's own,
// so that a run neither reads nor changes the user's settings. Create it before anything
// reads them.
class PrivateEnvironment {
public:
    PrivateEnvironment() {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
        QDir().mkpath(home_.filePath(QStringLiteral("temp")));
        qputenv("TEMP", QFile::encodeName(home_.filePath(QStringLiteral("temp"))));
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            QDir().mkpath(home_.filePath(QStringLiteral("runtime")));
            QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR",
                    QFile::encodeName(home_.filePath(QStringLiteral("runtime"))));
        }
    }
    QString path(const QString& name) const { return home_.filePath(name); }

private:
    QTemporaryDir home_;
};

inline void UseOffscreenPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Starts the peak resident memory (VmHWM) afresh from the current resident size, so that the
// peak of one action can be read after it.
inline void ResetPeakMemory() {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

inline void Report(const char* name, double value, const char* unit, const char* target = "") {
    std::printf("%-44s %12.3f %-4s %s\n", name, value, unit, target);
    std::fflush(stdout);
}

inline void ReportText(const char* name, const QString& value) {
    std::printf("%-44s %s\n", name, qPrintable(value));
    std::fflush(stdout);
}

} // namespace Bench
