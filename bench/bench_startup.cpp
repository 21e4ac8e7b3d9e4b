// Start-up: from the start of the process to the window shown, on the offscreen platform, with
// the settings file of a second start. The program runs itself as a child that does what the
// program's main does and reports the monotonic clock when the window is first exposed and
// when that first expose has been painted; the parent reads the clock before it starts the
// child. The first start (it records the example files) is run once and not counted.
//
//   bench_startup [runs]        (default 25)
#include "BenchSupport.h"
#include "app/Form1.h"
#include "app/StartUp.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QWindow>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const kChildMode = "--child";

// Ends the child at the window's first expose, once it has been painted.
class FirstExpose : public QObject {
public:
    explicit FirstExpose(const QWidget& window) : window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Expose || watched != window_.windowHandle() ||
            !window_.windowHandle()->isExposed())
            return false;
        QApplication::instance()->removeEventFilter(this);
        const double exposed = Bench::MonotonicMs();
        // The window handles its expose here, so that the time after it includes the paint.
        watched->event(event);
        const double painted = Bench::MonotonicMs();
        std::printf("%.3f %.3f %.1f\n", exposed, painted, Bench::PeakMemoryMiB());
        std::fflush(stdout);
        QCoreApplication::exit(0);
        return true;
    }

private:
    const QWidget& window_;
};

// What the program's main does, with the program folder of the build.
int RunChild(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    QtDialogs dialogs;
    Form1 window(dialogs);
    FirstExpose firstExpose(window);
    app.installEventFilter(&firstExpose);
    window.setProgramFolder(QStringLiteral(QUILLMERE_PROGRAM_DIR));
    dialogs.setOwner(&window);
    Form_Load(window, DefaultStartUpEnvironment(window));
    window.centerOnScreen();
    window.show();
    return QApplication::exec();
}

struct ChildRun {
    bool ok = false;
    double exposedMs = 0;
    double paintedMs = 0;
    double peakMiB = 0;
};

ChildRun StartChild(const QByteArray& self) {
    ChildRun run;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    char* argv[] = {const_cast<char*>(self.constData()), const_cast<char*>(kChildMode), nullptr};

    const double start = Bench::MonotonicMs();
    pid_t child = 0;
    const bool started =
        posix_spawn(&child, self.constData(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    QByteArray output;
    char buffer[256];
    ssize_t got = 0;
    while (started && (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, got);
    ::close(pipeFds[0]);
    if (!started)
        return run;
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return run;
    const QList<QByteArray> fields = output.trimmed().split(' ');
    if (fields.size() != 3)
        return run;
    run.exposedMs = fields.at(0).toDouble() - start;
    run.paintedMs = fields.at(1).toDouble() - start;
    // The whole life of the child, its end included.
    run.peakMiB = std::max(fields.at(2).toDouble(), usage.ru_maxrss / 1024.0);
    run.ok = true;
    return run;
}

} // namespace

int main(int argc, char* argv[]) {
    Bench::UseOffscreenPlatform();
    if (argc > 1 && qstrcmp(argv[1], kChildMode) == 0)
        return RunChild(argc, argv);

    // The children share this settings folder: the first start writes what a second reads.
    Bench::PrivateEnvironment environment;
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 25;
    const QByteArray self =
        QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    const QString settingsFile = environment.path(QStringLiteral("config/Halvenor.ini"));
    if (!StartChild(self).ok || !QFileInfo::exists(settingsFile)) {
        std::fprintf(stderr, "The first start failed or wrote no settings\n");
        return 1;
    }

    std::vector<double> exposed, painted, peaks;
    for (int i = 0; i < runs; ++i) {
        const ChildRun run = StartChild(self);
        if (!run.ok) {
            std::fprintf(stderr, "Start %d failed\n", i + 1);
            return 1;
        }
        exposed.push_back(run.exposedMs);
        painted.push_back(run.paintedMs);
        peaks.push_back(run.peakMiB);
    }
    Bench::Report("start-up runs (second start settings)", runs, "");
    Bench::Report("start-up to first expose, median (ms)", Bench::Median(exposed), "ms");
    Bench::Report("start-up to window shown (painted), median (ms)", Bench::Median(painted), "ms",
                  "target < 300");
    Bench::Report("start-up to window shown, fastest (ms)",
                  *std::min_element(painted.begin(), painted.end()), "ms");
    Bench::Report("start-up to window shown, slowest (ms)",
                  *std::max_element(painted.begin(), painted.end()), "ms");
    Bench::Report("start-up peak memory, median (MiB)", Bench::Median(peaks), "MiB");
    return 0;
}
