#pragma once

#include "platform/Failure.h"

#include <QString>
#include <QStringList>

class TextProgressBar;

// A program and its argument vector; no shell ever parses it. The open files named in
// inheritedFds (closed on exec otherwise) stay open in the program under the same numbers.
struct ProcessCommand {
    QString program;
    QStringList arguments;
    QList<int> inheritedFds;
};

// Why the wait stopped a program that writes a file before it ended by itself.
enum class WatchStop {
    None,
    // The file had not grown for the stall limit.
    Stalled,
    // The free space of the file's filesystem had fallen below what is kept free.
    DiskFull,
};

struct RunOutcome {
    // The exit code, or the start-failure code when the program could not be started.
    int exitCode = 0;
    // True when the program started and ended by itself (not killed by a signal).
    bool exitedNormally = false;
    // The signal that ended the program when it did not end by itself, else 0.
    int signal = 0;
    // The last lines that the program wrote to its standard output and error.
    QString outputTail;
    // Set when the wait stopped the program for what it did to its file.
    WatchStop stopped = WatchStop::None;
};

// Added to the failure number when a program cannot be started (hexadecimal 80040000).
inline constexpr int kStartFailureBase = -2147221504;
// The exit code of a run whose program could not be started for that failure's reason.
constexpr int StartFailureCode(FailureNumber number) {
    return kStartFailureBase + static_cast<int>(number);
}
inline constexpr int kDefaultPollIntervalMs = 100;

// What a running program may do to the file it writes. The defaults are the program's: two
// minutes without growth, and the smaller of 5 % of the filesystem and 64 MiB kept free.
struct WriteLimits {
    // The longest time the file may go without growing.
    qint64 stallMs = qint64{120} * 1000;
    // The free space kept on the file's filesystem: the smaller of this share of the
    // filesystem's size and this many bytes.
    double reservedShare = 0.05;
    qint64 reservedBytes = qint64{64} * 1024 * 1024;
};

// How RunAndWait shows its wait and where it tells of the running process.
struct WaitOptions {
    // The bar that shows the wait, with the text and value it had when the row began and
    // the number of rows the bar counts; none shows nothing.
    TextProgressBar* bar = nullptr;
    QString barText;
    int barValue = 0;
    int jobCount = 1;
    // The wait between two looks at the process.
    int pollIntervalMs = kDefaultPollIntervalMs;
    // Holds the running process's id while it runs, then 0.
    qint64* runningPid = nullptr;
    // The open file that the program writes, watched at every poll against the limits; -1
    // watches nothing.
    int watchedFd = -1;
    WriteLimits limits;
};

// Starts the command with standard input from the null device and waits until it has
// ended, handling the window's events meanwhile. With a bar, every poll from the 50th on
// shows "Please wait.. " and a counter after the bar text, and every 150 polls the bar
// creeps on within the row's share (job count); afterwards the bar text is restored. The
// call returns as soon as the process has ended, not at the next poll. While it runs, its
// process id is in *runningPid (when given), so that an owner outside the wait can stop it;
// afterwards *runningPid is 0. The process dies with the program.
// With a watched file, every poll also looks at the open file and its filesystem (fstat and
// fstatvfs, no path is looked up): when the file has not grown for the stall limit, or the
// filesystem's free space has fallen below the kept share, the program is killed and the
// outcome says why (stopped).
RunOutcome RunAndWait(const ProcessCommand& command, const WaitOptions& options = {});

// Ends the child process with that id at once (SIGKILL) and waits until it has ended, so that
// it writes nothing more.
void StopProcess(qint64 pid);

// The bar value after k advances: k steps of a tenth of the row's share, never past the cap.
double AdvancedBarValue(int advances, int barValue, int jobCount);

// The counter text shown from the 50th poll on.
QString WaitingBarText(const QString& barText, int counter);
