#include "convert/ProcessRunner.h"

#include "core/Logging.h"
#include "core/SharedTexts.h"
#include "platform/Failure.h"
#include "widgets/TextProgressBar.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// Looks at the open file that a program writes and at its filesystem, each time it is asked.
class WriteWatch {
public:
    WriteWatch(int fd, const WriteLimits& limits) : fd_(fd), limits_(limits) {
        sinceGrowth_.start();
    }

    WatchStop look() {
        if (fd_ < 0)
            return WatchStop::None;
        struct stat file {};
        if (::fstat(fd_, &file) != 0) {
            warnOnce("Cannot look at the file being written");
        } else if (file.st_size != size_) {
            size_ = file.st_size;
            sinceGrowth_.start();
        }
        if (sinceGrowth_.elapsed() >= limits_.stallMs)
            return WatchStop::Stalled;
        struct statvfs disk {};
        if (::fstatvfs(fd_, &disk) != 0) {
            warnOnce("Cannot look at the free space for the file being written");
            return WatchStop::None;
        }
        // What other users' programs may still write: the superuser's reserve does not count.
        const auto blockSize = static_cast<double>(disk.f_frsize);
        const double size = static_cast<double>(disk.f_blocks) * blockSize;
        const double free = static_cast<double>(disk.f_bavail) * blockSize;
        const double kept =
            std::min(size * limits_.reservedShare, static_cast<double>(limits_.reservedBytes));
        return free < kept ? WatchStop::DiskFull : WatchStop::None;
    }

private:
    void warnOnce(const char* what) {
        if (!warned_)
            qCWarning(lcConvert, "%s: %s", what, std::strerror(errno));
        warned_ = true;
    }

    int fd_;
    WriteLimits limits_;
    off_t size_ = -1;
    QElapsedTimer sinceGrowth_;
    bool warned_ = false;
};

// The bar at the poll: from the 50th on, the counter after the bar text, and every 150
// polls a creep within the row's share.
void ShowWait(TextProgressBar& bar, const WaitOptions& options, int polls) {
    if (polls < kPollsBeforeCounter)
        return;
    const int counter = polls - kPollsBeforeCounter;
    bar.setBarText(WaitingBarText(options.barText, counter));
    if (counter % kPollsPerAdvance == 0 && options.jobCount > 0)
        bar.setBarValue(
            AdvancedBarValue(counter / kPollsPerAdvance, options.barValue, options.jobCount));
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
    WriteWatch watch(options.watchedFd, options.limits);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (outcome.stopped == WatchStop::None) {
            outcome.stopped = watch.look();
            // The end comes as the process's finished signal, like any other end.
            if (outcome.stopped != WatchStop::None)
                process.kill();
        }
        if (bar)
            ShowWait(*bar, options, ++polls);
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
    // A program that ended by itself just before the kill was not stopped.
    if (outcome.exitedNormally)
        outcome.stopped = WatchStop::None;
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
