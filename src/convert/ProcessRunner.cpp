#include "convert/ProcessRunner.h"

#include "core/SharedTexts.h"
#include "platform/Failure.h"
#include "widgets/TextProgressBar.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

constexpr int kPollsBeforeCounter = 50;
constexpr int kPollsPerAdvance = 150;
constexpr qsizetype kOutputKept = qsizetype{16} * 1024;
constexpr int kTailLines = 20;

int RoundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

FailureNumber StartFailureNumber(const QString& program) {
    const QFileInfo info(program);
    if (!info.exists())
        return FailureNumber::FileNotFound;
    if (!info.isExecutable() || info.isDir())
        return FailureNumber::PermissionDenied;
    return FailureNumber::InvalidCall;
}

QString LastLines(const QByteArray& output, int count) {
    QStringList lines = QString::fromLocal8Bit(output).split(
        QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

double AdvancedBarValue(int advances, int barValue, int jobCount) {
    const double share = 100.0 / jobCount;
    const int step = RoundHalfEven(share / 10.0);
    const int cap = RoundHalfEven(share + barValue - step);
    const double value = static_cast<double>(advances) * step + barValue;
    return value >= cap ? cap : value;
}

QString WaitingBarText(const QString& barText, int counter) {
    return barText + (barText.isEmpty() ? QString() : QStringLiteral(", ")) +
           QStringLiteral("Please wait.. ") + QString::number(counter);
}

RunOutcome RunAndWait(const ProcessCommand& command, const WaitOptions& options) {
    TextProgressBar* const bar = options.bar;
    RunOutcome outcome;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // The child is the program's own: when the program ends without stopping it (killed,
    // crashed), the child is killed too instead of writing on. No signal of a broken pipe
    // either: a program that ends cleanly stops it first (StopProcess).
    const QList<int> inherited = command.inheritedFds;
    process.setChildProcessModifier([inherited] {
        ::signal(SIGPIPE, SIG_IGN);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (const int fd : inherited)
            ::fcntl(fd, F_SETFD, 0);
    });
    QByteArray output;
    QObject::connect(&process, &QProcess::readyRead, [&] {
        output += process.readAll();
        if (output.size() > kOutputKept)
            output.remove(0, output.size() - kOutputKept);
    });

    process.start(command.program, command.arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        outcome.exitCode = StartFailureCode(StartFailureNumber(command.program));
        outcome.outputTail = process.errorString();
        return outcome;
    }

    if (options.runningPid)
        *options.runningPid = process.processId();

    QEventLoop loop;
    int polls = 0;
    QTimer poll;
    poll.setInterval(options.pollIntervalMs);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!bar)
            return;
        ++polls;
        if (polls < kPollsBeforeCounter)
            return;
        const int counter = polls - kPollsBeforeCounter;
        bar->setBarText(WaitingBarText(options.barText, counter));
        if (counter % kPollsPerAdvance == 0 && options.jobCount > 0)
            bar->setBarValue(
                AdvancedBarValue(counter / kPollsPerAdvance, options.barValue, options.jobCount));
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    if (process.state() != QProcess::NotRunning) {
        poll.start();
        loop.exec();
        poll.stop();
    }
    output += process.readAll();
    if (options.runningPid)
        *options.runningPid = 0;

    outcome.exitedNormally = process.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = outcome.exitedNormally ? process.exitCode() : 1;
    // For a program killed by a signal, the toolkit reports the signal as the exit code.
    outcome.signal = outcome.exitedNormally ? 0 : process.exitCode();
    outcome.outputTail = LastLines(output, kTailLines);
    if (bar)
        bar->setBarText(options.barText.isEmpty() ? kProgressBarIdleText : options.barText);
    return outcome;
}

void StopProcess(qint64 pid) {
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGKILL) != 0)
        return;
    // Waits for the end without collecting the child: the toolkit that started it does that.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | __WALL) != 0 &&
           errno == EINTR) {
    }
}
