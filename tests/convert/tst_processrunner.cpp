#include "Fixtures.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/ProcessRunner.h"
#include "convert/TranscoderCommand.h"
#include "core/PathHelpers.h"
#include "platform/TextProgressBar.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

class ProcessRunnerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void embeddedBytesEqualTheSourceFile();
    void convertsOneFileEndToEnd();
    void commandLineText();
    void argumentVectorMakesRelativePathsAbsolute();
    void unusualPathsReachTheProgramIntact_data();
    void unusualPathsReachTheProgramIntact();
    void missingProgramGivesTheStartFailureCode_data();
    void missingProgramGivesTheStartFailureCode();
    void killedProgramIsNotANormalExit();
    void exitCodeAndOutputTail();
    void shortProcessLeavesTheBarAlone();
    void counterAndAdvanceOnALongWait_data();
    void counterAndAdvanceOnALongWait();
    void returnsAsSoonAsTheProcessEnds();
    void windowStyle_data();
    void windowStyle();
    void barAdvance_data();
    void barAdvance();

private:
    QTemporaryDir dir;
    QString transcoder;
    QString clip;
};

void ProcessRunnerTest::initTestCase() {
    QVERIFY(dir.isValid());
    transcoder = dir.filePath("bin/ffmpeg");
    QDir().mkpath(dir.filePath("bin"));
    WriteBytesToFile(EmbeddedTranscoderBytes(), transcoder);
    QFile::setPermissions(transcoder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    clip = dir.filePath("clip.flv");
    QVERIFY(Fixtures::MakeFlv(clip));
}

void ProcessRunnerTest::embeddedBytesEqualTheSourceFile() {
    QFile source(QStringLiteral(QUILLMERE_TRANSCODER_SOURCE));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray embedded = EmbeddedTranscoderBytes();
    QVERIFY(embedded.size() > 1000);
    QCOMPARE(embedded, source.readAll());
}

void ProcessRunnerTest::convertsOneFileEndToEnd() {
    const QString output = dir.filePath("clip.mp3");
    TextProgressBar bar;
    bar.setBarText("Processing: clip.flv");
    bar.setBarValue(100);
    const RunOutcome outcome =
        RunAndWait(TranscoderCommand(transcoder, clip, output), 0, &bar, bar.barText(), 100, 1);
    QVERIFY2(outcome.exitedNormally && outcome.exitCode == 0, qPrintable(outcome.outputTail));
    QCOMPARE(Fixtures::AudioCodec(output), "mp3");
    QCOMPARE(bar.barText(), "Processing: clip.flv");
    QCOMPARE(bar.barValue(), 100.0);
}

void ProcessRunnerTest::commandLineText() {
    QCOMPARE(TranscoderCommandLine(R"(C:\Temp\ffmpeg.exe)", R"(C:\video\clip.flv)",
                                   R"(D:\out\clip.mp3)"),
             R"(C:\Temp\ffmpeg.exe  -i "C:\video\clip.flv" -r 29.97  -y "D:\out\clip.mp3")");
    const ProcessCommand command = TranscoderCommand("/tmp/ffmpeg", "/v/clip.flv", "/o/clip.mp3");
    QCOMPARE(command.program, "/tmp/ffmpeg");
    QCOMPARE(command.arguments,
             QStringList({"-i", "/v/clip.flv", "-r", "29.97", "-y", "/o/clip.mp3"}));
}

void ProcessRunnerTest::argumentVectorMakesRelativePathsAbsolute() {
    const ProcessCommand command = TranscoderCommand("/tmp/ffmpeg", "-clip.flv", "out/-x.mp3");
    QCOMPARE(command.arguments[1], QDir::current().absoluteFilePath("-clip.flv"));
    QCOMPARE(command.arguments[5], QDir::current().absoluteFilePath("out/-x.mp3"));
}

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
    output.chop(4);
    output += ".mp3";
    const RunOutcome outcome =
        RunAndWait(TranscoderCommand(transcoder, source, output), 0, nullptr, {}, 0, 1);
    QVERIFY2(outcome.exitCode == 0, qPrintable(outcome.outputTail));
    QCOMPARE(Fixtures::AudioCodec(output), "mp3");
    QVERIFY(!QFile::exists(work.filePath("x")));
}

void ProcessRunnerTest::missingProgramGivesTheStartFailureCode_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("number");
    QTest::newRow("missing") << dir.filePath("nothing-here") << 53;
    QTest::newRow("not executable") << dir.filePath("clip.flv") << 70;
}

void ProcessRunnerTest::missingProgramGivesTheStartFailureCode() {
    QFETCH(QString, program);
    QFETCH(int, number);
    TextProgressBar bar;
    bar.setBarText("untouched");
    bar.setBarValue(42);
    const RunOutcome outcome = RunAndWait({program, {}}, 0, &bar, "untouched", 42, 1);
    QCOMPARE(outcome.exitCode, number - 2147221504);
    QVERIFY(!outcome.exitedNormally);
    QCOMPARE(bar.barText(), "untouched");
    QCOMPARE(bar.barValue(), 42.0);
}

void ProcessRunnerTest::killedProgramIsNotANormalExit() {
    const RunOutcome outcome = RunAndWait({"/bin/sh", {"-c", "kill -9 $$"}}, 0, nullptr, {}, 0, 1);
    QVERIFY(!outcome.exitedNormally);
    QVERIFY(outcome.exitCode != 0);
}

void ProcessRunnerTest::exitCodeAndOutputTail() {
    const RunOutcome outcome = RunAndWait(
        {"/bin/sh", {"-c", "for i in $(seq 1 100); do echo line $i; done; echo oops >&2; exit 3"}},
        0, nullptr, {}, 0, 1);
    QVERIFY(outcome.exitedNormally);
    QCOMPARE(outcome.exitCode, 3);
    QVERIFY(outcome.outputTail.endsWith("line 100\noops"));
    QVERIFY(!outcome.outputTail.contains("line 50\n"));
}

void ProcessRunnerTest::shortProcessLeavesTheBarAlone() {
    TextProgressBar bar;
    bar.setBarText("");
    bar.setBarValue(30);
    RunAndWait({"/bin/true", {}}, 0, &bar, "", 30, 2, 1);
    QCOMPARE(bar.barText(), "Progress Bar");
    QCOMPARE(bar.barValue(), 30.0);
}

void ProcessRunnerTest::counterAndAdvanceOnALongWait_data() {
    QTest::addColumn<QString>("barText");
    QTest::addColumn<QString>("expectedPrefix");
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
    QStringList texts;
    QList<double> values;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (texts.isEmpty() || texts.last() != bar.barText())
            texts << bar.barText();
        if (values.isEmpty() || values.last() != bar.barValue())
            values << bar.barValue();
    });
    watch.start(0);
    // 1 ms polls: a process of a second or so passes the 50th poll and the 200th.
    RunAndWait({"/bin/sleep", {"0.6"}}, 0, &bar, barText, 50, 2, 1);
    watch.stop();
    QVERIFY2(texts.contains(expectedPrefix + "0"), qPrintable(texts.join(" / ")));
    QVERIFY(texts.contains(expectedPrefix + "1"));
    // Job count 2, bar value 50: step 5, the bar goes 50, 55, ...
    QVERIFY2(values.contains(55.0), qPrintable(QString::number(values.size())));
    QCOMPARE(bar.barText(), barText.isEmpty() ? QString("Progress Bar") : barText);
}

void ProcessRunnerTest::returnsAsSoonAsTheProcessEnds() {
    // With a poll of a minute, only the end of the process can end the wait.
    QElapsedTimer timer;
    timer.start();
    const RunOutcome outcome = RunAndWait({"/bin/true", {}}, 0, nullptr, {}, 0, 1, 60000);
    QCOMPARE(outcome.exitCode, 0);
    QVERIFY(timer.elapsed() < 30000);
}

void ProcessRunnerTest::windowStyle_data() {
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("used");
    QTest::newRow("hidden") << 0 << 0;
    QTest::newRow("six") << 6 << 6;
    QTest::newRow("negative") << -1 << 6;
    QTest::newRow("seven") << 7 << 6;
}

void ProcessRunnerTest::windowStyle() {
    QFETCH(int, given);
    QFETCH(int, used);
    QCOMPARE(EffectiveWindowStyle(given), used);
    QCOMPARE(EffectiveWindowStyle(std::nullopt), 6);
}

void ProcessRunnerTest::barAdvance_data() {
    QTest::addColumn<int>("advances");
    QTest::addColumn<int>("barValue");
    QTest::addColumn<int>("jobCount");
    QTest::addColumn<double>("expected");
    QTest::newRow("2 jobs, first advance") << 0 << 50 << 2 << 50.0;
    QTest::newRow("2 jobs, second") << 1 << 50 << 2 << 55.0;
    QTest::newRow("2 jobs, at the cap") << 9 << 50 << 2 << 95.0;
    QTest::newRow("2 jobs, past the cap") << 20 << 50 << 2 << 95.0;
    QTest::newRow("4 jobs, step 2 (2.5 to even)") << 1 << 25 << 4 << 27.0;
    QTest::newRow("1 job, cap 190") << 100 << 100 << 1 << 190.0;
    QTest::newRow("3 jobs, step 3") << 2 << 33 << 3 << 39.0;
    QTest::newRow("28 jobs, 0.357 share rounds to 0") << 5 << 10 << 28 << 10.0;
}

void ProcessRunnerTest::barAdvance() {
    QFETCH(int, advances);
    QFETCH(int, barValue);
    QFETCH(int, jobCount);
    QFETCH(double, expected);
    QCOMPARE(AdvancedBarValue(advances, barValue, jobCount), expected);
}

QUILLMERE_TEST_MAIN(ProcessRunnerTest)
#include "tst_processrunner.moc"
