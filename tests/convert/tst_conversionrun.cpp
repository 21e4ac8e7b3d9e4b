/*
 * Tests a conversion run from end to end. Each test builds a Bench, which is a RunFixture given
 * the embedded transcoder bytes. It then sets the folder text and option, adds source paths as
 * rows and calls run(). Afterwards it checks the dialogs' messages and error reports, the bar's
 * recorded changes, the pointer, the busy flag and the files left in the output, source and
 * temporary folders. initTestCase makes the clips once in media; init makes a fresh work folder
 * for each test or data row, and cleanup drops it and requires TemporaryFolder() to be empty. Some
 * tests start this executable again with QUILLMERE_OTHER_* variables so that
 * convertsAsAnotherProgram runs as a second, concurrent program.
 */
#include "Fixtures.h"
#include "RunFixture.h"
#include "TestMain.h"
#include "convert/ConversionRun.h"
#include "convert/ConversionSession.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/ProcessRunner.h"
#include "convert/TranscoderFile.h"
#include "core/LocationLabels.h"
#include "joblist/JobListModel.h"
#include "widgets/TextProgressBar.h"
#include "widgets/WindowPointer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A run with the transcoder that the program carries.
struct Bench : RunFixture {
    // The poll interval is handed straight to RunFixture; only
    // barCountsAndCreepsWhileARowTakesLong passes a value other than the default, 2.
    explicit Bench(int pollIntervalMs = kDefaultPollIntervalMs)
        : RunFixture(EmbeddedTranscoderBytes, pollIntervalMs) {}
};

// What the window showed when a row's value was set on the bar (line 120) and at the end.
struct Snapshot {
    double barValue;
    WindowPointer::Shape pointer;
    // Only the expected outputs that existed at that moment, kept in the order of the outputs
    // list, so the list can be compared with a prefix of it.
    QStringList outputsPresent;
};

// What the bar showed after one of its changes, as "TEXT at VALUE".
QString BarState(const QString& text, double value) {
    // QString::number prints the shortest form, so a value of 50.0 gives "Processing: a.flv at 50"
    // and matches a state built from the int 50.
    return text + u" at "_s + QString::number(value);
}

// Every change of the bar that the spy (on TextProgressBar::barChanged) recorded, in order.
QStringList BarChanges(const QSignalSpy& changes) {
    QStringList states;
    // Argument 0 of each recorded change is read as the text and argument 1 as the value; this
    // relies on barChanged carrying them in that order.
    for (const QList<QVariant>& change : changes)
        states << BarState(change[0].toString(), change[1].toDouble());
    return states;
}

// A clip of the test's at a path: a source copied there, or a result expected there.
struct Clip {
    QString path;
    int seconds;
};
using Clips = QList<Clip>;

// A link made at a path, to a target.
struct Link {
    QString path;
    QString target;
};
using Links = QList<Link>;

// A file of the user's own where the original program kept its transcoder.
QString PlantedTranscoderPath() {
    // The path lies in TemporaryFolder(), which cleanup requires to be empty, so a test that
    // plants a file here must remove it again.
    return TemporaryFolder() + u"/ffmpeg"_s;
}

// lstat gives a link's own inode, not its target's. A missing path gives 0, which never equals an
// inode recorded for an existing file.
ino_t Inode(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Keeps only the S_IFMT bits. A link reports S_IFLNK rather than its target's type, and a missing
// path gives 0, so comparing before and after shows whether anything was replaced or followed.
mode_t FileType(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Opens the other end of every named pipe among the paths and closes it again, so that a
// program blocked on one goes on. Returns true when it found a pipe.
bool UnblockPipes(const QStringList& paths) {
    bool found = false;
    for (const QString& path : paths) {
        // A link to a pipe reports S_IFLNK and is skipped here, so callers also pass the pipe's
        // own path.
        if (FileType(path) != S_IFIFO)
            continue;
        found = true;
        const QByteArray native = QFile::encodeName(path);
        // Opening the writing end releases a reader blocked in open, and opening the reading end
        // releases a writer. O_NONBLOCK keeps this helper from blocking itself; a nonblocking
        // write-only open with no reader fails, and the fd check then skips the close.
        for (const int mode : {O_WRONLY, O_RDONLY}) {
            const int fd = ::open(native.constData(), mode | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return found;
}

// Set in the process that another program's run is started in (twoProgramsConvertAtOnce).
bool IsOtherProgram() {
    // Only whether the variable is set matters, not its value; initTestCase also uses it to skip
    // making clips.
    return qEnvironmentVariableIsSet("QUILLMERE_OTHER_ROWS");
}

} // namespace

// The slots with a _data suffix are QTest data functions that feed rows to the slot of the same
// name.
class ConversionRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void convertsEveryRowInOrder_data();
    void convertsEveryRowInOrder();
    void barShowsEachRowWhileItsTranscoderRuns_data();
    void barShowsEachRowWhileItsTranscoderRuns();
    void barCountsAndCreepsWhileARowTakesLong();
    void failingRowsAreEachReportedAndTheRunGoesOn();
    void olderOutputDoesNotHideAFailure_data();
    void olderOutputDoesNotHideAFailure();
    void onlyRegularFilesAreConverted_data();
    void onlyRegularFilesAreConverted();
    void rowsWithOneOutputKeepEveryResult_data();
    void rowsWithOneOutputKeepEveryResult();
    // Skips in a normal run; it only does work in a process started by startOtherProgram.
    void convertsAsAnotherProgram();
    void twoProgramsConvertAtOnce();
    void numberedResultsOfTwoProgramsAtOnce();
    void folderOfAKilledProgramIsRemovedLater();
    void plantedTranscoderIsNeverExecuted_data();
    void plantedTranscoderIsNeverExecuted();
    void outputFolderSpelling_data();
    void outputFolderSpelling();
    void outputFileName_data();
    void outputFileName();
    void nameWithoutDotGetsMp3();
    void optionChangedDuringARunAppliesToLaterRows();
    void emptyList();
    void outputFolderCheck_data();
    void outputFolderCheck();
    void busyUntilTheLastMessageIsClosed();
    void noOptionSelectedFailsEachRow();
    void transcoderThatCannotBeWrittenIsReported();

private:
    // Returns the target path on success and an empty string otherwise; QFile::copy also fails
    // when the target already exists, which callers catch by comparing with the expected path.
    QString copyClip(const QString& path, const QString& from = {});
    // Starts this test program again as another program that converts the rows into the
    // folder with the transcoder's bytes from a file (the embedded one when empty), sharing
    // this program's temporary folder. It starts when the file go exists.
    void startOtherProgram(QProcess& process, const QStringList& rows, const QString& out,
                           const QString& go, const QString& transcoder = {});

    // Holds the clips that every test copies from; it lives for the whole program.
    QTemporaryDir media;
    QString clip;
    QString clip2;
    QString clip3;
    QString longClip;
    QString silent;
    // A unique_ptr so that init can make a new folder for each test and cleanup can delete it
    // before checking the temporary folder.
    std::unique_ptr<QTemporaryDir> work;
};

void ConversionRunTest::initTestCase() {
    QVERIFY(media.isValid());
    // Set before any run, so any cache folder a run makes lands under media and is removed with
    // it.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(media.filePath(u"cache"_s)));
    clip = media.filePath(u"clip.flv"_s);
    clip2 = media.filePath(u"clip2.flv"_s);
    clip3 = media.filePath(u"clip3.flv"_s);
    longClip = media.filePath(u"long.flv"_s);
    silent = media.filePath(u"silent.flv"_s);
    QVERIFY(Fixtures::MakeFlv(clip));
    // Another program only converts copies of clip, so it skips making the other sources.
    if (IsOtherProgram())
        return;
    QVERIFY(Fixtures::MakeFlv(clip2, 2.0));
    QVERIFY(Fixtures::MakeFlv(clip3, 3.0));
    // Long enough for the transcoder to be caught in the middle of its work.
    QVERIFY(Fixtures::MakeFlv(longClip, 60.0));
    // Used as the noaudio.flv row in failingRowsAreEachReportedAndTheRunGoesOn.
    QVERIFY(Fixtures::MakeFlv(silent, 1.0, false));
}

void ConversionRunTest::init() {
    // Made here rather than in initTestCase, so each data row also starts with an empty folder.
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

void ConversionRunTest::cleanup() {
    // Removing work first means a QCOMPARE failure below is reported against the test that just
    // finished.
    work.reset();
    // Every run leaves the temporary folder as it found it.
    QCOMPARE(Fixtures::FolderEntries(TemporaryFolder()), QStringList());
}

QString ConversionRunTest::copyClip(const QString& path, const QString& from) {
    const QString target = work->filePath(path);
    // Makes nested folders such as "deep/x y" so that paths given by data rows can be copied to.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Copies clip unless another source is given.
    return QFile::copy(from.isEmpty() ? clip : from, target) ? target : QString();
}

void ConversionRunTest::convertsEveryRowInOrder_data() {
    QTest::addColumn<bool>("option1");
    QTest::newRow("Option1: one output folder") << true;
    QTest::newRow("Option2: beside each source") << false;
}

void ConversionRunTest::convertsEveryRowInOrder() {
    // True puts every result in the folder typed in text1; false calls useOption2 so each result
    // goes beside its source.
    QFETCH(bool, option1);
    Bench bench;
    const QStringList sources{copyClip(u"one/a.flv"_s), copyClip(u"two/talk.part2.flv"_s),
                              copyClip(u"one/c.flv"_s)};
    QStringList outputs;
    if (option1) {
        QVERIFY(QDir().mkpath(work->filePath(u"out"_s)));
        // The trailing separator is accepted; outputFolderSpelling checks more spellings.
        bench.text1.setText(work->filePath(u"out/"_s));
        outputs =
            QStringList{work->filePath(u"out/a.mp3"_s), work->filePath(u"out/talk.part2.mp3"_s),
                        work->filePath(u"out/c.mp3"_s)};
    } else {
        bench.useOption2();
        // With Option2 the text naming a missing folder is ignored rather than refused.
        bench.text1.setText(work->filePath(u"not there"_s));
        outputs =
            QStringList{work->filePath(u"one/a.mp3"_s), work->filePath(u"two/talk.part2.mp3"_s),
                        work->filePath(u"one/c.mp3"_s)};
    }
    bench.jobs.AddJobs(sources);

    QList<Snapshot> snapshots;
    // Hooked to QProgressBar::valueChanged, which fires only when the integer value changes, so
    // one snapshot is taken per distinct value.
    auto snapshot = [&] {
        QStringList present;
        for (const QString& output : outputs)
            if (QFile::exists(output))
                present << output;
        snapshots.append({bench.bar.barValue(), bench.pointer.value(), present});
    };
    connect(&bench.bar, &QProgressBar::valueChanged, this, snapshot);
    // The defaults fail the checks below if no "Done." message is shown: value -1, busy pointer,
    // transcoder present, not busy.
    struct {
        double barValue = -1;
        QString barText;
        WindowPointer::Shape pointer = WindowPointer::Busy; // until the report is seen
        bool transcoderPresent = true;
        bool busy = false;
    } atDone;
    // whileShown runs while the message is up, so atDone records the state seen during the final
    // message rather than after run() returns.
    bench.dialogs.whileShown = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.text != u"Done."_s)
            return;
        atDone = {bench.bar.barValue(), bench.bar.barText(), bench.pointer.value(),
                  !Fixtures::FolderEntries(TemporaryFolder()).isEmpty(), bench.busy};
    };

    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    QVERIFY(bench.dialogs.errorReports().isEmpty());
    for (const QString& output : outputs)
        QCOMPARE(Fixtures::AudioCodec(output), u"mp3"_s);
    // One snapshot per row (the row's value, the busy pointer, the earlier rows done), then
    // the bar back at 0 after the last row.
    QCOMPARE(snapshots.size(), 4);
    for (int row = 0; row < 3; ++row) {
        // With three rows the values are 33.33, 66.67 and 100; QCOMPARE on doubles compares with a
        // tolerance, so (row + 1) / 3.0 * 100.0 matches.
        QCOMPARE(snapshots[row].barValue, (row + 1) / 3.0 * 100.0);
        QCOMPARE(snapshots[row].pointer, WindowPointer::Busy);
        // Row 0 sees no outputs and row 1 sees only the first, which shows that the value is set
        // before that row's transcoder writes anything.
        QCOMPARE(snapshots[row].outputsPresent, outputs.mid(0, row));
    }
    // The fourth snapshot is the bar going back to 0, taken once every result exists.
    QCOMPARE(snapshots[3].outputsPresent, outputs);
    QCOMPARE(atDone.barValue, 0.0);
    QCOMPARE(atDone.barText, u"Progress Bar"_s);
    QCOMPARE(atDone.pointer, WindowPointer::Default);
    QVERIFY(!atDone.transcoderPresent);
    // Still busy while "Done." is shown, and no longer busy once run() has returned.
    QVERIFY(atDone.busy);
    QVERIFY(!bench.busy);
    // Every source is left byte for byte as it was copied.
    for (const QString& source : sources)
        QCOMPARE(Fixtures::ReadFile(source), Fixtures::ReadFile(clip));
}

void ConversionRunTest::barShowsEachRowWhileItsTranscoderRuns_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstText");
    QTest::newRow("plain name") << u"one/a.flv"_s << u"Processing: a.flv"_s;
    QTest::newRow("several dots") << u"two/talk.part2.flv"_s << u"Processing: talk.part2.flv"_s;
    // The shown name keeps the case and spaces of the file name and drops the folders.
    QTest::newRow("spaces and capitals")
        << u"deep/x y/My Clip.FLV"_s << u"Processing: My Clip.FLV"_s;
}

void ConversionRunTest::barShowsEachRowWhileItsTranscoderRuns() {
    QFETCH(QString, first);
    QFETCH(QString, firstText);
    Bench bench;
    bench.useOption2();
    // Two rows, so the row values are 50 and 100.
    const QStringList sources{copyClip(first), copyClip(u"z/last.flv"_s)};
    bench.jobs.AddJobs(sources);

    // Each row's value, then its text, set before its transcoder starts and kept while it
    // runs; after the last row the bar as it was before the run.
    QSignalSpy changes(&bench.bar, &TextProgressBar::barChanged);
    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    const QString last = u"Processing: last.flv"_s;
    // Each row first changes the value while the previous text still shows, then the text. After
    // the last row the value drops to 0 under that row's text, and then the text is restored.
    QCOMPARE(BarChanges(changes),
             QStringList({BarState(u"Progress Bar"_s, 50), BarState(firstText, 50),
                          BarState(firstText, 100), BarState(last, 100), BarState(last, 0),
                          BarState(u"Progress Bar"_s, 0)}));
}

void ConversionRunTest::barCountsAndCreepsWhileARowTakesLong() {
    // The run looks at its transcoder every 2 ms instead of every 100, so that the counter
    // (from the 50th look on) and the bar's creep (every 150 looks) come within a second.
    Bench bench(2);
    bench.useOption2();
    const QStringList sources{copyClip(u"one/a.flv"_s, longClip),
                              copyClip(u"two/b.flv"_s, longClip)};
    bench.jobs.AddJobs(sources);

    // Each row's transcoder is held stopped from when it is seen until the bar has crept once
    // and counted five looks more, or for a minute should the bar never get there; every
    // change of the bar is recorded.
    QSignalSpy changes(&bench.bar, &TextProgressBar::barChanged);
    // The counter's number follows this text directly, so everything after it parses as the count.
    const QString waiting = u", Please wait.. "_s;
    QList<qint64> held;
    int released = 0;
    // Resumes the held transcoders in the order they were held, one per call; once released
    // catches up with held, further calls do nothing.
    const auto release = [&] {
        if (released < held.size())
            ::kill(static_cast<pid_t>(held[released++]), SIGCONT);
    };
    QElapsedTimer heldFor;
    QTimer watch;
    // Fires on every pass of the event loop. It stops the transcoder of the next source not yet
    // held, so row 0's transcoder is caught first, then row 1's, and it restarts heldFor with each
    // hold.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (held.size() < sources.size()) {
            const QList<qint64> running = Fixtures::Transcoders(sources[held.size()]);
            if (!running.isEmpty() && ::kill(static_cast<pid_t>(running[0]), SIGSTOP) == 0) {
                held << running[0];
                heldFor.start();
            }
        }
        // A fallback, so that a bar that never reaches the count cannot hold a transcoder stopped
        // forever.
        if (heldFor.isValid() && heldFor.hasExpired(60000))
            release();
    });
    connect(&bench.bar, &TextProgressBar::barChanged, this, [&](const QString& text) {
        const qsizetype counterAt = text.indexOf(waiting);
        // 155 is the first creep at 150 looks plus five more.
        if (counterAt >= 0 && text.mid(counterAt + waiting.size()).toInt() >= 155)
            release();
    });
    // An interval of 0 fires as often as the loop allows, so a transcoder is caught soon after it
    // starts.
    watch.start(0);
    bench.run();
    watch.stop();

    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    // Both rows' transcoders were caught and held.
    QCOMPARE(held.size(), sources.size());
    const QStringList recorded = BarChanges(changes);
    // Two rows: the run sets the row's value (50, then 100) and text; from the 50th look on
    // the text counts the looks, and with the job count 2 the bar creeps by a tenth of a
    // row's 50 every 150 looks, up to 45 more; at the end of the row the text is the row's
    // again, and after the run the bar is as it was before.
    QStringList expected;
    QString shown = u"Progress Bar"_s;
    double value = 0;
    for (int row = 0; row < sources.size(); ++row) {
        const QString text = u"Processing: "_s + QFileInfo(sources[row]).fileName();
        const double rowValue = 50.0 * (row + 1);
        value = rowValue;
        expected << BarState(shown, value) << BarState(text, value);
        // Walks the records in order and advances only when the next number appears. The " at " in
        // the prefix keeps counter 1 from matching 10, so looks ends as the count of consecutive
        // counter values seen.
        int looks = 0;
        for (const QString& state : recorded)
            if (state.startsWith(text + waiting + QString::number(looks) + u" at "_s))
                ++looks;
        // A row was held until its counter reached 155, so more than 155 looks must be recorded.
        QVERIFY2(looks > 155, qPrintable(QString::number(looks)));
        for (int counter = 0; counter < looks; ++counter) {
            const QString counted = text + waiting + QString::number(counter);
            expected << BarState(counted, value);
            // Integer division steps the creep: counters 0 to 149 add 0, 150 to 299 add 5, and the
            // sum stops at 45. For row 0, counter 150 gives 55.
            const double crept = rowValue + qMin(5.0 * (counter / 150), 45.0);
            // A creep adds a second record with the same text and the new value; counts that leave
            // the value as it was add only one.
            if (crept != value) {
                value = crept;
                expected << BarState(counted, value);
            }
        }
        // At the end of the row its plain text returns, keeping the crept value, for example
        // "Processing: a.flv at 55".
        expected << BarState(text, value);
        shown = text;
        QCOMPARE(Fixtures::AudioCodec(work->filePath(row == 0 ? u"one/a.mp3"_s : u"two/b.mp3"_s)),
                 u"mp3"_s);
    }
    // The bar drops to 0 under the last row's text, then the text is restored.
    expected << BarState(shown, 0) << BarState(u"Progress Bar"_s, 0);
    QCOMPARE(recorded, expected);
}

void ConversionRunTest::failingRowsAreEachReportedAndTheRunGoesOn() {
    Bench bench;
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    bench.text1.setText(out);

    // A file whose bytes are no video at all.
    const QString text = work->filePath(u"src/text.flv"_s);
    QVERIFY(Fixtures::WriteFile(text, "this is no video\n"));
    const QString missing = work->filePath(u"src/missing.flv"_s);
    const QString noAudio = copyClip(u"src/noaudio.flv"_s, silent);
    // A folder whose name looks like a source.
    const QString folder = work->filePath(u"src/folder.flv"_s);
    QVERIFY(QDir().mkpath(folder));
    // The output name leads back to the source through a link: converting would overwrite it.
    const QString linked = copyClip(u"src/linked.flv"_s);
    // QFile::link makes out/linked.mp3 point at the source, so the row's output path resolves to
    // its own input.
    QVERIFY(QFile::link(linked, out + u"/linked.mp3"_s));
    const QString good = copyClip(u"src/good.flv"_s);
    const QStringList failing{text, missing, noAudio, folder, linked};
    // The good row comes last, so its result shows the run went on after every failure.
    bench.jobs.AddJobs(failing + QStringList{good});

    bench.run();

    QStringList expected;
    for (const QString& row : failing)
        expected << u"Failed to convert "_s + row + u"."_s;
    expected << u"Done."_s;
    QCOMPARE(bench.dialogs.messages(), expected);
    QVERIFY(bench.dialogs.errorReports().isEmpty());
    const auto shown = bench.dialogs.ofKind(ScriptedDialogs::Kind::Message);
    // Messages come in row order, so shown[row] is the message for failing[row] and each must
    // explain itself.
    for (int row = 0; row < failing.size(); ++row)
        QVERIFY2(!shown[row].details.isEmpty(), qPrintable(failing[row]));
    // shown[1] is the missing row and shown[4] the linked one.
    QVERIFY2(shown[1].details.contains(u"No such file or directory"_s),
             qPrintable(shown[1].details));
    QVERIFY2(shown[4].details.contains(u"source file itself"_s), qPrintable(shown[4].details));
    // The linked source was not overwritten.
    QCOMPARE(Fixtures::ReadFile(linked), Fixtures::ReadFile(clip));
    QCOMPARE(Fixtures::AudioCodec(out + u"/good.mp3"_s), u"mp3"_s);
}

void ConversionRunTest::olderOutputDoesNotHideAFailure_data() {
    QTest::addColumn<bool>("killed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("source that is no video") << false << "Invalid data found";
    // The killed row's details must name the signal; the other row's must carry the transcoder's
    // error text.
    QTest::newRow("transcoder killed during the row") << true << "stopped by signal 9";
}

void ConversionRunTest::olderOutputDoesNotHideAFailure() {
    QFETCH(bool, killed);
    QFETCH(QString, reason);
    Bench bench;
    const QString out = work->filePath(u"out"_s);
    const QString older = out + u"/broken.mp3"_s;
    const QByteArray olderResult = "an older result, to be kept byte for byte";
    QVERIFY(Fixtures::WriteFile(older, olderResult));
    const QString broken = work->filePath(u"src/broken.flv"_s);
    // The long clip keeps the transcoder alive long enough for the killer to find it.
    if (killed)
        QCOMPARE(copyClip(u"src/broken.flv"_s, longClip), broken);
    else
        QVERIFY(Fixtures::WriteFile(broken, "not a video"));
    bench.text1.setText(out);
    bench.jobs.AddJob(broken);
    // Kills the transcoder as soon as it works on the row.
    QTimer killer;
    // Polls every 10 ms and stops after a successful kill. In the row that is not killed it keeps
    // polling to no effect until it goes out of scope.
    connect(&killer, &QTimer::timeout, this, [&] {
        const QList<qint64> transcoders = Fixtures::Transcoders(broken);
        if (killed && !transcoders.isEmpty() && ::kill(transcoders[0], SIGKILL) == 0)
            killer.stop();
    });
    killer.start(10);

    bench.run();

    QCOMPARE(bench.dialogs.messages(),
             QStringList({u"Failed to convert "_s + broken + u"."_s, u"Done."_s}));
    QVERIFY2(bench.dialogs.shown[0].details.contains(reason),
             qPrintable(bench.dialogs.shown[0].details));
    // A failed row leaves the earlier result at its path untouched.
    QCOMPARE(Fixtures::ReadFile(older), olderResult);
    // Nothing half-written is left beside it.
    QCOMPARE(Fixtures::FolderEntries(out), QStringList{u"broken.mp3"_s});
}

void ConversionRunTest::onlyRegularFilesAreConverted_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("reason");
    // An empty source kind means a plain copy of the clip, and an empty reason means the row must
    // convert.
    QTest::newRow("source: named pipe") << "pipe"
                                        << ""
                                        << "is a named pipe, not a regular file";
    QTest::newRow("source: link to a named pipe") << "link to pipe"
                                                  << ""
                                                  << "is a named pipe, not a regular file";
    QTest::newRow("source: link to a device") << "link to device"
                                              << ""
                                              << "is a device, not a regular file";
    QTest::newRow("source: folder") << "folder"
                                    << ""
                                    << "is a folder, not a regular file";
    QTest::newRow("output: named pipe") << ""
                                        << "pipe"
                                        << "is a named pipe, not a regular file";
    QTest::newRow("output: link to a named pipe") << ""
                                                  << "link to pipe"
                                                  << "is a named pipe, not a regular file";
    QTest::newRow("output: link to a device") << ""
                                              << "link to device"
                                              << "is a device, not a regular file";
    QTest::newRow("output: folder") << ""
                                    << "folder"
                                    << "is a folder, not a regular file";
    QTest::newRow("output: link to an older result") << ""
                                                     << "link to file"
                                                     << "";
    QTest::newRow("output: link to nothing yet") << ""
                                                 << "dangling link"
                                                 << "";
}

void ConversionRunTest::onlyRegularFilesAreConverted() {
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(QString, reason);
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    const QString row = work->filePath(u"src/clip.flv"_s);
    const QString outputPath = out + u"/clip.mp3"_s;
    // The shared pipe that the "link to pipe" kinds point at; the output links point at kept.mp3
    // in the same folder.
    const QString pipe = work->filePath(u"elsewhere/pipe"_s);
    const QString linkedFile = work->filePath(u"elsewhere/kept.mp3"_s);
    QVERIFY(QDir().mkpath(work->filePath(u"elsewhere"_s)));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Makes the thing of the kind at the path.
    const auto make = [&](const QString& kind, const QString& path) {
        if (kind == u"pipe"_s)
            return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (kind == u"link to pipe"_s)
            return QFile::link(pipe, path);
        if (kind == u"link to device"_s)
            return QFile::link(u"/dev/zero"_s, path);
        if (kind == u"folder"_s)
            return QDir().mkpath(path);
        if (kind == u"link to file"_s)
            return Fixtures::WriteFile(linkedFile, "older") && QFile::link(linkedFile, path);
        if (kind == u"dangling link"_s)
            return QFile::link(linkedFile, path);
        return QFile::copy(clip, path);
    };
    QVERIFY(QDir().mkpath(work->filePath(u"src"_s)));
    QVERIFY(make(source, row));
    if (!output.isEmpty())
        QVERIFY(make(output, outputPath));
    // Recorded before the run and compared after it, so a thing that was replaced, removed or
    // followed into a regular file shows up.
    const mode_t sourceType = FileType(row);
    const mode_t outputType = FileType(outputPath);
    // The run goes on after the row.
    const QString next = copyClip(u"src/next.flv"_s);

    Bench bench;
    bench.text1.setText(out);
    bench.jobs.AddJobs({row, next});
    // Were the run to wait on a pipe, this frees it after a while and tells.
    bool unblocked = false;
    QTimer watchdog;
    connect(&watchdog, &QTimer::timeout, this, [&] {
        // The call is placed first so it runs on every tick even after a pipe was found; the flag
        // then stays true.
        unblocked = UnblockPipes({pipe, row, outputPath}) || unblocked;
    });
    // Fires only after 5 s, so a run that finishes sooner never triggers it.
    watchdog.start(5000);

    bench.run();

    // The run did not block on any pipe, whether it was the source, the output or a link's target.
    QVERIFY(!unblocked);
    QVERIFY(bench.dialogs.errorReports().isEmpty());
    QCOMPARE(Fixtures::AudioCodec(out + u"/next.mp3"_s), u"mp3"_s);
    QCOMPARE(FileType(row), sourceType);
    QCOMPARE(FileType(outputPath), outputType);
    // Only the two link-to-file output kinds expect success.
    if (reason.isEmpty()) {
        QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
        // The file that the link names got the result; the link stays.
        QCOMPARE(QFileInfo(outputPath).symLinkTarget(), linkedFile);
        QCOMPARE(Fixtures::AudioCodec(linkedFile), u"mp3"_s);
        // The pipe is untouched and the result sits in kept.mp3, which in the dangling case did
        // not exist before.
        QCOMPARE(Fixtures::FolderEntries(work->filePath(u"elsewhere"_s)),
                 QStringList({u"kept.mp3"_s, u"pipe"_s}));
        return;
    }
    QCOMPARE(bench.dialogs.messages(),
             QStringList({u"Failed to convert "_s + row + u"."_s, u"Done."_s}));
    QVERIFY2(bench.dialogs.shown[0].details.contains(reason),
             qPrintable(bench.dialogs.shown[0].details));
    // A refused output is left in place, so clip.mp3 is still listed unless the source was the odd
    // thing.
    QCOMPARE(Fixtures::FolderEntries(out), output.isEmpty()
                                               ? QStringList{u"next.mp3"_s}
                                               : QStringList({u"clip.mp3"_s, u"next.mp3"_s}));
}

void ConversionRunTest::rowsWithOneOutputKeepEveryResult_data() {
    // Rows are the sources copied there; links the links made there; results the MP3s
    // expected there. Paths are inside the test's folder; with Option1 the output folder is
    // out.
    QTest::addColumn<Clips>("rows");
    QTest::addColumn<Links>("links");
    QTest::addColumn<bool>("option1");
    QTest::addColumn<Clips>("results");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("two folders into one output folder")
        << Clips{{u"one/clip.flv"_s, 1}, {u"two/clip.flv"_s, 2}} << Links{} << true
        << Clips{{u"out/clip.mp3"_s, 1}, {u"out/clip (2).mp3"_s, 2}} << QStringList{};
    QTest::newRow("a numbered name taken before the run")
        << Clips{{u"one/clip.flv"_s, 1}, {u"two/clip.flv"_s, 2}} << Links{} << true
        << Clips{{u"out/clip.mp3"_s, 1}, {u"out/clip (3).mp3"_s, 2}}
        << QStringList{u"out/clip (2).mp3"_s};
    QTest::newRow("a numbered name taken by a link to nowhere")
        << Clips{{u"one/clip.flv"_s, 1}, {u"two/clip.flv"_s, 2}}
        << Links{{u"out/clip (2).mp3"_s, u"../nowhere.mp3"_s}} << true
        << Clips{{u"out/clip.mp3"_s, 1}, {u"out/clip (3).mp3"_s, 2}} << QStringList{};
    QTest::newRow("a.flv beside a.FLV")
        << Clips{{u"src/a.flv"_s, 1}, {u"src/a.FLV"_s, 2}} << Links{} << false
        << Clips{{u"src/a.mp3"_s, 1}, {u"src/a (2).mp3"_s, 2}} << QStringList{};
    QTest::newRow("one row added twice, once through a folder link")
        << Clips{{u"src/clip.flv"_s, 1}, {u"link/clip.flv"_s, 1}} << Links{{u"link"_s, u"src"_s}}
        << false << Clips{{u"src/clip.mp3"_s, 1}} << QStringList{};
    QTest::newRow("three rows, one name already numbered")
        << Clips{{u"one/clip.flv"_s, 1}, {u"two/clip (2).flv"_s, 2}, {u"three/clip.flv"_s, 3}}
        << Links{} << true
        << Clips{{u"out/clip.mp3"_s, 1}, {u"out/clip (2).mp3"_s, 2}, {u"out/clip (3).mp3"_s, 3}}
        << QStringList{};
    QTest::newRow("output path linked to the same file as another")
        << Clips{{u"one/clip.flv"_s, 1}, {u"two/kept.flv"_s, 2}}
        << Links{{u"out/clip.mp3"_s, u"kept.mp3"_s}} << true
        << Clips{{u"out/kept.mp3"_s, 1}, {u"out/kept (2).mp3"_s, 2}} << QStringList{};
}

void ConversionRunTest::rowsWithOneOutputKeepEveryResult() {
    QFETCH(Clips, rows);
    QFETCH(Links, links);
    QFETCH(bool, option1);
    QFETCH(Clips, results);
    QFETCH(QStringList, kept);
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    // Links are made first; a folder link such as link to src is dangling until src is created by
    // copying the first row.
    for (const Link& link : links)
        QVERIFY(QFile::link(link.target, work->filePath(link.path)));
    QStringList sources;
    for (const Clip& row : rows) {
        // Picks the source clip by length: 2 gives clip2, 3 gives clip3, and any other value gives
        // clip.
        const QString from = row.seconds == 1 ? clip : row.seconds == 2 ? clip2 : clip3;
        const QString path = work->filePath(row.path);
        // A path already reachable through a folder link is not copied again, since copyClip would
        // fail on the existing file.
        if (!QFileInfo::exists(path))
            QCOMPARE(copyClip(row.path, from), path);
        sources << path;
    }
    // A file from before the run at the first result's path is overwritten as always; one
    // under a numbered name is not.
    const QString first = work->filePath(results[0].path);
    // The first expected result path already holds a file, which the run must overwrite.
    QVERIFY(Fixtures::WriteFile(first, "an older result"));
    for (const QString& path : kept)
        QVERIFY(Fixtures::WriteFile(work->filePath(path), "the user's own file"));

    Bench bench;
    bench.text1.setText(out);
    if (!option1)
        bench.useOption2();
    bench.jobs.AddJobs(sources);
    QHash<QString, ino_t> numberedAfterFirstRun;
    // The same list runs twice; clearing shown makes each run's messages its own.
    for (int run = 1; run <= 2; ++run) {
        bench.dialogs.shown.clear();
        bench.run();
        QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
        for (const QString& path : kept)
            QCOMPARE(Fixtures::ReadFile(work->filePath(path)), QByteArray("the user's own file"));
        // The second run is only checked for kept files here and for the first run's numbered
        // results below.
        if (run == 2)
            break;
        // Each folder holds the expected results and what was there before, nothing more.
        QHash<QString, QStringList> expected;
        // Groups expected names by folder, so each folder is checked once against its own entries.
        const auto expect = [&](const QString& name) {
            expected[QFileInfo(work->filePath(name)).path()] << QFileInfo(name).fileName();
        };
        for (const Clip& result : results)
            expect(result.path);
        for (const QString& name : kept)
            expect(name);
        for (const Link& link : links)
            expect(link.path);
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            // Only names containing .mp3 are compared, so sources and other files in the folder
            // are ignored.
            QStringList mp3s = Fixtures::FolderEntries(it.key()).filter(u".mp3"_s);
            QStringList names = it.value().filter(u".mp3"_s);
            mp3s.sort();
            names.sort();
            QCOMPARE(mp3s, names);
        }
        for (const Clip& result : results) {
            const QString path = work->filePath(result.path);
            // The length within 0.3 s tells which source a result was made from.
            QVERIFY2(qAbs(Fixtures::AudioSeconds(path) - result.seconds) < 0.3, qPrintable(path));
            // Names of the program's invention: no row's own output name.
            const bool invented =
                std::none_of(sources.cbegin(), sources.cend(), [&](const QString& row) {
                    return OutputFileName(row) == QFileInfo(path).fileName();
                });
            if (invented)
                numberedAfterFirstRun.insert(path, Inode(path));
        }
    }
    // The same list run again writes new numbers: a numbered result of the first run is
    // never replaced.
    for (auto it = numberedAfterFirstRun.cbegin(); it != numberedAfterFirstRun.cend(); ++it)
        QVERIFY2(Inode(it.key()) == it.value(), qPrintable(it.key()));
    // The dangling link was never followed to create its target.
    QVERIFY(!QFileInfo::exists(work->filePath(u"nowhere.mp3"_s)));
    for (const Link& link : links)
        QVERIFY(QFileInfo(work->filePath(link.path)).isSymLink());
}

void ConversionRunTest::startOtherProgram(QProcess& process, const QStringList& rows,
                                          const QString& out, const QString& go,
                                          const QString& transcoder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLMERE_OTHER_ROWS"_s, rows.join(u'\n'));
    environment.insert(u"QUILLMERE_OTHER_OUT"_s, out);
    environment.insert(u"QUILLMERE_OTHER_GO"_s, go);
    environment.insert(u"QUILLMERE_OTHER_TRANSCODER"_s, transcoder);
    // The child puts this value into TEMP, so both programs use one temporary folder.
    environment.insert(u"QUILLMERE_OTHER_TEMP"_s, TemporaryFolder());
    // The program's own folders go in the test's folder: nothing stays behind in the
    // system's temporary folder when it is killed.
    environment.insert(u"TMPDIR"_s, work->path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs only that slot; the child's own initTestCase, init and cleanup also run, and its
    // cleanup checks the shared folder.
    process.start(QCoreApplication::applicationFilePath(), {u"convertsAsAnotherProgram"_s});
}

void ConversionRunTest::convertsAsAnotherProgram() {
    if (!IsOtherProgram())
        QSKIP("only in another program started by the tests below");
    // The temporary folder is shared with the test that started this program, until the end.
    struct SharedTemp {
        QByteArray own = qgetenv("TEMP");
        // Set before the Bench is made, so the run uses the parent's temporary folder.
        SharedTemp() { qputenv("TEMP", qgetenv("QUILLMERE_OTHER_TEMP")); }
        ~SharedTemp() { qputenv("TEMP", own); }
    } sharedTemp;
    const QStringList rows = qEnvironmentVariable("QUILLMERE_OTHER_ROWS").split(u'\n');
    const QString out = qEnvironmentVariable("QUILLMERE_OTHER_OUT");
    const QString transcoder = qEnvironmentVariable("QUILLMERE_OTHER_TRANSCODER");
    Bench bench;
    if (!transcoder.isEmpty())
        bench.session = ConversionSession([transcoder] { return Fixtures::ReadFile(transcoder); });
    bench.text1.setText(out);
    bench.jobs.AddJobs(rows);
    // Waits for the go file, so every program started from one test begins converting at about the
    // same time.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(qEnvironmentVariable("QUILLMERE_OTHER_GO")), 60000);
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    for (const QString& row : rows)
        QCOMPARE(Fixtures::AudioCodec(out + u"/"_s + OutputFileName(row)), u"mp3"_s);
}

void ConversionRunTest::twoProgramsConvertAtOnce() {
    // Two programs, as of two builds: the second's transcoder is a script that notes every
    // start, then runs ffmpeg.
    const QString log = work->filePath(u"second.log"_s);
    const QString script = work->filePath(u"second-transcoder"_s);
    // Appends one line per start to the log, then execs the transcoder named by
    // QUILLMERE_TRANSCODER_SOURCE with the same arguments.
    QVERIFY(Fixtures::WriteFile(script, "#!/bin/sh\necho started >> '" + QFile::encodeName(log) +
                                            "'\nexec '" QUILLMERE_TRANSCODER_SOURCE "' \"$@\"\n"));
    QStringList first;
    QStringList second;
    // Three rows for the first program and eight for the second, so eight log lines show that only
    // the second ran the script, once per row.
    for (int i = 1; i <= 3; ++i)
        first << copyClip(u"first/clip %1.flv"_s.arg(i));
    for (int i = 1; i <= 8; ++i)
        second << copyClip(u"second/clip %1.flv"_s.arg(i));
    const QString firstOut = work->filePath(u"first-out"_s);
    const QString secondOut = work->filePath(u"second-out"_s);
    QVERIFY(QDir().mkpath(firstOut) && QDir().mkpath(secondOut));
    const QString go = work->filePath(u"go"_s);

    QProcess firstProgram;
    QProcess secondProgram;
    startOtherProgram(firstProgram, first, firstOut, go);
    startOtherProgram(secondProgram, second, secondOut, go, script);
    QVERIFY(firstProgram.waitForStarted() && secondProgram.waitForStarted());
    // Written only after both have started, so neither begins before the other exists.
    QVERIFY(Fixtures::WriteFile(go));
    for (QProcess* program : {&firstProgram, &secondProgram}) {
        QVERIFY(program->waitForFinished(120000));
        const QByteArray output = program->readAll();
        QVERIFY2(program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0,
                 output.constData());
        QVERIFY2(output.contains("PASS   : ConversionRunTest::convertsAsAnotherProgram"),
                 output.constData());
    }
    // Each ran its own transcoder, once per row.
    QCOMPARE(Fixtures::ReadFile(log), QByteArray("started\n").repeated(second.size()));
}

void ConversionRunTest::numberedResultsOfTwoProgramsAtOnce() {
    // Two programs convert rows of one name into one folder at once: each source has a
    // length of its own, so every MP3 tells which source it was made from.
    const QList<double> firstSeconds = {1.0, 3.0, 5.0, 7.0};
    const QList<double> secondSeconds = {2.0, 4.0, 6.0, 8.0};
    QStringList first;
    QStringList second;
    for (const double seconds : firstSeconds + secondSeconds) {
        const QString path = work->filePath(u"src %1/clip.flv"_s.arg(seconds));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(Fixtures::MakeFlv(path, seconds));
        (firstSeconds.contains(seconds) ? first : second) << path;
    }
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    const QString go = work->filePath(u"go"_s);
    QProcess firstProgram;
    QProcess secondProgram;
    startOtherProgram(firstProgram, first, out, go);
    startOtherProgram(secondProgram, second, out, go);
    QVERIFY(firstProgram.waitForStarted() && secondProgram.waitForStarted());
    QVERIFY(Fixtures::WriteFile(go));
    // Only PASS is checked here; a failing child prints no PASS line for the slot.
    for (QProcess* program : {&firstProgram, &secondProgram}) {
        QVERIFY(program->waitForFinished(120000));
        const QByteArray output = program->readAll();
        QVERIFY2(output.contains("PASS   : ConversionRunTest::convertsAsAnotherProgram"),
                 output.constData());
    }

    // Every file is a whole MP3 of one source, and no source's result is there twice: a
    // numbered result was never replaced by the other program's.
    const QStringList results = Fixtures::FolderEntries(out);
    QVERIFY(results.contains(u"clip.mp3"_s));
    QList<double> found;
    for (const QString& name : results) {
        // Only the plain name or a numbered one is allowed.
        QVERIFY2(name == u"clip.mp3"_s ||
                     QRegularExpression(u"^clip \\(\\d+\\)\\.mp3$"_s).match(name).hasMatch(),
                 qPrintable(name));
        const double seconds = Fixtures::AudioSeconds(out + u"/"_s + name);
        bool matched = false;
        for (const double length : firstSeconds + secondSeconds)
            matched = matched || qAbs(length - seconds) < 0.4;
        QVERIFY2(matched, qPrintable(u"%1: %2 s"_s.arg(name).arg(seconds)));
        // No two files within 0.4 s of each other, so no source's result appears twice.
        for (const double earlier : found)
            QVERIFY2(qAbs(earlier - seconds) >= 0.4, qPrintable(name));
        found << seconds;
    }
}

void ConversionRunTest::folderOfAKilledProgramIsRemovedLater() {
    // The long clip keeps the transcoder running while the program is killed.
    const QString source = copyClip(u"src/long.flv"_s, longClip);
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    // The go file exists before the program starts, so it converts at once.
    QVERIFY(Fixtures::WriteFile(work->filePath(u"go"_s)));
    QProcess killed;
    startOtherProgram(killed, {source}, out, work->filePath(u"go"_s));
    // Waits until the program's transcoder is running on the source.
    QTRY_VERIFY_WITH_TIMEOUT(!Fixtures::Transcoders(source).isEmpty(), 60000);
    // The run's transcoder lives in a private folder of the run's own.
    const QStringList left = Fixtures::FolderEntries(TemporaryFolder());
    // Exactly one entry, the run's own folder, named with the quillmere- prefix.
    QCOMPARE(left.size(), 1);
    QVERIFY2(left[0].startsWith(u"quillmere-"_s), qPrintable(left[0]));
    // QProcess::kill sends SIGKILL, so the program gets no chance to remove its folder.
    killed.kill();
    QVERIFY(killed.waitForFinished());
    // The transcoder dies with its program.
    QTRY_VERIFY_WITH_TIMEOUT(Fixtures::Transcoders(source).isEmpty(), 10000);
    // The killed program's folder is still there.
    QCOMPARE(Fixtures::FolderEntries(TemporaryFolder()), left);

    // Nothing holds the folder any more: the next run removes it.
    Bench bench;
    bench.useOption2();
    bench.jobs.AddJob(copyClip(u"src/clip.flv"_s));
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    // Only the folder of a program that is gone is removed; the run's own folder is gone as well.
    QCOMPARE(Fixtures::FolderEntries(TemporaryFolder()), QStringList());
}

void ConversionRunTest::plantedTranscoderIsNeverExecuted_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("script of the user") << "own";
    QTest::newRow("script writable by all") << "open";
    QTest::newRow("link to a script") << "link";
    if (Fixtures::IsRoot())
        QTest::newRow("script of another user") << "other";
}

void ConversionRunTest::plantedTranscoderIsNeverExecuted() {
    QFETCH(QString, kind);
    const QString marker = work->filePath(u"marker"_s);
    // Running the script would create the marker before it execs ffmpeg from PATH.
    const QByteArray script =
        "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\nexec ffmpeg \"$@\"\n";
    // For the link kind the script lives in work and only a link sits at the planted path.
    const QString planted =
        kind == u"link"_s ? work->filePath(u"script"_s) : PlantedTranscoderPath();
    QVERIFY(Fixtures::WriteFile(planted, script));
    const mode_t mode = kind == u"open"_s ? 0777 : 0755;
    QCOMPARE(::chmod(QFile::encodeName(planted).constData(), mode), 0);
    if (kind == u"link"_s)
        QVERIFY(QFile::link(planted, PlantedTranscoderPath()));
    if (kind == u"other"_s)
        QCOMPARE(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);

    Bench bench;
    const QString source = copyClip(u"src/clip.flv"_s);
    bench.useOption2();
    bench.jobs.AddJob(source);
    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    QCOMPARE(Fixtures::AudioCodec(work->filePath(u"src/clip.mp3"_s)), u"mp3"_s);
    // No marker means the planted script never ran.
    QVERIFY(!QFileInfo::exists(marker));
    // The user's file is left as it was: not run, not replaced, not deleted.
    QCOMPARE(Fixtures::ReadFile(PlantedTranscoderPath()), script);
    // The planted path is still a link or still a regular file, as it was made.
    QCOMPARE(FileType(PlantedTranscoderPath()), mode_t(kind == u"link"_s ? S_IFLNK : S_IFREG));
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(planted).constData(), &info), 0);
    // The permission bits are those set before the run.
    QCOMPARE(info.st_mode & 07777, mode);
    // Removed so that cleanup finds the temporary folder empty.
    QVERIFY(QFile::remove(PlantedTranscoderPath()));
}

void ConversionRunTest::outputFolderSpelling_data() {
    QTest::addColumn<QString>("folderText");
    QTest::newRow("without a trailing separator") << "out";
    QTest::newRow("with a trailing separator") << "out/";
    QTest::newRow("with doubled separators") << "out//";
}

void ConversionRunTest::outputFolderSpelling() {
    QFETCH(QString, folderText);
    Bench bench;
    QVERIFY(QDir().mkpath(work->filePath(u"out"_s)));
    // For example ".../out//" in the doubled-separators row.
    bench.text1.setText(work->path() + u"/"_s + folderText);
    bench.jobs.AddJob(copyClip(u"src/clip.flv"_s));

    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    // One entry only: no second file and no leftover under a spelling of its own.
    QCOMPARE(QDir(work->filePath(u"out"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{u"clip.mp3"_s});
    QCOMPARE(Fixtures::AudioCodec(work->filePath(u"out/clip.mp3"_s)), u"mp3"_s);
}

void ConversionRunTest::outputFileName_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "/v/clip.flv"
                           << "/"
                           << "clip.mp3";
    QTest::newRow("several dots") << "/v/a.b.c.flv"
                                  << "/"
                                  << "a.b.c.mp3";
    // A name that is only an extension becomes ".mp3".
    QTest::newRow("only an extension") << "/v/.flv"
                                       << "/"
                                       << ".mp3";
    // A trailing dot is dropped rather than kept before mp3.
    QTest::newRow("ending in a dot") << "/v/notes."
                                     << "/"
                                     << "notes.mp3";
    QTest::newRow("other extension") << "/v/movie.mkv"
                                     << "/"
                                     << "movie.mp3";
    // The dot in the folder name is not taken as the extension.
    QTest::newRow("no dot in the name") << "/v.d/clip"
                                        << "/"
                                        << "clip.mp3";
    QTest::newRow("no folder") << "talk.part2.flv"
                               << "/"
                               << "talk.part2.mp3";
    // The separator column makes the backslash the folder separator, so "video.x" is a folder.
    QTest::newRow("Windows path") << R"(C:\video.x\clip.flv)"
                                  << "\\"
                                  << "clip.mp3";
}

void ConversionRunTest::outputFileName() {
    QFETCH(QString, source);
    QFETCH(QString, separator);
    QFETCH(QString, name);
    // Only the first character of the separator column is passed.
    QCOMPARE(OutputFileName(source, separator[0]), name);
}

void ConversionRunTest::nameWithoutDotGetsMp3() {
    Bench bench;
    bench.useOption2();
    // A source without any dot in its name.
    bench.jobs.AddJob(copyClip(u"src/clip"_s));
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    QVERIFY(bench.dialogs.errorReports().isEmpty());
    QCOMPARE(Fixtures::AudioCodec(work->filePath(u"src/clip.mp3"_s)), u"mp3"_s);
}

void ConversionRunTest::optionChangedDuringARunAppliesToLaterRows() {
    Bench bench;
    QVERIFY(QDir().mkpath(work->filePath(u"out"_s)));
    bench.text1.setText(work->filePath(u"out"_s));
    bench.jobs.AddJobs({copyClip(u"src/a.flv"_s), copyClip(u"src/b.flv"_s)});
    // The second row's value is set before its output folder is decided.
    connect(&bench.bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (value == 100)
            bench.useOption2();
    });
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    QCOMPARE(Fixtures::AudioCodec(work->filePath(u"out/a.mp3"_s)), u"mp3"_s);
    QCOMPARE(Fixtures::AudioCodec(work->filePath(u"src/b.mp3"_s)), u"mp3"_s);
    QVERIFY(!QFileInfo::exists(work->filePath(u"out/b.mp3"_s)));
}

void ConversionRunTest::emptyList() {
    Bench bench;
    // State before the run, which an empty list must leave as it was.
    bench.bar.setBarText(u"as it was"_s);
    bench.bar.setBarValue(42);
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{u"No files added."_s});
    QCOMPARE(bench.bar.barText(), u"as it was"_s);
    QCOMPARE(bench.bar.barValue(), 42.0);
    QCOMPARE(bench.pointer.value(), WindowPointer::Default);
    QVERIFY(!bench.busy);
}

void ConversionRunTest::outputFolderCheck_data() {
    QTest::addColumn<bool>("option1");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<bool>("converts");
    // With Option1 a missing folder, empty text or a file refuses the whole run with one message.
    QTest::newRow("Option1, missing folder") << true << "missing" << false;
    QTest::newRow("Option1, empty text") << true << "" << false;
    QTest::newRow("Option1, a file, not a folder") << true << "src/clip.flv" << false;
    // With Option2 the text is ignored and the row converts beside its source.
    QTest::newRow("Option2, missing folder") << false << "missing" << true;
    QTest::newRow("Option2, empty text") << false << "" << true;
}

void ConversionRunTest::outputFolderCheck() {
    QFETCH(bool, option1);
    QFETCH(QString, folderText);
    QFETCH(bool, converts);
    Bench bench;
    bench.jobs.AddJob(copyClip(u"src/clip.flv"_s));
    // Empty text stays empty instead of becoming the work folder's path.
    bench.text1.setText(folderText.isEmpty() ? QString() : work->filePath(folderText));
    if (!option1)
        bench.useOption2();
    bench.run();
    QCOMPARE(bench.dialogs.messages(),
             QStringList{converts ? u"Done."_s
                                  : u"Folder does not exist. Please select another folder."_s});
    // The result beside the source exists only when the run converted.
    QCOMPARE(QFileInfo::exists(work->filePath(u"src/clip.mp3"_s)), converts);
    QCOMPARE(bench.pointer.value(), WindowPointer::Default);
    QCOMPARE(bench.bar.barText(), u"Progress Bar"_s);
    QVERIFY(!bench.busy);
}

void ConversionRunTest::busyUntilTheLastMessageIsClosed() {
    Bench bench;
    bench.useOption2();
    bench.jobs.AddJob(copyClip(u"src/clip.flv"_s));
    int runsStartedInside = 0;
    bool inside = false;
    // Calls run() again while a message is shown; inside stops recursion, and a nested run that
    // shows any dialog counts as started.
    bench.dialogs.whileShown = [&](const ScriptedDialogs::Shown&) {
        if (inside)
            return;
        inside = true;
        const qsizetype before = bench.dialogs.shown.size();
        bench.run();
        runsStartedInside += bench.dialogs.shown.size() != before;
        inside = false;
    };
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    // Runs started during a message show nothing, so the run stays busy until its last message is
    // closed.
    QCOMPARE(runsStartedInside, 0);
    QVERIFY(!bench.busy);
}

void ConversionRunTest::noOptionSelectedFailsEachRow() {
    Bench bench;
    // Auto-exclusivity is turned off, since otherwise the checked button of an exclusive group
    // cannot be unchecked, and no option would be left selected.
    bench.option1->setAutoExclusive(false);
    bench.option1->setChecked(false);
    QVERIFY(!bench.option1->isChecked() && !bench.option2->isChecked());
    QVERIFY(QDir().mkpath(work->filePath(u"out"_s)));
    bench.text1.setText(work->filePath(u"out"_s));
    const QString source = copyClip(u"src/clip.flv"_s);
    bench.jobs.AddJob(source);
    bench.run();
    QCOMPARE(bench.dialogs.messages(),
             QStringList({u"Failed to convert "_s + source + u"."_s, u"Done."_s}));
    // The details are exactly this text, with nothing appended.
    QCOMPARE(bench.dialogs.shown[0].details, u"No output folder is selected."_s);
    QVERIFY(QDir(work->filePath(u"out"_s)).isEmpty());
}

void ConversionRunTest::transcoderThatCannotBeWrittenIsReported() {
    // No temporary folder, and a plain file where the cache folder would be made.
    const QByteArray temp = qgetenv("TEMP");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    // TEMP names a folder that does not exist.
    qputenv("TEMP", QFile::encodeName(work->filePath(u"no temp"_s)));
    QVERIFY(Fixtures::WriteFile(work->filePath(u"cache"_s)));
    // The cache location is a plain file, so no folder can be made under it.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work->filePath(u"cache"_s)));
    Bench bench;
    bench.useOption2();
    const QString source = copyClip(u"src/clip.flv"_s);
    bench.jobs.AddJob(source);
    bench.run();
    qputenv("TEMP", temp);
    qputenv("XDG_CACHE_HOME", cache);

    const QStringList reports = bench.dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    // The report names the place LocationLabel::StartConverting, preceded by CR LF and followed by
    // two CRs.
    QVERIFY2(reports[0].contains(u"\r\n"_s + LocationLabel::StartConverting + u"at line 112\r\r"_s),
             qPrintable(reports[0]));
    QCOMPARE(bench.dialogs.messages(),
             QStringList({u"Failed to convert "_s + source + u"."_s, u"Done."_s}));
    // The row says why: both places refused the transcoder.
    const QString details = bench.dialogs.ofKind(ScriptedDialogs::Kind::Message)[0].details;
    // Details name both refusals: the missing temporary folder by its path, and the cache by the
    // system error.
    QVERIFY2(details.contains(u"The transcoder could not be made ready"_s) &&
                 details.contains(work->filePath(u"no temp"_s)) &&
                 details.contains(u"Not a directory"_s),
             qPrintable(details));
    // The pointer returns to default and the run is no longer busy even though the transcoder was
    // never made ready.
    QCOMPARE(bench.pointer.value(), WindowPointer::Default);
    QVERIFY(!bench.busy);
}

QUILLMERE_TEST_MAIN(ConversionRunTest)
#include "tst_conversionrun.moc"
