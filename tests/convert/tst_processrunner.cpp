/*
 * Checks the process runner and the transcoder command it starts. The checks cover passing tricky
 * file names through intact, start failures, signals, exit codes and the output tail, stopping a
 * process from outside, progress-bar updates during long waits, and stopping a program whose
 * watched output stops growing. initTestCase writes the embedded transcoder bytes into an
 * executable file and builds one FLV clip, which every later test reads. RunTranscoder mirrors how
 * a conversion run hands files over: the test opens them itself and passes the descriptors to the
 * child, rather than passing paths alone.
 */
#include "Fixtures.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/ProcessRunner.h"
#include "convert/SourceLink.h"
#include "convert/TranscoderCommand.h"
#include "core/PathHelpers.h"
#include "widgets/TextProgressBar.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Test slots run in declaration order after initTestCase, sharing the fields below; data functions
// feed the slot of the same name one row at a time.
class ProcessRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void embeddedBytesEqualTheSourceFile();
    void convertsOneFileEndToEnd();
    void unusualPathsReachTheProgramIntact_data();
    void unusualPathsReachTheProgramIntact();
    void missingProgramGivesTheStartFailureCode_data();
    void missingProgramGivesTheStartFailureCode();
    void killedProgramIsNotANormalExit();
    void exitCodeAndOutputTail();
    void runningProcessCanBeStoppedFromOutside();
    void shortProcessLeavesTheBarAlone();
    void counterAndAdvanceOnALongWait_data();
    void counterAndAdvanceOnALongWait();
    void returnsAsSoonAsTheProcessEnds();
    void barAdvance_data();
    void barAdvance();
    void onlyAFileThatStopsGrowingStopsTheProgram_data();
    void onlyAFileThatStopsGrowingStopsTheProgram();

private:
    // Holds the transcoder and the clip for the whole test case; removed with the object.
    QTemporaryDir dir;
    // Path of the executable written from the embedded bytes, under a bin folder of dir.
    QString transcoder;
    // FLV fixture that convertsOneFileEndToEnd and each unusual-path row convert or copy.
    QString clip;
};

namespace {

// Runs the transcoder's command for one row on the files as the conversion run hands them
// over: opened here, inherited by the transcoder.
RunOutcome RunTranscoder(const QString& transcoder, const QString& source, const QString& output,
                         const WaitOptions& wait = {}) {
    // O_CLOEXEC keeps the descriptor out of any child that does not take it on purpose.
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    // O_EXCL makes the open fail when the output already exists, so a run starts on a new file.
    const int out =
        ::open(QFile::encodeName(output).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    RunOutcome outcome;
    {
        // The inner block ends input's lifetime right after the run, before the descriptors are
        // closed.
        const SourceLink input(QFileInfo(transcoder).path(), source, in);
        outcome = RunAndWait(TranscoderCommand(transcoder, input.path(), in, out), wait);
    }
    ::close(in);
    ::close(out);
    return outcome;
}

} // namespace

// Owner-only permissions with the execute bit let the file be started as a program.
void ProcessRunnerTest::initTestCase() {
    QVERIFY(dir.isValid());
    transcoder = dir.filePath(u"bin/ffmpeg"_s);
    QDir().mkpath(dir.filePath(u"bin"_s));
    Fixtures::WriteBytesToFile(EmbeddedTranscoderBytes(), transcoder);
    QFile::setPermissions(transcoder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    clip = dir.filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(clip));
}

void ProcessRunnerTest::embeddedBytesEqualTheSourceFile() {
    QFile source(QStringLiteral(QUILLMERE_TRANSCODER_SOURCE));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray embedded = EmbeddedTranscoderBytes();
    // The size floor keeps two empty arrays from passing as equal.
    QVERIFY(embedded.size() > 1000);
    QCOMPARE(embedded, source.readAll());
}

// A run that ends normally hands the bar back with the text and value it had: here "Processing:
// clip.flv" and 100.
void ProcessRunnerTest::convertsOneFileEndToEnd() {
    const QString output = dir.filePath(u"clip.mp3"_s);
    TextProgressBar bar;
    bar.setBarText(u"Processing: clip.flv"_s);
    bar.setBarValue(100);
    WaitOptions wait;
    wait.bar = &bar;
    wait.barText = bar.barText();
    wait.barValue = 100;
    const RunOutcome outcome = RunTranscoder(transcoder, clip, output, wait);
    QVERIFY2(outcome.exitedNormally && outcome.exitCode == 0, qPrintable(outcome.outputTail));
    QCOMPARE(Fixtures::AudioCodec(output), u"mp3"_s);
    QCOMPARE(bar.barText(), u"Processing: clip.flv"_s);
    QCOMPARE(bar.barValue(), 100.0);
}

// Each name targets one way a path could be split, quoted, read as an option or run by a shell.
void ProcessRunnerTest::unusualPathsReachTheProgramIntact_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << "my clip  two.flv";
    QTest::newRow("double quotes") << "say \"hi\".flv";
    QTest::newRow("leading dash") << "-y -i.flv";
    QTest::newRow("non-Latin") << QString::fromUtf8("Видео 音楽.flv");
    QTest::newRow("newline") << "line1\nline2.flv";
    QTest::newRow("shell characters") << "$(touch x); `y` & z | *.flv";
}

void ProcessRunnerTest::unusualPathsReachTheProgramIntact() {
    QFETCH(QString, name);
    QTemporaryDir work;
    const QString source = work.filePath(name);
    QVERIFY(QFile::copy(clip, source));
    QString output = source;
    // Drops ".flv", so "my clip  two.flv" becomes "my clip  two.mp3".
    output.chop(4);
    output += u".mp3"_s;
    const RunOutcome outcome = RunTranscoder(transcoder, source, output);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.outputTail));
    QCOMPARE(Fixtures::AudioCodec(output), u"mp3"_s);
    // A file x in the work folder would mean the name's $(touch x) had been run by a shell.
    QVERIFY(!QFile::exists(work.filePath(u"x"_s)));
}

void ProcessRunnerTest::missingProgramGivesTheStartFailureCode_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("number");
    // A path that does not exist, and the clip, which has no execute bit: each should give its own
    // exit code.
    QTest::newRow("missing") << dir.filePath(u"nothing-here"_s) << 53;
    QTest::newRow("not executable") << dir.filePath(u"clip.flv"_s) << 70;
}

void ProcessRunnerTest::missingProgramGivesTheStartFailureCode() {
    QFETCH(QString, program);
    QFETCH(int, number);
    TextProgressBar bar;
    bar.setBarText(u"untouched"_s);
    bar.setBarValue(42);
    WaitOptions wait;
    wait.bar = &bar;
    wait.barText = u"untouched"_s;
    wait.barValue = 42;
    const RunOutcome outcome = RunAndWait({program, {}, {}}, wait);
    // The expected code is derived from the row's number by a fixed offset.
    QCOMPARE(outcome.exitCode, number - 2147221504);
    QVERIFY(!outcome.exitedNormally);
    // A process that never starts must not touch the bar.
    QCOMPARE(bar.barText(), u"untouched"_s);
    QCOMPARE(bar.barValue(), 42.0);
}

void ProcessRunnerTest::killedProgramIsNotANormalExit() {
    // The shell sends SIGKILL to itself, so it ends by a signal and not through exit.
    const RunOutcome outcome = RunAndWait({u"/bin/sh"_s, {u"-c"_s, u"kill -9 $$"_s}, {}});
    QVERIFY(!outcome.exitedNormally);
    QVERIFY(outcome.exitCode != 0);
}

void ProcessRunnerTest::exitCodeAndOutputTail() {
    // One hundred stdout lines, then one stderr line, then exit code 3.
    const RunOutcome outcome = RunAndWait(
        {u"/bin/sh"_s,
         {u"-c"_s, u"for i in $(seq 1 100); do echo line $i; done; echo oops >&2; exit 3"_s},
         {}});
    QVERIFY(outcome.exitedNormally);
    QCOMPARE(outcome.exitCode, 3);
    QVERIFY(outcome.outputTail.endsWith(u"line 100\noops"_s));
    QVERIFY(!outcome.outputTail.contains(u"line 50\n"_s));
}

void ProcessRunnerTest::runningProcessCanBeStoppedFromOutside() {
    qint64 pid = -1;
    qint64 seen = 0;
    QTimer stopper;
    // RunAndWait publishes the child's pid through runningPid; the timer waits until it is set.
    connect(&stopper, &QTimer::timeout, this, [&] {
        if (pid > 0) {
            seen = pid;
            StopProcess(pid);
            // Gone by the time StopProcess returns: it writes nothing more.
            QFile state(u"/proc/%1/stat"_s.arg(pid));
            // After StopProcess returns, the /proc entry is either gone or shows state Z (zombie,
            // not yet reaped).
            QVERIFY(!state.open(QIODevice::ReadOnly) || state.readAll().contains(") Z "));
            stopper.stop();
        }
    });
    stopper.start(10);
    WaitOptions wait;
    wait.runningPid = &pid;
    const RunOutcome outcome = RunAndWait({u"/bin/sleep"_s, {u"30"_s}, {}}, wait);
    QVERIFY(seen > 0);
    // RunAndWait clears the published pid back to 0 once the process is gone.
    QCOMPARE(pid, 0);
    QVERIFY(!outcome.exitedNormally);
    QCOMPARE(outcome.signal, SIGKILL);
}

// With 1 ms polls, /bin/true ends before the counter starts at the 50th poll, so the value stays
// 30.
void ProcessRunnerTest::shortProcessLeavesTheBarAlone() {
    TextProgressBar bar;
    bar.setBarText(u""_s);
    bar.setBarValue(30);
    WaitOptions wait;
    wait.bar = &bar;
    wait.barValue = 30;
    wait.jobCount = 2;
    wait.pollIntervalMs = 1;
    RunAndWait({u"/bin/true"_s, {}, {}}, wait);
    // The empty bar text is expected to read back as "Progress Bar".
    QCOMPARE(bar.barText(), u"Progress Bar"_s);
    QCOMPARE(bar.barValue(), 30.0);
}

void ProcessRunnerTest::counterAndAdvanceOnALongWait_data() {
    QTest::addColumn<QString>("barText");
    QTest::addColumn<QString>("expectedPrefix");
    // The prefix appends ", Please wait.. " to the text, or stands alone when the text is empty.
    QTest::newRow("with text") << "Processing: clip.flv"
                               << "Processing: clip.flv, Please wait.. ";
    QTest::newRow("empty text") << ""
                                << "Please wait.. ";
}

void ProcessRunnerTest::counterAndAdvanceOnALongWait() {
    QFETCH(QString, barText);
    QFETCH(QString, expectedPrefix);
    TextProgressBar bar;
    bar.setBarText(barText);
    bar.setBarValue(50);
    QSignalSpy changes(&bar, &TextProgressBar::barChanged);
    qint64 pid = 0;
    // Past the 200th poll the process has done its part, however busy the machine is.
    QObject::connect(&bar, &TextProgressBar::barChanged, [&](const QString&, double value) {
        if (value == 55.0 && pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
    });
    // 1 ms polls: the 50th poll and the 200th come long before the process would end.
    WaitOptions wait;
    wait.bar = &bar;
    wait.barText = barText;
    wait.barValue = 50;
    wait.jobCount = 2;
    wait.pollIntervalMs = 1;
    wait.runningPid = &pid;
    RunAndWait({u"/bin/sleep"_s, {u"30"_s}, {}}, wait);
    QStringList texts;
    QList<double> values;
    for (const QList<QVariant>& change : std::as_const(changes)) {
        texts << change[0].toString();
        values << change[1].toDouble();
    }
    // From the 50th poll on the text counts the polls, from 0.
    QVERIFY2(texts.size() > 2, qPrintable(texts.join(u" / "_s)));
    // The first two texts are counts 0 and 1, so the text changes on every poll once counting
    // starts.
    QCOMPARE(texts[0], expectedPrefix + u"0"_s);
    QCOMPARE(texts[1], expectedPrefix + u"1"_s);
    // Job count 2, bar value 50: step 5, the bar goes 50, 55, ... at the 150th count.
    QCOMPARE(values[0], 50.0);
    QVERIFY2(values.contains(55.0), qPrintable(QString::number(values.size())));
    // Count 150 is the 200th poll, which is the first advance.
    QCOMPARE(texts[values.indexOf(55.0)], expectedPrefix + u"150"_s);
    // The bar text is put back when the wait ends.
    QCOMPARE(bar.barText(), barText.isEmpty() ? QString(u"Progress Bar"_s) : barText);
}

void ProcessRunnerTest::returnsAsSoonAsTheProcessEnds() {
    // With a poll of a minute, only the end of the process can end the wait.
    QElapsedTimer timer;
    timer.start();
    WaitOptions wait;
    wait.pollIntervalMs = 60000;
    const RunOutcome outcome = RunAndWait({u"/bin/true"_s, {}, {}}, wait);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(timer.elapsed() < 30000);
}

void ProcessRunnerTest::barAdvance_data() {
    QTest::addColumn<int>("advances");
    QTest::addColumn<int>("barValue");
    QTest::addColumn<int>("jobCount");
    QTest::addColumn<double>("expected");
    // The rows fit barValue + min(advances, 9) × step, where step is 10/jobCount rounded half to
    // even; for example, 50 + 9×5 = 95 with 2 jobs.
    QTest::newRow("2 jobs, first advance") << 0 << 50 << 2 << 50.0;
    QTest::newRow("2 jobs, second") << 1 << 50 << 2 << 55.0;
    QTest::newRow("2 jobs, at the cap") << 9 << 50 << 2 << 95.0;
    QTest::newRow("2 jobs, past the cap") << 20 << 50 << 2 << 95.0;
    QTest::newRow("4 jobs, step 2 (2.5 to even)") << 1 << 25 << 4 << 27.0;
    QTest::newRow("1 job, cap 190") << 100 << 100 << 1 << 190.0;
    QTest::newRow("3 jobs, step 3") << 2 << 33 << 3 << 39.0;
    // 10/28 ≈ 0.357 rounds to 0, so the bar never moves.
    QTest::newRow("28 jobs, 0.357 share rounds to 0") << 5 << 10 << 28 << 10.0;
}

void ProcessRunnerTest::barAdvance() {
    QFETCH(int, advances);
    QFETCH(int, barValue);
    QFETCH(int, jobCount);
    QFETCH(double, expected);
    QCOMPARE(AdvancedBarValue(advances, barValue, jobCount), expected);
}

void ProcessRunnerTest::onlyAFileThatStopsGrowingStopsTheProgram_data() {
    // A shell that writes into the watched file, open as descriptor 3, and the watch's
    // verdict with a stall limit of a second.
    QTest::addColumn<QString>("script");
    QTest::addColumn<WatchStop>("stopped");
    // With 1 s stall limit and 20 ms polls, growth every 0.2 s never stalls, and the loop ends
    // after 15 writes.
    QTest::newRow("writes a byte every fifth of a second for three seconds")
        << u"i=0; while [ $i -lt 15 ]; do printf x >&3; sleep 0.2; i=$((i+1)); done"_s
        << WatchStop::None;
    // A file that grows once and then stays the same size counts as stalled.
    QTest::newRow("writes a header, then nothing")
        << u"printf header >&3; exec sleep 30"_s << WatchStop::Stalled;
    QTest::newRow("writes nothing at all") << u"exec sleep 30"_s << WatchStop::Stalled;
    QTest::newRow("writes for a second, then nothing")
        << u"i=0; while [ $i -lt 5 ]; do printf x >&3; sleep 0.2; i=$((i+1)); done; exec sleep 30"_s
        << WatchStop::Stalled;
}

void ProcessRunnerTest::onlyAFileThatStopsGrowingStopsTheProgram() {
    QFETCH(QString, script);
    QFETCH(WatchStop, stopped);
    QTemporaryDir work;
    // The watched file is opened here; its descriptor is both watched and handed to the shell.
    const int fd = ::open(QFile::encodeName(work.filePath(u"written"_s)).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    WaitOptions wait;
    wait.pollIntervalMs = 20;
    wait.watchedFd = fd;
    wait.limits.stallMs = 1000;
    const RunOutcome outcome = RunAndWait(
        {u"/bin/sh"_s, {u"-c"_s, u"exec 3>>/dev/fd/%1; "_s.arg(fd) + script}, {fd}}, wait);
    ::close(fd);
    QCOMPARE(outcome.stopped, stopped);
    if (stopped == WatchStop::None) {
        QVERIFY2(outcome.exitedNormally && outcome.exitCode == 0, qPrintable(outcome.outputTail));
    } else {
        // Killed, not ended by itself at the end of its sleep.
        QVERIFY(!outcome.exitedNormally);
    }
}

QUILLMERE_TEST_MAIN(ProcessRunnerTest)
#include "tst_processrunner.moc"
