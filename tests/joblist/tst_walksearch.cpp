#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "WalkFixtures.h"
#include "joblist/FolderSearch.h"
#include "joblist/FolderWalk.h"
#include "joblist/WalkSearch.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace WalkFixtures;

class WalkSearchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sameNamesAsTheFolderSearch_data();
    void sameNamesAsTheFolderSearch();
    void foldersTheWalkListedAreNotReadAgain();

private:
    QTemporaryDir root_;
};

void WalkSearchTest::initTestCase() {
    const QString root = root_.path();
    QVERIFY(MakeTree(root, {"clip 1.flv", "Clip 2.FLV", "clip 10.flv", ".hidden.flv", "~draft.flv",
                            "notes.txt", "README", "clip.flv.part", "sub/a.flv", "sub/deeper/b.flv",
                            "sub/deeper/c.mp3", "x.flv/inside.flv", ".cache/d.flv", "empty/"}));
    QVERIFY(MakeLink(root + "/clip 1.flv", root + "/link.flv"));
    QVERIFY(MakeLink(root + "/sub", root + "/folderlink.flv"));
    QVERIFY(MakeLink(root + "/gone.flv", root + "/dangling.flv"));
    QVERIFY(MakeLink("/dev/null", root + "/sub/null.flv"));
    QVERIFY(::mkfifo(QFile::encodeName(root + "/sub/pipe.flv").constData(), 0644) == 0);
    const QByteArray undecodable = QFile::encodeName(root) + "/bad\xff.flv";
    const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
}

void WalkSearchTest::cleanupTestCase() {
    // QDir cannot name this file, so it would stay behind.
    ::unlink((QFile::encodeName(root_.path()) + "/bad\xff.flv").constData());
}

void WalkSearchTest::sameNamesAsTheFolderSearch_data() {
    QTest::addColumn<QString>("pattern");
    QTest::newRow("extension") << "*.flv";
    QTest::newRow("extension in capitals") << "*.FLV";
    QTest::newRow("every file") << "*.*";
    QTest::newRow("question mark") << "clip ?.flv";
    QTest::newRow("nothing matches") << "*.avi";
}

void WalkSearchTest::sameNamesAsTheFolderSearch() {
    QFETCH(QString, pattern);
    ScriptedDialogs dialogs;
    WalkSearch search(pattern);
    QStringList folders{root_.path() + QLatin1Char('/')};
    GetSubDirectories2016(folders, true, dialogs, &search.handler());
    QVERIFY(dialogs.shown.isEmpty());
    // Every real folder once: "sub" is reached first through the link that names it.
    QCOMPARE(folders.size(), 6);

    int names = 0;
    for (const QString& entry : folders) {
        const QString folder = entry.chopped(1);
        const QStringList taken = search.take(folder);
        QCOMPARE(taken, ListMatchingFiles(folder, pattern));
        names += static_cast<int>(taken.size());
    }
    // Six in the chosen folder (a link to a file counts, the name that does not decode does
    // not) and one in each folder below; links to a device, pipes and folders never count.
    if (pattern == QLatin1String("*.flv"))
        QCOMPARE(names, 10);
}

void WalkSearchTest::foldersTheWalkListedAreNotReadAgain() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"a.flv", "sub/b.flv"}));
    ScriptedDialogs dialogs;
    WalkSearch search(QStringLiteral("*.flv"));
    // Without recursion the walk lists only the chosen folder, not the one below it.
    QStringList folders{root.path() + QLatin1Char('/')};
    GetSubDirectories2016(folders, false, dialogs, &search.handler());
    QCOMPARE(folders, QStringList({root.path() + "/", root.path() + "/sub/"}));

    QVERIFY(MakeTree(root.path(), {"late.flv", "sub/late.flv"}));
    // What the walk read stands for the chosen folder; the other folder is searched now.
    QCOMPARE(search.take(root.path()), QStringList({"a.flv"}));
    QCOMPARE(search.take(root.path() + "/sub"), QStringList({"b.flv", "late.flv"}));
}

QUILLMERE_TEST_MAIN(WalkSearchTest)
#include "tst_walksearch.moc"
