#include "ListFixture.h"
#include "LogCapture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "WalkFixtures.h"
#include "joblist/DropFiles.h"
#include "joblist/JobListModel.h"
#include "search/FolderWalk.h"

#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

using namespace WalkFixtures;

// Failures that the list's actions catch and do not show still leave a warning in the
// "quillmere.joblist" log category, naming the path and the system's reason.
class LoggedListFailuresTest : public QObject {
    Q_OBJECT
private slots:
    void dropOfAPathWithoutAttributes();
    void dropOfANameThatIsNotUtf8();
    void walkListingThatFails();
};

void LoggedListFailuresTest::dropOfAPathWithoutAttributes() {
    QTemporaryDir root;
    const QString missing = root.filePath(u"not there.wav"_s);
    ListFixture jobList;
    JobListModel& jobs = jobList.jobs();
    ScriptedDialogs dialogs;
    LogCapture log;
    ListView1_OLEDragDrop(jobs, dialogs, {missing});

    // Taken as a file, as before, and nothing shown.
    QCOMPARE(jobs.JobCount(), 1);
    QCOMPARE(jobs.JobPath(1), missing);
    QVERIFY(dialogs.shown.isEmpty());
    const QStringList warnings = log.warnings(u"quillmere.joblist"_s);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(missing) && warnings.first().contains(u"File not found"_s),
             qPrintable(warnings.first()));
}

void LoggedListFailuresTest::dropOfANameThatIsNotUtf8() {
    // The drag data as a file manager writes it: each path's bytes, percent-encoded.
    QMimeData data;
    data.setData(u"text/uri-list"_s, "file:///v/a%FFb.flv\r\nfile:///v/plain.flv\r\n");
    LogCapture log;
    QCOMPARE(DroppedFilePaths(&data), QStringList{u"/v/plain.flv"_s});
    const QStringList warnings = log.warnings(u"quillmere.joblist"_s);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(u"file:///v/a%FFb.flv"_s) &&
                 warnings.first().contains(u"not UTF-8"_s),
             qPrintable(warnings.first()));
}

void LoggedListFailuresTest::walkListingThatFails() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"first/"_s, u"second/sub/"_s}));
    EventLoopProbe probe;
    // Removed right after the walk looked it up: its listing fails with path not found.
    probe.onTurn = [&](int turn) {
        if (turn == 1)
            QDir(root.filePath(u"first"_s)).removeRecursively();
    };
    QStringList folders{root.filePath(u"first/"_s), root.filePath(u"second/"_s)};
    ScriptedDialogs dialogs;
    LogCapture log;
    probe.start();
    GetSubDirectories2016(folders, true, dialogs);
    probe.stop();

    QCOMPARE(folders, QStringList({root.filePath(u"second/"_s), root.filePath(u"second/sub/"_s)}));
    const QStringList warnings = log.warnings(u"quillmere.joblist"_s);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(root.filePath(u"first/"_s)) &&
                 warnings.first().contains(u"(left out)"_s),
             qPrintable(warnings.first()));
}

QUILLMERE_TEST_MAIN(LoggedListFailuresTest)
#include "tst_loggedlistfailures.moc"
