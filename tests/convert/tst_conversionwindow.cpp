/*
 * Drives the main window's convert button through real runs and checks what happens when the user
 * clicks again, adds rows or removes rows while a run is under way. Each test gets a fresh work
 * folder, scripted dialogs, window and list fixture in init, and cleanup destroys them in reverse
 * order, so the fixture goes before the window whose job list it was built on. An action meant for
 * "during the run" is queued on the event loop with a zero-delay timer before the click. The click
 * then returns only after the whole run, so the checks after it see the finished state: recorded
 * messages and error reports, files in the work folder, the pointer and the progress bar.
 */
#include "Fixtures.h"
#include "ListFixture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/TranscoderFile.h"
#include "core/LocationLabels.h"
#include "joblist/JobListModel.h"
#include "widgets/TextProgressBar.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

using namespace Qt::StringLiterals;

// "Start Converting" on the real main window: the run against what the user can do while
// it is under way.
class ConversionWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Makes the one FLV clip once for the whole case; every row in every test is a copy of it.
    void initTestCase();
    void init();
    void cleanup();
    void secondClickAndAddedRowsDuringARun();
    void rowsRemovedDuringARunAreReported_data();
    void rowsRemovedDuringARunAreReported();

private:
    QString source(const QString& name);
    // Runs the action at the run's first yield, while row 1 is on its way.
    void duringTheRun(std::function<void()> action);

    // Lives for the whole case and holds the clip, while work is remade for each test so no output
    // carries over.
    QTemporaryDir media;
    QString clip;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<Form1> form;
    // Optional so that it can be built in init from the window's job list and reset before the
    // window is destroyed.
    std::optional<ListFixture> jobList;
};

void ConversionWindowTest::initTestCase() {
    QVERIFY(media.isValid());
    clip = media.filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(clip));
}

void ConversionWindowTest::init() {
    work = std::make_unique<QTemporaryDir>();
    dialogs = std::make_unique<ScriptedDialogs>();
    // The transcoder is given as the function that yields the embedded bytes, not as the bytes
    // themselves.
    form = std::make_unique<Form1>(*dialogs, EmbeddedTranscoderBytes);
    jobList.emplace(form->jobs);
    // With Option2 the results go beside their sources, so a.mp3 and b.mp3 land in the work folder
    // next to a.flv and b.flv.
    form->Option2->setChecked(true);
    form->show();
    // Clicks are sent only once the window is actually shown.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

void ConversionWindowTest::cleanup() {
    jobList.reset();
    form.reset();
    dialogs.reset();
    work.reset();
}

QString ConversionWindowTest::source(const QString& name) {
    const QString path = work->filePath(name);
    // An empty string stands for a failed copy.
    return QFile::copy(clip, path) ? path : QString();
}

void ConversionWindowTest::duringTheRun(std::function<void()> action) {
    // A zero-delay single shot runs only when control returns to the event loop, which the click's
    // run does at its first yield; with the form as context the call is dropped if the window is
    // gone first.
    QTimer::singleShot(0, form.get(), std::move(action));
}

void ConversionWindowTest::secondClickAndAddedRowsDuringARun() {
    form->jobs->AddJobs({source(u"a.flv"_s), source(u"b.flv"_s)});
    const QString added = source(u"c.flv"_s);
    bool wasBusy = false;
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Captured by reference: the lambda runs inside the click below, while these locals are still
    // alive.
    duringTheRun([&] {
        wasBusy = form->pointer().isBusy();
        shape = form->cursor().shape();
        // This second click must not start another run, so exactly one "Done." is expected
        // afterwards.
        QTest::mouseClick(form->PushButton2, Qt::LeftButton);
        // A row added mid-run is left for the next run: no c.mp3 may exist when this run ends.
        form->jobs->AddJob(added);
    });

    QTest::mouseClick(form->PushButton2, Qt::LeftButton);

    QVERIFY(wasBusy);
    QCOMPARE(shape, Qt::WaitCursor);
    QCOMPARE(dialogs->messages(), QStringList{u"Done."_s});
    QVERIFY(dialogs->errorReports().isEmpty());
    QCOMPARE(Fixtures::AudioCodec(work->filePath(u"a.mp3"_s)), u"mp3"_s);
    QCOMPARE(Fixtures::AudioCodec(work->filePath(u"b.mp3"_s)), u"mp3"_s);
    QVERIFY(!QFileInfo::exists(work->filePath(u"c.mp3"_s)));
    // After the run the pointer and the bar are back at their idle state.
    QCOMPARE(form->pointer().value(), WindowPointer::Default);
    QCOMPARE(form->ProgressBar1->barText(), u"Progress Bar"_s);
    QCOMPARE(form->ProgressBar1->barValue(), 0.0);

    // Once the run has ended, the same click starts the next one, which takes the new row.
    QTest::mouseClick(form->PushButton2, Qt::LeftButton);
    QCOMPARE(dialogs->messages(), QStringList({u"Done."_s, u"Done."_s}));
    QCOMPARE(Fixtures::AudioCodec(work->filePath(u"c.mp3"_s)), u"mp3"_s);
}

void ConversionWindowTest::rowsRemovedDuringARunAreReported_data() {
    QTest::addColumn<bool>("clearAll");
    // The lines each error report must name, in order: three for the removed last row, and 120,
    // 122, 130, 166 once for each of the three rows when the list is cleared.
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QStringList>("converted");
    // Row 3 is gone when the loop reaches it.
    QTest::newRow("last row removed")
        << false << QList<int>{122, 130, 166} << QStringList{u"a.mp3"_s, u"b.mp3"_s};
    // Every row is gone, and with them the count that the bar's value is divided by.
    QTest::newRow("list cleared") << true << QList<int>{120, 122, 130, 166, 120, 122,
                                                        130, 166, 120, 122, 130, 166}
                                  << QStringList{};
}

void ConversionWindowTest::rowsRemovedDuringARunAreReported() {
    QFETCH(bool, clearAll);
    QFETCH(QList<int>, lines);
    QFETCH(QStringList, converted);
    form->jobs->AddJobs({source(u"a.flv"_s), source(u"b.flv"_s), source(u"c.flv"_s)});
    duringTheRun([&] {
        // Rows count from 1 here: RemoveJob(3) takes c.flv, the last of the three, which is why
        // only a.mp3 and b.mp3 are expected.
        if (clearAll)
            form->jobs->ClearJobs();
        else
            form->jobs->RemoveJob(3);
    });

    QTest::mouseClick(form->PushButton2, Qt::LeftButton);

    // Every step that reads a missing row is reported with its line, no transcoder is
    // started for the row, and the run ends as usual.
    const QStringList reports = dialogs->errorReports();
    // Reports and expected lines must match one for one, so an extra or a missing report fails
    // here before any text is checked.
    QCOMPARE(reports.size(), lines.size());
    for (int k = 0; k < lines.size(); ++k) {
        QVERIFY2(reports[k].contains(u"\r\n"_s + LocationLabel::StartConverting + u"at line "_s +
                                     QString::number(lines[k]) + u"\r\r"_s),
                 qPrintable(reports[k]));
    }
    QCOMPARE(dialogs->messages(), QStringList{u"Done."_s});
    // entryList sorts by name, so converted must be listed in name order.
    QCOMPARE(QDir(work->path()).entryList({u"*.mp3"_s}), converted);
    for (const QString& output : converted)
        QCOMPARE(Fixtures::AudioCodec(work->filePath(output)), u"mp3"_s);
    // Nothing the run made may be left in the folder TemporaryFolder() returns.
    QCOMPARE(Fixtures::FolderEntries(TemporaryFolder()), QStringList());
    QCOMPARE(form->pointer().value(), WindowPointer::Default);
    QCOMPARE(form->ProgressBar1->barText(), u"Progress Bar"_s);
}

QUILLMERE_TEST_MAIN(ConversionWindowTest)
#include "tst_conversionwindow.moc"
