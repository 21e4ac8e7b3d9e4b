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
    // Its listing fails with path not found.
    FirstFolderRemovedAtFirstTurn tree;
    QVERIFY(tree.make());
    ScriptedDialogs dialogs;
    LogCapture log;
    QCOMPARE(tree.walk(dialogs), tree.withoutFirst());
    const QStringList warnings = log.warnings(u"quillmere.joblist"_s);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(tree.first()) && warnings.first().contains(u"(left out)"_s),
             qPrintable(warnings.first()));
}

QUILLMERE_TEST_MAIN(LoggedListFailuresTest)
#include "tst_loggedlistfailures.moc"
