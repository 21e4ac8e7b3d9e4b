#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "WalkFixtures.h"
#include "search/FolderSearch.h"
#include "search/FolderWalk.h"
#include "search/WalkSearch.h"

#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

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
    QVERIFY(MakeTree(root, {u"clip 1.flv"_s, u"Clip 2.FLV"_s, u"clip 10.flv"_s, u".hidden.flv"_s,
                            u"~draft.flv"_s, u"notes.txt"_s, u"README"_s, u"clip.flv.part"_s,
                            u"sub/a.flv"_s, u"sub/deeper/b.flv"_s, u"sub/deeper/c.mp3"_s,
                            u"x.flv/inside.flv"_s, u".cache/d.flv"_s, u"empty/"_s}));
    QVERIFY(MakeLink(root + u"/clip 1.flv"_s, root + u"/link.flv"_s));
    QVERIFY(MakeLink(root + u"/sub"_s, root + u"/folderlink.flv"_s));
    QVERIFY(MakeLink(root + u"/gone.flv"_s, root + u"/dangling.flv"_s));
    QVERIFY(MakeLink(u"/dev/null"_s, root + u"/sub/null.flv"_s));
    QVERIFY(::mkfifo(QFile::encodeName(root + u"/sub/pipe.flv"_s).constData(), 0644) == 0);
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
    QVERIFY(MakeTree(root.path(), {u"a.flv"_s, u"sub/b.flv"_s}));
    ScriptedDialogs dialogs;
    WalkSearch search(u"*.flv"_s);
    // Without recursion the walk lists only the chosen folder, not the one below it.
    QStringList folders{root.path() + QLatin1Char('/')};
    GetSubDirectories2016(folders, false, dialogs, &search.handler());
    QCOMPARE(folders, QStringList({root.path() + u"/"_s, root.path() + u"/sub/"_s}));

    QVERIFY(MakeTree(root.path(), {u"late.flv"_s, u"sub/late.flv"_s}));
    // What the walk read stands for the chosen folder; the other folder is searched now.
    QCOMPARE(search.take(root.path()), QStringList({u"a.flv"_s}));
    QCOMPARE(search.take(root.path() + u"/sub"_s), QStringList({u"b.flv"_s, u"late.flv"_s}));
}

QUILLMERE_TEST_MAIN(WalkSearchTest)
#include "tst_walksearch.moc"
