#pragma once

#include "platform/Failure.h"

#include <QString>
#include <QStringList>
#include <optional>

class TextProgressBar;

// A program and its argument vector; no shell ever parses it.
struct ProcessCommand {
    QString program;
    QStringList arguments;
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
};

// Added to the failure number when a program cannot be started (hexadecimal 80040000).
inline constexpr int kStartFailureBase = -2147221504;
// The exit code of a run whose program could not be started for that failure's reason.
constexpr int StartFailureCode(FailureNumber number) {
    return kStartFailureBase + static_cast<int>(number);
}
inline constexpr int kDefaultPollIntervalMs = 100;
inline constexpr int kDefaultWindowStyle = 6;

// The window style as the start operation takes it: absent, below 0 or above 6 gives 6.
int EffectiveWindowStyle(std::optional<int> windowStyle);

// Starts the command with standard input from the null device and waits until it has
// ended, handling the window's events meanwhile. With a bar, every poll from the 50th on
// shows "Please wait.. " and a counter after the bar text, and every 150 polls the bar
// creeps on within the row's share (job count); afterwards the bar text is restored. The
// call returns as soon as the process has ended, not at the next poll. While it runs, its
// process id is in *runningPid (when given), so that an owner outside the wait can stop it;
// afterwards *runningPid is 0. The process dies with the program.
RunOutcome RunAndWait(const ProcessCommand& command, std::optional<int> windowStyle,
                      TextProgressBar* bar, const QString& barText, int barValue, int jobCount,
                      int pollIntervalMs = kDefaultPollIntervalMs, qint64* runningPid = nullptr);

// Ends the child process with that id at once (SIGKILL) and waits until it has ended, so that
// it writes nothing more.
void StopProcess(qint64 pid);

// The bar value after k advances: k steps of a tenth of the row's share, never past the cap.
double AdvancedBarValue(int advances, int barValue, int jobCount);

// The counter text shown from the 50th poll on.
QString WaitingBarText(const QString& barText, int counter);
