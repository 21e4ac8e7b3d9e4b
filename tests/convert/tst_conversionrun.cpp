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

using namespace Qt::StringLiterals;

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
        bar.setBarText(u"Progress Bar"_s);
    }
    void useOption2() { option2->setChecked(true); }
    void run() {
        PushButton2_Click(busy, {jobs, *option1, *option2, text1, bar, pointer, dialogs});
    }
};

// What the window showed when a row's value was set on the bar (line 120) and at the end.
struct Snapshot {
    double barValue;
    WindowPointer::Shape pointer;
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
    qputenv("XDG_CACHE_HOME", QFile::encodeName(media.filePath(u"cache"_s)));
    clip = media.filePath(u"clip.flv"_s);
    silent = media.filePath(u"silent.flv"_s);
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
    const QStringList sources{copyClip(u"one/a.flv"_s), copyClip(u"two/talk.part2.flv"_s),
                              copyClip(u"one/c.flv"_s)};
    QStringList outputs;
    if (option1) {
        QVERIFY(QDir().mkpath(work->filePath(u"out"_s)));
        bench.text1.setText(work->filePath(u"out/"_s));
        outputs =
            QStringList{work->filePath(u"out/a.mp3"_s), work->filePath(u"out/talk.part2.mp3"_s),
                        work->filePath(u"out/c.mp3"_s)};
    } else {
        bench.useOption2();
        bench.text1.setText(work->filePath(u"not there"_s));
        outputs =
            QStringList{work->filePath(u"one/a.mp3"_s), work->filePath(u"two/talk.part2.mp3"_s),
                        work->filePath(u"one/c.mp3"_s)};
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
        WindowPointer::Shape pointer = WindowPointer::Busy; // until the report is seen
        bool transcoderPresent = true;
        bool busy = false;
    } atDone;
    bench.dialogs.whileShown = [&](const ScriptedDialogs::Shown& shown) {
        if (shown.text != u"Done."_s)
            return;
        atDone = {bench.bar.barValue(), bench.bar.barText(), bench.pointer.value(),
                  QFileInfo::exists(TranscoderPath()), bench.busy};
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
        QCOMPARE(snapshots[row].barValue, (row + 1) / 3.0 * 100.0);
        QCOMPARE(snapshots[row].pointer, WindowPointer::Busy);
        QCOMPARE(snapshots[row].outputsPresent, outputs.mid(0, row));
    }
    QCOMPARE(snapshots[3].outputsPresent, outputs);
    QCOMPARE(atDone.barValue, 0.0);
    QCOMPARE(atDone.barText, u"Progress Bar"_s);
    QCOMPARE(atDone.pointer, WindowPointer::Default);
    QVERIFY(!atDone.transcoderPresent);
    QVERIFY(atDone.busy);
    QVERIFY(!bench.busy);
    for (const QString& source : sources)
        QCOMPARE(Content(source), Content(clip));
}

void ConversionRunTest::failingRowsAreEachReportedAndTheRunGoesOn() {
    Bench bench;
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    bench.text1.setText(out);

    const QString text = work->filePath(u"src/text.flv"_s);
    QVERIFY(Fixtures::WriteFile(text, "this is no video\n"));
    const QString missing = work->filePath(u"src/missing.flv"_s);
    const QString noAudio = copyClip(u"src/noaudio.flv"_s, silent);
    const QString folder = work->filePath(u"src/folder.flv"_s);
    QVERIFY(QDir().mkpath(folder));
    // The output name leads back to the source through a link: converting would overwrite it.
    const QString linked = copyClip(u"src/linked.flv"_s);
    QVERIFY(QFile::link(linked, out + u"/linked.mp3"_s));
    const QString good = copyClip(u"src/good.flv"_s);
    const QStringList failing{text, missing, noAudio, folder, linked};
    bench.jobs.AddJobs(failing + QStringList{good});

    bench.run();

    QStringList expected;
    for (const QString& row : failing)
        expected << u"Failed to convert "_s + row + u"."_s;
    expected << u"Done."_s;
    QCOMPARE(bench.dialogs.messages(), expected);
    QVERIFY(bench.dialogs.errorReports().isEmpty());
    const auto shown = bench.dialogs.ofKind(ScriptedDialogs::Kind::Message);
    for (int row = 0; row < failing.size(); ++row)
        QVERIFY2(!shown[row].details.isEmpty(), qPrintable(failing[row]));
    QVERIFY2(shown[1].details.contains(u"No such file or directory"_s),
             qPrintable(shown[1].details));
    QVERIFY2(shown[4].details.contains(u"source file itself"_s), qPrintable(shown[4].details));
    QCOMPARE(Content(linked), Content(clip));
    QCOMPARE(Fixtures::AudioCodec(out + u"/good.mp3"_s), u"mp3"_s);
    QVERIFY(!QFileInfo::exists(TranscoderPath()));
}

void ConversionRunTest::olderOutputDoesNotHideAFailure() {
    Bench bench;
    const QString out = work->filePath(u"out"_s);
    const QString older = out + u"/broken.mp3"_s;
    QVERIFY(Fixtures::WriteFile(older, "an older result"));
    const QString broken = work->filePath(u"src/broken.flv"_s);
    QVERIFY(Fixtures::WriteFile(broken, "not a video"));
    bench.text1.setText(out);
    bench.jobs.AddJob(broken);

    bench.run();

    QCOMPARE(bench.dialogs.messages(),
             QStringList({u"Failed to convert "_s + broken + u"."_s, u"Done."_s}));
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
    const QString marker = work->filePath(u"marker"_s);
    const QByteArray script =
        "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\nexec ffmpeg \"$@\"\n";
    const QString planted = kind == u"link"_s ? work->filePath(u"script"_s) : TranscoderPath();
    QVERIFY(Fixtures::WriteFile(planted, script));
    QCOMPARE(::chmod(QFile::encodeName(planted).constData(), kind == u"open"_s ? 0777 : 0755), 0);
    if (kind == u"link"_s)
        QVERIFY(QFile::link(planted, TranscoderPath()));
    if (kind == u"other"_s)
        QCOMPARE(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);

    Bench bench;
    const QString source = copyClip(u"src/clip.flv"_s);
    bench.useOption2();
    bench.jobs.AddJob(source);
    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
    QCOMPARE(Fixtures::AudioCodec(work->filePath(u"src/clip.mp3"_s)), u"mp3"_s);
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
    QVERIFY(QDir().mkpath(work->filePath(u"out"_s)));
    bench.text1.setText(work->path() + u"/"_s + folderText);
    bench.jobs.AddJob(copyClip(u"src/clip.flv"_s));

    bench.run();

    QCOMPARE(bench.dialogs.messages(), QStringList{u"Done."_s});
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
    bench.bar.setBarText(u"as it was"_s);
    bench.bar.setBarValue(42);
    bench.run();
    QCOMPARE(bench.dialogs.messages(), QStringList{u"No files added."_s});
    QCOMPARE(bench.bar.barText(), u"as it was"_s);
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
    bench.jobs.AddJob(copyClip(u"src/clip.flv"_s));
    bench.text1.setText(folderText.isEmpty() ? QString() : work->filePath(folderText));
    if (!option1)
        bench.useOption2();
    bench.run();
    QCOMPARE(bench.dialogs.messages(),
             QStringList{converts ? u"Done."_s
                                  : u"Folder does not exist. Please select another folder."_s});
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
    QCOMPARE(runsStartedInside, 0);
    QVERIFY(!bench.busy);
}

void ConversionRunTest::noOptionSelectedFailsEachRow() {
    Bench bench;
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
    QCOMPARE(bench.dialogs.shown[0].details, u"No output folder is selected."_s);
    QVERIFY(QDir(work->filePath(u"out"_s)).isEmpty());
}

void ConversionRunTest::transcoderThatCannotBeWrittenIsReported() {
    // No temporary folder, and a plain file where the cache folder would be made.
    const QByteArray temp = qgetenv("TEMP");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("TEMP", QFile::encodeName(work->filePath(u"no temp"_s)));
    QVERIFY(Fixtures::WriteFile(work->filePath(u"cache"_s)));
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
    QVERIFY2(reports[0].contains(u"\r\n"_s + LocationLabel::StartConverting + u"at line 112\r\r"_s),
             qPrintable(reports[0]));
    QCOMPARE(bench.dialogs.messages(),
             QStringList({u"Failed to convert "_s + source + u"."_s, u"Done."_s}));
    QCOMPARE(bench.pointer.value(), WindowPointer::Default);
    QVERIFY(!bench.busy);
}

QUILLMERE_TEST_MAIN(ConversionRunTest)
#include "tst_conversionrun.moc"
