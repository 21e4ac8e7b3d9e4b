#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "convert/ConversionRun.h"
#include "convert/EmbeddedTranscoder.h"
#include "core/LocationLabels.h"
#include "joblist/JobListModel.h"
#include "platform/TextProgressBar.h"
#include "platform/WindowPointer.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The controls a run reads and drives, without the window around them.
struct Bench {
    ScriptedDialogs dialogs;
    JobListModel jobs;
    QAbstractItemModelTester tester{&jobs, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QWidget frame;
    QRadioButton* option1 = new QRadioButton(&frame);
    QRadioButton* option2 = new QRadioButton(&frame);
    QLineEdit text1;
    TextProgressBar bar;
    WindowPointer pointer{&frame};
    bool busy = false;

    Bench() {
        option1->setChecked(true);
        bar.setBarText("Progress Bar");
    }
    void useOption2() { option2->setChecked(true); }
    void run() {
        PushButton2_Click(busy, {jobs, *option1, *option2, text1, bar, pointer, dialogs});
    }
};

// What the window showed when a row's value was set on the bar (line 120) and at the end.
struct Snapshot {
    double barValue;
    int pointer;
    QStringList outputsPresent;
};

QByteArray Content(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ConversionRunTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void convertsEveryRowInOrder_data();
    void convertsEveryRowInOrder();
    void failingRowsAreEachReportedAndTheRunGoesOn();
    void olderOutputDoesNotHideAFailure();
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
    QString copyClip(const QString& path, const QString& from = {});

    QTemporaryDir media;
    QString clip;
    QString silent;
    std::unique_ptr<QTemporaryDir> work;
};

void ConversionRunTest::initTestCase() {
    QVERIFY(media.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(media.filePath("cache")));
    clip = media.filePath("clip.flv");
    silent = media.filePath("silent.flv");
    QVERIFY(Fixtures::MakeFlv(clip));
    QVERIFY(Fixtures::MakeFlv(silent, 1.0, false));
}

void ConversionRunTest::init() {
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

void ConversionRunTest::cleanup() {
    work.reset();
    QFile::remove(TranscoderPath());
}

QString ConversionRunTest::copyClip(const QString& path, const QString& from) {
    const QString target = work->filePath(path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(from.isEmpty() ? clip : from, target) ? target : QString();
}

void ConversionRunTest::convertsEveryRowInOrder_data() {
    QTest::addColumn<bool>("option1");
    QTest::newRow("Option1: one output folder") << true;
    QTest::newRow("Option2: beside each source") << false;
}

void ConversionRunTest::convertsEveryRowInOrder() {
    QFETCH(bool, option1);
    Bench bench;
    const QStringList sources{copyClip("one/a.flv"), copyClip("two/talk.part2.flv"),
                              copyClip("one/c.flv")};
    QStringList outputs;
    if (option1) {
        QVERIFY(QDir().mkpath(work->filePath("out")));
        bench.text1.setText(work->filePath("out/"));
        outputs = QStringList{work->filePath("out/a.mp3"), work->filePath("out/talk.part2.mp3"),
                              work->filePath("out/c.mp3")};
    } else {
        bench.useOption2();
        bench.text1.setText(work->filePath("not there"));
        outputs = QStringList{work->filePath("one/a.mp3"), work->filePath("two/talk.part2.mp3"),
                              work->filePath("one/c.mp3")};
    }
    bench.jobs.AddJobs(sources);

    QList<Snapshot> snapshots;
    auto snapshot = [&] {
        QStringList present;
        for (const QString& output : outputs)
            if (QFile::exists(output))
                present << output;
        snapshots.append({bench.bar.barValue(), bench.pointer.value(), present});
    };
    connect(&bench.bar, &QProgressBar::valueChanged, this, snapshot);
    struct {
        double barValue = -1;
        QString barText;
        int pointer = -1;
        bool transcoderPresent = true;
        bool busy = false;
    } atDone;
    bench.dialogs.whileShown = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.text != "Done.")
            return;
        atDone = {bench.bar.barValue(), bench.bar.barText(), bench.pointer.value(),
                  QFileInfo::exists(TranscoderPath()), bench.busy};
    };

    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList{"Done."});
    QVERIFY(bench.dialogs.errorReports().isEmpty());
    for (const QString& output : outputs)
        QCOMPARE(Fixtures::AudioCodec(output), "mp3");
    // One snapshot per row (the row's value, the busy pointer, the earlier rows done), then
    // the bar back at 0 after the last row.
    QCOMPARE(snapshots.size(), 4);
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(snapshots[row].barValue, (row + 1) / 3.0 * 100.0);
        QCOMPARE(snapshots[row].pointer, WindowPointer::Busy);
        QCOMPARE(snapshots[row].outputsPresent, outputs.mid(0, row));
    }
    QCOMPARE(snapshots[3].outputsPresent, outputs);
    QCOMPARE(atDone.barValue, 0.0);
    QCOMPARE(atDone.barText, "Progress Bar");
    QCOMPARE(atDone.pointer, WindowPointer::Default);
    QVERIFY(!atDone.transcoderPresent);
    QVERIFY(atDone.busy);
    QVERIFY(!bench.busy);
    for (const QString& source : sources)
        QCOMPARE(Content(source), Content(clip));
}

void ConversionRunTest::failingRowsAreEachReportedAndTheRunGoesOn() {
    Bench bench;
    const QString out = work->filePath("out");
    QVERIFY(QDir().mkpath(out));
    bench.text1.setText(out);

    const QString text = work->filePath("src/text.flv");
    QVERIFY(Fixtures::WriteFile(text, "this is no video\n"));
    const QString missing = work->filePath("src/missing.flv");
    const QString noAudio = copyClip("src/noaudio.flv", silent);
    const QString folder = work->filePath("src/folder.flv");
    QVERIFY(QDir().mkpath(folder));
    // The output name leads back to the source through a link: converting would overwrite it.
    const QString linked = copyClip("src/linked.flv");
    QVERIFY(QFile::link(linked, out + "/linked.mp3"));
    const QString good = copyClip("src/good.flv");
    const QStringList failing{text, missing, noAudio, folder, linked};
    bench.jobs.AddJobs(failing + QStringList{good});

    bench.run();

    QStringList expected;
    for (const QString& row : failing)
        expected << "Failed to convert " + row + ".";
    expected << "Done.";
    QCOMPARE(bench.dialogs.messages(), expected);
    QVERIFY(bench.dialogs.errorReports().isEmpty());
    const auto shown = bench.dialogs.ofKind(ScriptedDialogs::Kind::Message);
    for (int row = 0; row < failing.size(); ++row)
        QVERIFY2(!shown[row].details.isEmpty(), qPrintable(failing[row]));
    QVERIFY2(shown[1].details.contains("No such file or directory"), qPrintable(shown[1].details));
    QVERIFY2(shown[4].details.contains("source file itself"), qPrintable(shown[4].details));
    QCOMPARE(Content(linked), Content(clip));
    QCOMPARE(Fixtures::AudioCodec(out + "/good.mp3"), "mp3");
    QVERIFY(!QFileInfo::exists(TranscoderPath()));
}

void ConversionRunTest::olderOutputDoesNotHideAFailure() {
    Bench bench;
    const QString out = work->filePath("out");
    const QString older = out + "/broken.mp3";
    QVERIFY(Fixtures::WriteFile(older, "an older result"));
    const QString broken = work->filePath("src/broken.flv");
    QVERIFY(Fixtures::WriteFile(broken, "not a video"));
    bench.text1.setText(out);
    bench.jobs.AddJob(broken);

    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList({"Failed to convert " + broken + ".", "Done."}));
    QVERIFY(QFileInfo::exists(older));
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
    const QString marker = work->filePath("marker");
    const QByteArray script =
        "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\nexec ffmpeg \"$@\"\n";
    const QString planted = kind == "link" ? work->filePath("script") : TranscoderPath();
    QVERIFY(Fixtures::WriteFile(planted, script));
    QCOMPARE(::chmod(QFile::encodeName(planted).constData(), kind == "open" ? 0777 : 0755), 0);
    if (kind == "link")
        QVERIFY(QFile::link(planted, TranscoderPath()));
    if (kind == "other")
        QCOMPARE(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);

    Bench bench;
    const QString source = copyClip("src/clip.flv");
    bench.useOption2();
    bench.jobs.AddJob(source);
    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList{"Done."});
    QCOMPARE(Fixtures::AudioCodec(work->filePath("src/clip.mp3")), "mp3");
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(!QFileInfo::exists(TranscoderPath()) && !QFileInfo(TranscoderPath()).isSymLink());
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
    QVERIFY(QDir().mkpath(work->filePath("out")));
    bench.text1.setText(work->path() + "/" + folderText);
    bench.jobs.AddJob(copyClip("src/clip.flv"));

    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList{"Done."});
    QCOMPARE(QDir(work->filePath("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"clip.mp3"});
    QCOMPARE(Fixtures::AudioCodec(work->filePath("out/clip.mp3")), "mp3");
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
    QTest::newRow("only an extension") << "/v/.flv"
                                       << "/"
                                       << ".mp3";
    QTest::newRow("ending in a dot") << "/v/notes."
                                     << "/"
                                     << "notes.mp3";
    QTest::newRow("other extension") << "/v/movie.mkv"
                                     << "/"
                                     << "movie.mp3";
    QTest::newRow("no dot in the name") << "/v.d/clip"
                                        << "/"
                                        << "clip.mp3";
    QTest::newRow("no folder") << "talk.part2.flv"
                               << "/"
                               << "talk.part2.mp3";
    QTest::newRow("Windows path") << R"(C:\video.x\clip.flv)"
                                  << "\\"
                                  << "clip.mp3";
}

void ConversionRunTest::outputFileName() {
    QFETCH(QString, source);
    QFETCH(QString, separator);
    QFETCH(QString, name);
    QCOMPARE(OutputFileName(source, separator[0]), name);
}

void ConversionRunTest::nameWithoutDotGetsMp3() {
    Bench bench;
    bench.useOption2();
    bench.jobs.AddJob(copyClip("src/clip"));
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{"Done."});
    QVERIFY(bench.dialogs.errorReports().isEmpty());
    QCOMPARE(Fixtures::AudioCodec(work->filePath("src/clip.mp3")), "mp3");
}

void ConversionRunTest::optionChangedDuringARunAppliesToLaterRows() {
    Bench bench;
    QVERIFY(QDir().mkpath(work->filePath("out")));
    bench.text1.setText(work->filePath("out"));
    bench.jobs.AddJobs({copyClip("src/a.flv"), copyClip("src/b.flv")});
    // The second row's value is set before its output folder is decided.
    connect(&bench.bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (value == 100)
            bench.useOption2();
    });
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{"Done."});
    QCOMPARE(Fixtures::AudioCodec(work->filePath("out/a.mp3")), "mp3");
    QCOMPARE(Fixtures::AudioCodec(work->filePath("src/b.mp3")), "mp3");
    QVERIFY(!QFileInfo::exists(work->filePath("out/b.mp3")));
}

void ConversionRunTest::emptyList() {
    Bench bench;
    bench.bar.setBarText("as it was");
    bench.bar.setBarValue(42);
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{"No files added."});
    QCOMPARE(bench.bar.barText(), "as it was");
    QCOMPARE(bench.bar.barValue(), 42.0);
    QCOMPARE(bench.pointer.value(), WindowPointer::Default);
    QVERIFY(!bench.busy);
    QVERIFY(!QFileInfo::exists(TranscoderPath()));
}

void ConversionRunTest::outputFolderCheck_data() {
    QTest::addColumn<bool>("option1");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<bool>("converts");
    QTest::newRow("Option1, missing folder") << true << "missing" << false;
    QTest::newRow("Option1, empty text") << true << "" << false;
    QTest::newRow("Option1, a file, not a folder") << true << "src/clip.flv" << false;
    QTest::newRow("Option2, missing folder") << false << "missing" << true;
    QTest::newRow("Option2, empty text") << false << "" << true;
}

void ConversionRunTest::outputFolderCheck() {
    QFETCH(bool, option1);
    QFETCH(QString, folderText);
    QFETCH(bool, converts);
    Bench bench;
    bench.jobs.AddJob(copyClip("src/clip.flv"));
    bench.text1.setText(folderText.isEmpty() ? QString() : work->filePath(folderText));
    if (!option1)
        bench.useOption2();
    bench.run();
    QCOMPARE(
        bench.dialogs.messages(),
        QStringList{converts ? "Done." : "Folder does not exist. Please select another folder."});
    QCOMPARE(QFileInfo::exists(work->filePath("src/clip.mp3")), converts);
    QCOMPARE(bench.pointer.value(), WindowPointer::Default);
    QCOMPARE(bench.bar.barText(), "Progress Bar");
    QVERIFY(!bench.busy);
}

void ConversionRunTest::busyUntilTheLastMessageIsClosed() {
    Bench bench;
    bench.useOption2();
    bench.jobs.AddJob(copyClip("src/clip.flv"));
    int runsStartedInside = 0;
    bool inside = false;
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
    QCOMPARE(bench.dialogs.messages(), QStringList{"Done."});
    QCOMPARE(runsStartedInside, 0);
    QVERIFY(!bench.busy);
}

void ConversionRunTest::noOptionSelectedFailsEachRow() {
    Bench bench;
    bench.option1->setAutoExclusive(false);
    bench.option1->setChecked(false);
    QVERIFY(!bench.option1->isChecked() && !bench.option2->isChecked());
    QVERIFY(QDir().mkpath(work->filePath("out")));
    bench.text1.setText(work->filePath("out"));
    const QString source = copyClip("src/clip.flv");
    bench.jobs.AddJob(source);
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList({"Failed to convert " + source + ".", "Done."}));
    QCOMPARE(bench.dialogs.shown[0].details, "No output folder is selected.");
    QVERIFY(QDir(work->filePath("out")).isEmpty());
}

void ConversionRunTest::transcoderThatCannotBeWrittenIsReported() {
    // No temporary folder, and a plain file where the cache folder would be made.
    const QByteArray temp = qgetenv("TEMP");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("TEMP", QFile::encodeName(work->filePath("no temp")));
    QVERIFY(Fixtures::WriteFile(work->filePath("cache")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work->filePath("cache")));
    Bench bench;
    bench.useOption2();
    const QString source = copyClip("src/clip.flv");
    bench.jobs.AddJob(source);
    bench.run();
    qputenv("TEMP", temp);
    qputenv("XDG_CACHE_HOME", cache);

    const QStringList reports = bench.dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].contains("\r\n" + LocationLabel::StartConverting + "at line 112\r\r"),
             qPrintable(reports[0]));
    QCOMPARE(bench.dialogs.messages(), QStringList({"Failed to convert " + source + ".", "Done."}));
    QCOMPARE(bench.pointer.value(), WindowPointer::Default);
    QVERIFY(!bench.busy);
}

QUILLMERE_TEST_MAIN(ConversionRunTest)
#include "tst_conversionrun.moc"
