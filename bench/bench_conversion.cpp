// Conversion overhead: the real conversion run on the real window against a plain loop that
// starts the same transcoder with the same arguments on the same files, one after another.
// The rounds alternate the two, so that a change in the machine's load hits both alike.
//
//   bench_conversion [rounds]        (default 5)
#include "BenchSupport.h"
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "convert/ConversionRun.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/SourceLink.h"
#include "convert/TranscoderCommand.h"
#include "convert/TranscoderFile.h"
#include "joblist/JobListModel.h"
#include "platform/FolderHandle.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFiles = 100;
constexpr double kSeconds = 2.0;

QString FlvFolder() {
    return Bench::CacheFolder() + QStringLiteral("/conversion-%1x%2s").arg(kFiles).arg(kSeconds);
}

// The source files, made once and kept in the cache folder; a marker file says they are
// complete.
QStringList SourceFiles() {
    const QString folder = FlvFolder();
    const QString complete = folder + QStringLiteral("/.complete");
    QStringList paths;
    for (int i = 1; i <= kFiles; ++i)
        paths.append(folder + QStringLiteral("/clip %1.flv").arg(i, 3, 10, QLatin1Char('0')));
    if (QFileInfo::exists(complete))
        return paths;
    std::printf("Making %d FLV files of %g s in %s\n", kFiles, kSeconds, qPrintable(folder));
    QDir().mkpath(folder);
    for (int i = 0; i < kFiles; ++i) {
        if (!Fixtures::MakeFlv(paths.at(i), kSeconds, true, 220 + 10 * i)) {
            std::fprintf(stderr, "Could not make %s\n", qPrintable(paths.at(i)));
            return {};
        }
    }
    QFile marker(complete);
    marker.open(QIODevice::WriteOnly);
    return paths;
}

int CountOutputs(const QString& folder) {
    return static_cast<int>(
        QDir(folder)
            .entryList({QStringLiteral("*.mp3")}, QDir::Files | QDir::NoDotAndDotDot)
            .size());
}

double ChildrenProcessorMs() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Timing {
    double ms = 0;
    // Processor time of this process (the program's own work) and of the transcoders.
    double ownProcessorMs = 0;
    double transcoderProcessorMs = 0;
};

// Times an action: wall clock, this process's and its children's processor time.
template <typename Action> Timing Measure(Action&& action) {
    const double ownAtStart = Bench::ProcessorMs();
    const double childrenAtStart = ChildrenProcessorMs();
    QElapsedTimer timer;
    timer.start();
    action();
    Timing timing;
    timing.ms = Bench::Milliseconds(timer);
    timing.ownProcessorMs = Bench::ProcessorMs() - ownAtStart;
    timing.transcoderProcessorMs = ChildrenProcessorMs() - childrenAtStart;
    return timing;
}

// A: "Start Converting" clicked on the window.
Timing RunThroughWindow(Form1& form, ScriptedDialogs& dialogs, const QString& outputFolder) {
    dialogs.shown.clear();
    form.Option1->setChecked(true);
    form.Text1->setText(outputFolder);
    const Timing elapsed = Measure([&] { form.PushButton2->click(); });
    if (dialogs.messages() != QStringList{QStringLiteral("Done.")} ||
        !dialogs.errorReports().isEmpty()) {
        QStringList details;
        for (const ScriptedDialogs::Shown& shown : dialogs.ofKind(ScriptedDialogs::Kind::Message))
            if (!shown.details.isEmpty())
                details.append(shown.details);
        std::fprintf(stderr, "The run reported: %s %s %s\n",
                     qPrintable(dialogs.messages().join(QLatin1Char('|'))),
                     qPrintable(dialogs.errorReports().join(QLatin1Char('|'))),
                     qPrintable(details.join(QLatin1Char('|'))));
    }
    return elapsed;
}

// Starts a program with the argument vector, input and output on the null device, and waits
// for it. Returns its exit code, or -1.
int SpawnAndWait(const QByteArray& program, const QList<QByteArray>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.constData()));
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int started =
        posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// B: the same transcoder file, the same argument vector, one file after another.
Timing RunPlainLoop(const QString& transcoder, const QStringList& sources,
                    const QString& outputFolder) {
    const QByteArray program = QFile::encodeName(transcoder);
    return Measure([&] {
        for (const QString& source : sources) {
            // The files opened here and inherited, as the run hands them over, reached as a
            // row reaches them: one name at a time, the output folder again at the end.
            const FolderPlace from = ReachPlace(QFile::encodeName(source), LastLink::Follow);
            const int in = ::openat(from.folder.fd(), from.name.constData(), O_RDONLY);
            const QByteArray folder = QFile::encodeName(outputFolder);
            const FolderHandle to = ReachFolder(folder);
            const int out = ::openat(to.fd(), QFile::encodeName(OutputFileName(source)).constData(),
                                     O_RDWR | O_CREAT | O_TRUNC, 0644);
            // The same link to the open source beside the transcoder, as a run makes it.
            const SourceLink input(QFileInfo(transcoder).path(), source, in);
            const ProcessCommand command = TranscoderCommand(transcoder, input.path(), in, out);
            QList<QByteArray> arguments;
            for (const QString& argument : command.arguments)
                arguments.append(QFile::encodeName(argument));
            if (SpawnAndWait(program, arguments) != 0)
                std::fprintf(stderr, "The transcoder failed on %s\n", qPrintable(source));
            ::close(in);
            ::close(out);
            ReachFolder(folder);
        }
    });
}

} // namespace

int main(int argc, char* argv[]) {
    Bench::UseOffscreenPlatform();
    Bench::PrivateEnvironment environment;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;

    const QStringList sources = SourceFiles();
    if (sources.isEmpty())
        return 1;

    ScriptedDialogs dialogs;
    Form1 form(dialogs, EmbeddedTranscoderBytes);
    form.jobs->AddJobs(sources);
    form.show();
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    const QByteArray transcoderBytes = EmbeddedTranscoderBytes();
    std::vector<double> a, b, ratios, ownPerRow, transcoderRatios;
    bool complete = true;
    for (int round = 1; round <= rounds; ++round) {
        QTemporaryDir outA(environment.path(QStringLiteral("out-a-XXXXXX")));
        QTemporaryDir outB(environment.path(QStringLiteral("out-b-XXXXXX")));
        const auto plainLoop = [&] {
            // B starts the file that a run writes, at the same place; the run removes its
            // own at its end, so B writes it anew, outside its timing.
            TranscoderFile transcoder;
            transcoder.prepare(transcoderBytes);
            const Timing timing = RunPlainLoop(transcoder.path(), sources, outB.path());
            transcoder.remove();
            return timing;
        };
        // Every other round B goes first, so that neither side always follows the other.
        Timing runA;
        Timing runB;
        if (round % 2) {
            runA = RunThroughWindow(form, dialogs, outA.path());
            runB = plainLoop();
        } else {
            runB = plainLoop();
            runA = RunThroughWindow(form, dialogs, outA.path());
        }
        a.push_back(runA.ms);
        b.push_back(runB.ms);
        ratios.push_back(runA.ms / runB.ms);
        ownPerRow.push_back((runA.ownProcessorMs - runB.ownProcessorMs) / kFiles);
        transcoderRatios.push_back(runA.transcoderProcessorMs / runB.transcoderProcessorMs);
        complete =
            complete && CountOutputs(outA.path()) == kFiles && CountOutputs(outB.path()) == kFiles;
        std::printf("round %d: A %.0f ms (own processor %.0f ms, transcoders %.0f ms), "
                    "B %.0f ms (own %.0f ms, transcoders %.0f ms), A/B %.3f\n",
                    round, runA.ms, runA.ownProcessorMs, runA.transcoderProcessorMs, runB.ms,
                    runB.ownProcessorMs, runB.transcoderProcessorMs, ratios.back());
        std::fflush(stdout);
    }

    const double medianA = Bench::Median(a);
    const double medianB = Bench::Median(b);
    Bench::ReportText("conversion: files x seconds, rounds",
                      QStringLiteral("%1 x %2 s, %3").arg(kFiles).arg(kSeconds).arg(rounds));
    Bench::Report("conversion A: run on the window, median (ms)", medianA, "ms");
    Bench::Report("conversion B: plain loop, median (ms)", medianB, "ms");
    Bench::Report("conversion A/B, median of the rounds' ratios", Bench::Median(ratios), "",
                  "target <= 1.05");
    Bench::Report("conversion A/B, ratio of the medians", medianA / medianB, "");
    Bench::Report("conversion overhead per row (ms)", (medianA - medianB) / kFiles, "ms");
    Bench::Report("conversion program's processor time per row (ms)", Bench::Median(ownPerRow),
                  "ms");
    Bench::Report("conversion transcoders' processor time, A/B", Bench::Median(transcoderRatios),
                  "");
    Bench::ReportText("conversion outputs complete",
                      complete ? QStringLiteral("yes") : QStringLiteral("NO"));
    return complete ? 0 : 1;
}
