#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "core/LocationLabels.h"
#include "joblist/AddFiles.h"
#include "joblist/JobListModel.h"
#include "platform/Failure.h"

#include <QAbstractItemModelTester>

class AddFilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogSetUp();
    void cancelAddsNothing();
    void pickedFiles_data();
    void pickedFiles();
    void pickingAgainAddsAgain();
    void tooManyFiles();
    void otherDialogFailureIsReported();

private:
    ScriptedDialogs dialogs;
    JobListModel* jobs = nullptr;
    QAbstractItemModelTester* tester = nullptr;
};

void AddFilesTest::init() {
    dialogs = ScriptedDialogs();
    jobs = new JobListModel;
    tester =
        new QAbstractItemModelTester(jobs, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void AddFilesTest::cleanup() {
    delete tester;
    delete jobs;
}

void AddFilesTest::dialogSetUp() {
    PushButton1_Click(*jobs, dialogs);
    PushButton1_Click(*jobs, dialogs);
    // Set up afresh each time, with the same title and filter.
    const QList<ScriptedDialogs::Shown> shown = dialogs.ofKind(ScriptedDialogs::Kind::OpenFiles);
    QCOMPARE(shown.size(), 2);
    for (const ScriptedDialogs::Shown& dialog : shown) {
        QCOMPARE(dialog.title, "Add File(s) - Hold Ctrl or Shift to select multiple files");
        QCOMPARE(dialog.details, "FLV Files (*.flv)");
    }
}

void AddFilesTest::cancelAddsNothing() {
    dialogs.openFilesAnswers.enqueue(QString());
    PushButton1_Click(*jobs, dialogs);
    QCOMPARE(jobs->JobCount(), 0);
    QCOMPARE(dialogs.shown.size(), 1);
}

void AddFilesTest::pickedFiles_data() {
    // The dialog's result for several files: the folder and the names, NUL-separated.
    const auto several = [](const QStringList& parts) { return parts.join(QChar(u'\0')); };
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("one file, unchanged")
        << "/home/u//clips/a b.flv" << QStringList{"/home/u//clips/a b.flv"};
    QTest::newRow("typed name that does not exist")
        << "/nowhere/typed name.MP4" << QStringList{"/nowhere/typed name.MP4"};
    QTest::newRow("three files of one folder, in the dialog's order")
        << several({"/home/u/clips", "b.flv", "a.flv", "c.FLV"})
        << QStringList{"/home/u/clips/b.flv", "/home/u/clips/a.flv", "/home/u/clips/c.FLV"};
    QTest::newRow("files in the root folder")
        << several({"/", "x.flv", "y.flv"}) << QStringList{"/x.flv", "/y.flv"};
    QTest::newRow("folder ending in a separator")
        << several({"/media/disk/", "x.flv", "y.flv"})
        << QStringList{"/media/disk/x.flv", "/media/disk/y.flv"};
}

void AddFilesTest::pickedFiles() {
    QFETCH(QString, result);
    QFETCH(QStringList, rows);
    dialogs.openFilesAnswers.enqueue(result);
    PushButton1_Click(*jobs, dialogs);
    QStringList added;
    for (int position = 1; position <= jobs->JobCount(); ++position)
        added.append(jobs->JobPath(position));
    QCOMPARE(added, rows);
    QCOMPARE(dialogs.shown.size(), 1);
}

void AddFilesTest::pickingAgainAddsAgain() {
    jobs->AddJob("/v/a.flv");
    dialogs.openFilesAnswers.enqueue(QString("/v/a.flv"));
    PushButton1_Click(*jobs, dialogs);
    QCOMPARE(jobs->JobCount(), 2);
    QCOMPARE(jobs->JobPath(2), "/v/a.flv");
}

void AddFilesTest::tooManyFiles() {
    dialogs.openFilesAnswers.enqueue(FailureNumber::BufferTooSmall);
    PushButton1_Click(*jobs, dialogs);
    QCOMPARE(dialogs.messages(),
             QStringList{"You've selected too many files to add.\r\rPlease try adding via the "
                         "\"Add All\" button."});
    QVERIFY(dialogs.errorReports().isEmpty());
    QCOMPARE(jobs->JobCount(), 0);
}

void AddFilesTest::otherDialogFailureIsReported() {
    dialogs.openFilesAnswers.enqueue(FailureNumber::InvalidCall);
    PushButton1_Click(*jobs, dialogs);
    const QStringList reports = dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().startsWith("Scripted file dialog failure\r\n" +
                                        LocationLabel::AddFiles + "at line 112\r\r"),
             qPrintable(reports.first()));
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(jobs->JobCount(), 0);
}

QUILLMERE_TEST_MAIN(AddFilesTest)
#include "tst_addfiles.moc"
