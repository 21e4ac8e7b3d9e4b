/*
 * Tests PushButton1_Click, which shows an open-files dialog and adds the paths it returns to the
 * job list as rows. Most cases use ScriptedDialogs: an answer is queued in openFilesAnswers before
 * the click, and the test then reads back the dialogs shown, the message boxes, the error reports
 * and the rows. The last case uses the real QtDialogs instead, with FileDialogDriver typing,
 * picking and pressing Open in the QFileDialog once it appears. init builds a fresh
 * ScriptedDialogs and ListFixture for every test function and cleanup destroys the fixture, so no
 * answers or rows carry over.
 */
#include "FileDialogDriver.h"
#include "Fixtures.h"
#include "ListFixture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "core/LocationLabels.h"
#include "joblist/AddFiles.h"
#include "joblist/JobListModel.h"
#include "platform/Failure.h"
#include "platform/QtDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>

#include <optional>

using namespace Qt::StringLiterals;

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
    void realDialogAddsExactlyThePickedFiles_data();
    void realDialogAddsExactlyThePickedFiles();

private:
    ScriptedDialogs dialogs;
    // Held in an optional so that init can build a new fixture and cleanup can destroy it; jobs
    // points into it and is valid only between those two calls.
    std::optional<ListFixture> jobList;
    JobListModel* jobs = nullptr;
};

void AddFilesTest::init() {
    dialogs = ScriptedDialogs();
    jobs = &jobList.emplace().jobs();
}

void AddFilesTest::cleanup() {
    jobList.reset();
}

void AddFilesTest::dialogSetUp() {
    // No answer is queued for either click: this test only checks what each dialog was set up
    // with, not what it returned.
    PushButton1_Click(*jobs, dialogs);
    PushButton1_Click(*jobs, dialogs);
    // Set up afresh each time, with the same title and filter.
    const QList<ScriptedDialogs::Shown> shown = dialogs.ofKind(ScriptedDialogs::Kind::OpenFiles);
    QCOMPARE(shown.size(), 2);
    for (const ScriptedDialogs::Shown& dialog : shown) {
        QCOMPARE(dialog.title, u"Add File(s) - Hold Ctrl or Shift to select multiple files"_s);
        QCOMPARE(dialog.details, u"FLV Files (*.flv)"_s);
    }
}

void AddFilesTest::cancelAddsNothing() {
    // The null string is the dialog's cancel answer: no rows are added, and the dialog is still
    // shown once.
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
    // A single path is added exactly as returned, with its doubled separator kept.
    QTest::newRow("one file, unchanged")
        << u"/home/u//clips/a b.flv"_s << QStringList{u"/home/u//clips/a b.flv"_s};
    // A single path is not checked for existence or extension case: it is added as typed.
    QTest::newRow("typed name that does not exist")
        << u"/nowhere/typed name.MP4"_s << QStringList{u"/nowhere/typed name.MP4"_s};
    // The first part is the folder and the rest are names, joined with one separator in the
    // dialog's order, e.g. "/home/u/clips" and "b.flv" give "/home/u/clips/b.flv".
    QTest::newRow("three files of one folder, in the dialog's order")
        << several({u"/home/u/clips"_s, u"b.flv"_s, u"a.flv"_s, u"c.FLV"_s})
        << QStringList{u"/home/u/clips/b.flv"_s, u"/home/u/clips/a.flv"_s,
                       u"/home/u/clips/c.FLV"_s};
    // A folder that already ends in a separator gets no second one: "/" and "x.flv" give "/x.flv",
    // not "//x.flv".
    QTest::newRow("files in the root folder")
        << several({u"/"_s, u"x.flv"_s, u"y.flv"_s}) << QStringList{u"/x.flv"_s, u"/y.flv"_s};
    QTest::newRow("folder ending in a separator")
        << several({u"/media/disk/"_s, u"x.flv"_s, u"y.flv"_s})
        << QStringList{u"/media/disk/x.flv"_s, u"/media/disk/y.flv"_s};
}

void AddFilesTest::pickedFiles() {
    QFETCH(QString, result);
    QFETCH(QStringList, rows);
    dialogs.openFilesAnswers.enqueue(result);
    PushButton1_Click(*jobs, dialogs);
    QStringList added;
    // Job positions are 1-based, so JobPath(1) is the first row and JobCount() the last.
    for (int position = 1; position <= jobs->JobCount(); ++position)
        added.append(jobs->JobPath(position));
    QCOMPARE(added, rows);
    QCOMPARE(dialogs.shown.size(), 1);
}

void AddFilesTest::pickingAgainAddsAgain() {
    // A row for the same path already exists: picking it again appends a second row rather than
    // skipping a duplicate.
    jobs->AddJob(u"/v/a.flv"_s);
    dialogs.openFilesAnswers.enqueue(QString(u"/v/a.flv"_s));
    PushButton1_Click(*jobs, dialogs);
    QCOMPARE(jobs->JobCount(), 2);
    QCOMPARE(jobs->JobPath(2), u"/v/a.flv"_s);
}

void AddFilesTest::tooManyFiles() {
    // This failure ends in a message box only: no error report and no rows.
    dialogs.openFilesAnswers.enqueue(FailureNumber::BufferTooSmall);
    PushButton1_Click(*jobs, dialogs);
    QCOMPARE(dialogs.messages(),
             QStringList{"You've selected too many files to add.\r\rPlease try adding via the "
                         u"\"Add All\" button."_s});
    QVERIFY(dialogs.errorReports().isEmpty());
    QCOMPARE(jobs->JobCount(), 0);
}

void AddFilesTest::otherDialogFailureIsReported() {
    // Any other failure of the dialog is reported as an error, not shown as a message.
    dialogs.openFilesAnswers.enqueue(FailureNumber::InvalidCall);
    PushButton1_Click(*jobs, dialogs);
    const QStringList reports = dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    // The report starts with the failure's own text, then the location label with the line, then a
    // blank line.
    QVERIFY2(reports.first().startsWith(u"Scripted file dialog failure\r\n"_s +
                                        LocationLabel::AddFiles + u"at line 112\r\r"_s),
             qPrintable(reports.first()));
    QVERIFY(dialogs.messages().isEmpty());
    QCOMPARE(jobs->JobCount(), 0);
}

void AddFilesTest::realDialogAddsExactlyThePickedFiles_data() {
    // %1 stands for the test's folder; the dialog shows %1/shown.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("typed path in another folder")
        << u"%1/other/b.flv"_s << QStringList() << QStringList{u"%1/other/b.flv"_s};
    // A relative name is resolved against the folder the dialog shows, while an absolute path is
    // kept as typed.
    QTest::newRow("typed names from the shown folder and another")
        << uR"("a.flv" "%1/other/b.flv")"_s << QStringList()
        << QStringList{u"%1/shown/a.flv"_s, u"%1/other/b.flv"_s};
    QTest::newRow("typed names from the shown folder and its subfolder")
        << uR"("a.flv" "sub/c.flv")"_s << QStringList()
        << QStringList{u"%1/shown/a.flv"_s, u"%1/shown/sub/c.flv"_s};
    QTest::newRow("typed paths from two folders, neither the shown one")
        << uR"("%1/shown/sub/c.flv" "%1/other/b.flv")"_s << QStringList()
        << QStringList{u"%1/shown/sub/c.flv"_s, u"%1/other/b.flv"_s};
    // Names that do not exist are still added, resolved in the same way as existing ones.
    QTest::newRow("typed names that do not exist, in two folders")
        << uR"("new.flv" "%1/other/later.MP4")"_s << QStringList()
        << QStringList{u"%1/shown/new.flv"_s, u"%1/other/later.MP4"_s};
    // A folder among the typed names is dropped and only the file becomes a row.
    QTest::newRow("typed folder with a file")
        << uR"("sub" "a.flv")"_s << QStringList() << QStringList{u"%1/shown/a.flv"_s};
    QTest::newRow("picked folder between two files")
        << QString() << QStringList{u"a.flv"_s, u"sub"_s, u"clip.FLV"_s}
        << QStringList{u"%1/shown/a.flv"_s, u"%1/shown/clip.FLV"_s};
    // "folder.flv" is a folder, so its video-like name does not make it a row.
    QTest::newRow("picked folder named like a video, with a file")
        << QString() << QStringList{u"folder.flv"_s, u"a.flv"_s}
        << QStringList{u"%1/shown/a.flv"_s};
}

void AddFilesTest::realDialogAddsExactlyThePickedFiles() {
    QFETCH(QString, typed);
    QFETCH(QStringList, picked);
    QFETCH(QStringList, rows);
    QTemporaryDir work;
    for (const QString& file :
         {u"shown/a.flv"_s, u"shown/clip.FLV"_s, u"shown/sub/c.flv"_s, u"other/b.flv"_s})
        QVERIFY(Fixtures::WriteFile(work.filePath(file)));
    // Created as a folder, not a file, for the last data row.
    QVERIFY(QDir().mkpath(work.filePath(u"shown/folder.flv"_s)));

    QtDialogs realDialogs;
    FileDialogDriver::SeenDialog seen;
    bool pressed = false;
    // The callback is registered before the click and runs once the real dialog opens on the
    // "shown" folder; the click returns only after the dialog closes.
    FileDialogDriver::ActWhenShown(work.filePath(u"shown"_s), &seen, [&](QFileDialog* dialog) {
        if (!typed.isEmpty())
            FileDialogDriver::Type(dialog, QString(typed).replace(u"%1"_s, work.path()));
        FileDialogDriver::Pick(dialog, picked);
        // Checked only after the click returns, since a failed press would leave the rows
        // unchecked.
        pressed = FileDialogDriver::PressOpen(dialog);
    });
    PushButton1_Click(*jobs, realDialogs);

    QVERIFY(pressed);
    QStringList added;
    for (int position = 1; position <= jobs->JobCount(); ++position)
        added.append(jobs->JobPath(position));
    // The expected rows use the same %1 placeholder, replaced here by the temporary folder's path.
    for (QString& row : rows)
        row.replace(u"%1"_s, work.path());
    QCOMPARE(added, rows);
}

QUILLMERE_TEST_MAIN(AddFilesTest)
#include "tst_addfiles.moc"
