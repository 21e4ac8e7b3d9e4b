// Folder walk: the folder add with "flv" on the real window, through to the rows of the list,
// against find listing the same files; then the tree's folder dropped on the list, against
// find listing every file. The tree (100,000 files in 10,000 folders, four levels, mixed
// extensions, hidden files and folders) is made once and kept.
//
//   bench_folderwalk [rounds]        (default 7)
//
// The folder add leaves out names starting with "~" and hidden files that read exactly
// hidden + archive (a writable file whose name starts with "."); a hidden read-only file is
// added. The plain find of the timing lists those files too, so the rows are compared with a
// second find that applies the same rules:
//   find ROOT -type f -iname '*.flv' ! -name '~*' ! ( -name '.*' -perm -u=w )
// The drop takes every file by the same rules, so its rows are compared with that find less
// the -iname test.
#include "BenchSupport.h"
#include "EventLoopGaps.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QWindow>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Folders per level below the root: 10, 90, 900, 9,000 (10,000 in all), ten files in each.
constexpr int kFanOut[] = {10, 9, 10, 10};
constexpr int kFilesPerFolder = 10;

QString TreeRoot() {
    return Bench::CacheFolder() + QStringLiteral("/folderwalk-tree");
}

bool CreateFile(const QString& path, mode_t mode) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// The ten files of folder number n: plain and upper-case .flv, other kinds, a name that
// only starts like one, no extension, and by turns a hidden writable .flv (left out), a
// "~" .flv (left out), a hidden read-only .flv (added) or a .doc.
bool FillFolder(const QString& folder, int n) {
    const QString number = QString::number(n);
    const QStringList names{
        QStringLiteral("clip %1.flv").arg(number),  QStringLiteral("Clip %1.FLV").arg(number),
        QStringLiteral("video %1.mp4").arg(number), QStringLiteral("notes %1.txt").arg(number),
        QStringLiteral("photo %1.jpg").arg(number), QStringLiteral("movie %1.Flv").arg(number),
        QStringLiteral("song %1.mp3").arg(number),  QStringLiteral("clip %1.flv.part").arg(number),
        QStringLiteral("readme %1").arg(number)};
    for (const QString& name : names)
        if (!CreateFile(folder + name, 0644))
            return false;
    switch (n % 4) {
    case 0:
        return CreateFile(folder + QStringLiteral(".hidden %1.flv").arg(number), 0644);
    case 1:
        return CreateFile(folder + QStringLiteral("~draft %1.flv").arg(number), 0644);
    case 2:
        return CreateFile(folder + QStringLiteral(".kept %1.flv").arg(number), 0444);
    default:
        return CreateFile(folder + QStringLiteral("letter %1.doc").arg(number), 0644);
    }
}

// Every tenth folder of the third level is hidden; the folder add walks into it.
bool MakeLevel(const QString& parent, int level, int& folderNumber) {
    for (int i = 1; i <= kFanOut[level]; ++i) {
        const bool hidden = level == 2 && i == kFanOut[level];
        const QString folder =
            parent + (hidden ? QStringLiteral(".cache %1") : QStringLiteral("folder %1")).arg(i) +
            QLatin1Char('/');
        if (!QDir().mkpath(folder) || !FillFolder(folder, ++folderNumber))
            return false;
        if (level + 1 < static_cast<int>(std::size(kFanOut)) &&
            !MakeLevel(folder, level + 1, folderNumber))
            return false;
    }
    return true;
}

bool EnsureTree() {
    const QString root = TreeRoot();
    const QString complete = root + QStringLiteral(".complete");
    if (QFileInfo::exists(complete))
        return true;
    std::printf("Making the folder tree in %s\n", qPrintable(root));
    std::fflush(stdout);
    QDir(root).removeRecursively();
    int folders = 0;
    if (!MakeLevel(root + QLatin1Char('/'), 0, folders))
        return false;
    QFile marker(complete);
    return marker.open(QIODevice::WriteOnly);
}

struct Timing {
    double ms = -1;
    // User plus system processor time.
    double processorMs = -1;
};

// Runs find with the arguments, its output into a file, and times it from the start to its
// end; the listed paths go to listed.
Timing TimeFind(const QStringList& arguments, const QString& outputFile, QStringList& listed) {
    const QByteArray program("/usr/bin/find");
    QList<QByteArray> native{program};
    for (const QString& argument : arguments)
        native.append(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : native)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const QByteArray output = QFile::encodeName(outputFile);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);

    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    int status = 0;
    rusage usage{};
    const bool ran =
        posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), environ) == 0 &&
        ::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) &&
        WEXITSTATUS(status) == 0;
    Timing timing;
    timing.ms = Bench::Milliseconds(timer);
    posix_spawn_file_actions_destroy(&actions);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    timing.processorMs = ms(usage.ru_utime) + ms(usage.ru_stime);

    listed.clear();
    QFile file(outputFile);
    if (ran && file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.isEmpty())
                listed.append(QFile::decodeName(line));
    return ran ? timing : Timing();
}

struct FolderAddOutcome {
    Timing timing;
    double longestGapMs = 0;
    long long turns = 0;
    double peakMiB = 0;
    QStringList rows;
};

struct Watch {
    EventLoopGaps gaps;
    QElapsedTimer timer;
    double processorAtStart = 0;
};

void StartWatching(Form1& form, ScriptedDialogs& dialogs, Watch& watch) {
    form.jobs->ClearJobs();
    dialogs.shown.clear();
    QApplication::processEvents();
    Bench::ResetPeakMemory();
    watch.timer.start();
    watch.processorAtStart = Bench::ProcessorMs();
    watch.gaps.start();
}

FolderAddOutcome StopWatching(Form1& form, ScriptedDialogs& dialogs, Watch& watch,
                              const char* action) {
    watch.gaps.stop();
    FolderAddOutcome outcome;
    outcome.timing.ms = Bench::Milliseconds(watch.timer);
    outcome.timing.processorMs = Bench::ProcessorMs() - watch.processorAtStart;
    outcome.peakMiB = Bench::PeakMemoryMiB();
    outcome.longestGapMs = watch.gaps.longestGapMs();
    outcome.turns = watch.gaps.turns();
    for (int position = 1; position <= form.jobs->JobCount(); ++position)
        outcome.rows.append(form.jobs->JobPath(position));
    if (!dialogs.messages().isEmpty() || !dialogs.errorReports().isEmpty())
        std::fprintf(stderr, "The %s reported: %s %s\n", action,
                     qPrintable(dialogs.messages().join(QLatin1Char('|'))),
                     qPrintable(dialogs.errorReports().join(QLatin1Char('|'))));
    return outcome;
}

// A: "Add All FLV File(s) In Folder" clicked, answered with "flv" and the tree's root.
FolderAddOutcome RunFolderAdd(Form1& form, ScriptedDialogs& dialogs, const QString& root) {
    dialogs.promptAnswers.enqueue(QStringLiteral("flv"));
    dialogs.folderAnswers.enqueue(root);
    Watch watch;
    StartWatching(form, dialogs, watch);
    form.PushButton3->click();
    return StopWatching(form, dialogs, watch, "folder add");
}

// The tree's root dropped on the list as a file manager drops it, until the last row is in.
FolderAddOutcome RunDrop(Form1& form, ScriptedDialogs& dialogs, const QString& root) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(root)});
    QWidget* list = form.ListView1->viewport();
    const QPoint point = list->rect().center();
    Watch watch;
    StartWatching(form, dialogs, watch);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &drop);
    if (!drop.isAccepted()) {
        std::fprintf(stderr, "The list refused the drop\n");
        return StopWatching(form, dialogs, watch, "drop");
    }
    // The list hands the paths on through the event loop, so the drag ends at once.
    while (form.jobs->JobCount() == 0 || form.longActionUnderWay())
        QApplication::processEvents();
    return StopWatching(form, dialogs, watch, "drop");
}

} // namespace

int main(int argc, char* argv[]) {
    Bench::UseOffscreenPlatform();
    Bench::PrivateEnvironment environment;
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;

    if (!EnsureTree()) {
        std::fprintf(stderr, "Could not make the folder tree\n");
        return 1;
    }
    const QString root = TreeRoot();
    const QStringList plainFind{root, QStringLiteral("-type"), QStringLiteral("f"),
                                QStringLiteral("-iname"), QStringLiteral("*.flv")};
    const QStringList sameRulesFind =
        plainFind + QStringList{QStringLiteral("!"),    QStringLiteral("-name"),
                                QStringLiteral("~*"),   QStringLiteral("!"),
                                QStringLiteral("("),    QStringLiteral("-name"),
                                QStringLiteral(".*"),   QStringLiteral("-perm"),
                                QStringLiteral("-u=w"), QStringLiteral(")")};
    const QString findOutput = environment.path(QStringLiteral("find-output"));

    ScriptedDialogs dialogs;
    Form1 form(dialogs);
    form.show();
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // Both sides run on a warm cache: a first listing reads the tree's folders from disk.
    QStringList plainListed;
    TimeFind(plainFind, findOutput, plainListed);

    std::vector<double> a, b, bRules, ratios, processorRatios, gaps, peaks;
    FolderAddOutcome last;
    QStringList rulesListed;
    for (int round = 1; round <= rounds; ++round) {
        // Every other round B goes first, so that neither side always follows the other.
        Timing find;
        if (round % 2) {
            last = RunFolderAdd(form, dialogs, root);
            find = TimeFind(plainFind, findOutput, plainListed);
        } else {
            find = TimeFind(plainFind, findOutput, plainListed);
            last = RunFolderAdd(form, dialogs, root);
        }
        bRules.push_back(TimeFind(sameRulesFind, findOutput, rulesListed).ms);
        a.push_back(last.timing.ms);
        b.push_back(find.ms);
        gaps.push_back(last.longestGapMs);
        peaks.push_back(last.peakMiB);
        ratios.push_back(a.back() / b.back());
        processorRatios.push_back(last.timing.processorMs / find.processorMs);
        std::printf("round %d: A %.0f ms (processor %.0f ms; %lld event-loop turns, longest gap "
                    "%.1f ms), B %.0f ms (processor %.0f ms), A/B %.2f\n",
                    round, a.back(), last.timing.processorMs, last.turns, last.longestGapMs,
                    b.back(), find.processorMs, ratios.back());
        std::fflush(stdout);
    }

    // The drop: the tree's root dropped on the list; every file of the tree is taken by the
    // same rules, against find listing every file.
    const QStringList everyFileFind{root, QStringLiteral("-type"), QStringLiteral("f")};
    const QStringList dropRulesFind = everyFileFind + sameRulesFind.mid(plainFind.size());
    std::vector<double> drops, dropFinds, dropRatios, dropGaps;
    FolderAddOutcome lastDrop;
    QStringList everyListed, dropRulesListed;
    for (int round = 1; round <= rounds; ++round) {
        Timing find;
        if (round % 2) {
            lastDrop = RunDrop(form, dialogs, root);
            find = TimeFind(everyFileFind, findOutput, everyListed);
        } else {
            find = TimeFind(everyFileFind, findOutput, everyListed);
            lastDrop = RunDrop(form, dialogs, root);
        }
        drops.push_back(lastDrop.timing.ms);
        dropFinds.push_back(find.ms);
        dropGaps.push_back(lastDrop.longestGapMs);
        dropRatios.push_back(drops.back() / dropFinds.back());
        std::printf("drop round %d: %.0f ms (processor %.0f ms; %lld event-loop turns, longest "
                    "gap %.1f ms), find -type f %.0f ms, ratio %.2f\n",
                    round, drops.back(), lastDrop.timing.processorMs, lastDrop.turns,
                    lastDrop.longestGapMs, dropFinds.back(), dropRatios.back());
        std::fflush(stdout);
    }
    TimeFind(dropRulesFind, findOutput, dropRulesListed);

    const auto sameAs = [](QStringList rows, QStringList listed, const char* what) {
        rows.sort();
        listed.sort();
        if (rows != listed)
            std::fprintf(stderr, "The %s's rows (%lld) differ from find's list (%lld)\n", what,
                         static_cast<long long>(rows.size()),
                         static_cast<long long>(listed.size()));
        return rows == listed;
    };
    const bool sameFiles = sameAs(last.rows, rulesListed, "folder add");
    const bool sameDropFiles = sameAs(lastDrop.rows, dropRulesListed, "drop");

    Bench::ReportText("folder walk: tree",
                      QStringLiteral("%1 files in %2 folders").arg(100000).arg(10000));
    Bench::Report("folder walk A: folder add, median (ms)", Bench::Median(a), "ms");
    Bench::Report("folder walk B: find -iname '*.flv', median (ms)", Bench::Median(b), "ms");
    Bench::Report("folder walk B': find with the add's rules (ms)", Bench::Median(bRules), "ms");
    Bench::Report("folder walk A/B, median of the rounds' ratios", Bench::Median(ratios), "",
                  "target <= 2.0");
    Bench::Report("folder walk A/B in processor time, median", Bench::Median(processorRatios), "");
    Bench::Report("folder walk A/B', ratio of the medians",
                  Bench::Median(a) / Bench::Median(bRules), "");
    Bench::Report("folder walk rows added", last.rows.size(), "");
    Bench::Report("folder walk files listed by the plain find", plainListed.size(), "");
    Bench::ReportText("folder walk rows = find with the same rules",
                      sameFiles ? QStringLiteral("yes") : QStringLiteral("NO"));
    Bench::Report("folder walk longest event-loop gap, median (ms)", Bench::Median(gaps), "ms",
                  "target < 50");
    Bench::Report("folder walk longest event-loop gap, worst (ms)",
                  *std::max_element(gaps.begin(), gaps.end()), "ms");
    Bench::Report("folder walk peak memory of the process in A (MiB)",
                  *std::max_element(peaks.begin(), peaks.end()), "MiB");
    Bench::Report("drop of the tree, median (ms)", Bench::Median(drops), "ms");
    Bench::Report("drop: find -type f, median (ms)", Bench::Median(dropFinds), "ms");
    Bench::Report("drop / find -type f, median of the rounds' ratios", Bench::Median(dropRatios),
                  "");
    Bench::Report("drop rows added", lastDrop.rows.size(), "");
    Bench::ReportText("drop rows = find with the same rules",
                      sameDropFiles ? QStringLiteral("yes") : QStringLiteral("NO"));
    Bench::Report("drop longest event-loop gap, median (ms)", Bench::Median(dropGaps), "ms",
                  "target < 50");
    Bench::Report("drop longest event-loop gap, worst (ms)",
                  *std::max_element(dropGaps.begin(), dropGaps.end()), "ms");
    return sameFiles && sameDropFiles ? 0 : 1;
}
