/*
 * Tests GetSubDirectories2016, which extends a list of folder paths with the folders found below
 * them, and HasBadNameCharacter. Each test builds a tree under a QTemporaryDir with the
 * WalkFixtures helpers. It then runs the walk, either through walk() or directly, and compares the
 * list that results. Most tests also check that the ScriptedDialogs instance showed nothing.
 * init() replaces that instance before every test function, so dialogs and reports never carry
 * over from one test to the next.
 */
#include "LogCapture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "WalkFixtures.h"
#include "core/LocationLabels.h"
#include "search/FolderWalk.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using namespace WalkFixtures;

class FolderWalkTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init() before each test function; a fresh ScriptedDialogs empties shown and the
    // error reports.
    void init() { dialogs = ScriptedDialogs(); }
    void hasBadNameCharacter_data();
    void hasBadNameCharacter();
    void levelOrder();
    void oneLevelWithoutRecurse();
    void badNamesLeaveOutTheirTree_data();
    void badNamesLeaveOutTheirTree();
    void linksEndAndListEveryRealFolderOnce();
    void missingStartFolderStaysWithoutReport();
    void pathLimitEndsTheDescent();
    void windowHandlesEventsDuringTheWalk();
    void failureOutsideListingIsReportedAndTheWalkGoesOn();

private:
    // The walk's result with the root's path cut off (root itself reads "/").
    QStringList walk(const QString& root, bool recurse = true);

    ScriptedDialogs dialogs;
};

// Seeds the list with the root and a trailing slash, and lets the walk append to it. It then cuts
// off the root's length, so "/tmp/r/a/" with root "/tmp/r" reads "/a/".
QStringList FolderWalkTest::walk(const QString& root, bool recurse) {
    QStringList folders{root + QLatin1Char('/')};
    GetSubDirectories2016(folders, recurse, dialogs);
    for (QString& folder : folders)
        folder = folder.mid(root.size());
    return folders;
}

// Per the rows, codes 1 to 31, 127, 133, 159 and the replacement character count as bad. Letters,
// punctuation, characters outside the basic plane, the no-break space and the empty name do not.
void FolderWalkTest::hasBadNameCharacter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bad");
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("plain") << u"Holiday 2021"_s << false;
    QTest::newRow("literal question mark") << u"why?"_s << false;
    QTest::newRow("accented letters") << u"caf\u00e9 \u00c5"_s << false;
    QTest::newRow("typographic dash and quotes") << u"a\u2013b \u201cc\u201d"_s << false;
    QTest::newRow("outside the basic plane") << u"x \U0001F600"_s << false;
    QTest::newRow("no-break space, just past the control block") << u"a\u00a0b"_s << false;
    QTest::newRow("tab") << u"a\tb"_s << true;
    QTest::newRow("code 1 at the start") << u"\u0001a"_s << true;
    QTest::newRow("code 31") << u"a\u001f"_s << true;
    QTest::newRow("delete, 127") << u"a\u007f"_s << true;
    QTest::newRow("code 133") << u"a\u0085"_s << true;
    QTest::newRow("code 159") << u"a\u009f"_s << true;
    // The character that stands in for one the name cannot hold, as "?" does elsewhere.
    QTest::newRow("replacement character") << u"a\ufffdb"_s << true;
}

void FolderWalkTest::hasBadNameCharacter() {
    QFETCH(QString, name);
    QFETCH(bool, bad);
    QCOMPARE(HasBadNameCharacter(name), bad);
}

// The expected list is level by level: every child of the root in sorted order, then their
// children, then the third level. Within b, "Part 2" comes before "Part 10", so numbers sort by
// value. Files and the link to a file are never listed, and the hidden folder is walked like any
// other.
void FolderWalkTest::levelOrder() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"b/x/"_s, u"b/Part 10/"_s, u"b/Part 2/"_s, u"b/file.flv"_s,
                                   u"a/deep/deeper/"_s, u"a/deep/f.flv"_s, u".hidden/inside/"_s,
                                   u"q?mark/"_s, u"top.flv"_s}));
    QVERIFY(MakeLink(root.filePath(u"top.flv"_s), root.filePath(u"a/link-to-file"_s)));
    QCOMPARE(walk(root.path()),
             QStringList({u"/"_s, u"/.hidden/"_s, u"/a/"_s, u"/b/"_s, u"/q?mark/"_s,
                          u"/.hidden/inside/"_s, u"/a/deep/"_s, u"/b/Part 2/"_s, u"/b/Part 10/"_s,
                          u"/b/x/"_s, u"/a/deep/deeper/"_s}));
    QVERIFY(dialogs.shown.isEmpty());
}

// Without recursion only the root's direct children are appended; b/x and a/y stay out.
void FolderWalkTest::oneLevelWithoutRecurse() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"b/x/"_s, u"a/y/"_s}));
    QCOMPARE(walk(root.path(), false), QStringList({u"/"_s, u"/a/"_s, u"/b/"_s}));
}

// Every row leaves its folder out except the last two. Only the names that do not decode write a
// log line; those that decode but hold a bad character are skipped silently.
void FolderWalkTest::badNamesLeaveOutTheirTree_data() {
    QTest::addColumn<QByteArray>("rawName");
    QTest::addColumn<bool>("walked");
    // The name as the log line shows it, for a name that is left out because it is not
    // UTF-8; empty where the walk writes no log line.
    QTest::addColumn<QString>("logged");
    QTest::newRow("not UTF-8") << QByteArray("bad\xff\xfename") << false << u"bad\\xff\\xfename"_s;
    QTest::newRow("overlong form of '/'") << QByteArray("a\xc0\xaf"
                                                        "b")
                                          << false << u"a\\xc0\\xafb"_s;
    QTest::newRow("encoded surrogate")
        << QByteArray("sur\xed\xa0\x80") << false << u"sur\\xed\\xa0\\x80"_s;
    QTest::newRow("control character") << QByteArray("ctl\x01name") << false << QString();
    QTest::newRow("delete character") << QByteArray("del\x7fname") << false << QString();
    QTest::newRow("C1 control in UTF-8") << QByteArray("nel\xc2\x85name") << false << QString();
    QTest::newRow("replacement character in UTF-8")
        << QByteArray("rep\xef\xbf\xbdname") << false << QString();
    QTest::newRow("UTF-8 letters") << QByteArray("caf\xc3\xa9") << true << QString();
    QTest::newRow("literal question mark") << QByteArray("what?") << true << QString();
}

// RemoveTree runs when the scope ends, whether or not a check fails first.
void FolderWalkTest::badNamesLeaveOutTheirTree() {
    QFETCH(QByteArray, rawName);
    QFETCH(bool, walked);
    QFETCH(QString, logged);
    QTemporaryDir root;
    const auto removeRawNames = qScopeGuard([&] { RemoveTree(root.path()); });
    QVERIFY(MakeTree(root.path(), {u"a/"_s, u"z/"_s}));
    QVERIFY(!MakeRawFolder(root.path(), rawName).isEmpty());
    // A walked raw folder sorts between a and z on the first level, and its "inner" folder is the
    // only entry of the second level, so it goes last.
    QStringList expected{u"/"_s, u"/a/"_s, u"/z/"_s};
    if (walked) {
        const QString name = QString::fromUtf8(rawName);
        expected.insert(2, u"/"_s + name + u"/"_s);
        expected.append(u"/"_s + name + u"/inner/"_s);
    }
    LogCapture log;
    QCOMPARE(walk(root.path()), expected);
    QVERIFY(dialogs.shown.isEmpty());
    const QStringList warnings = log.warnings(u"quillmere.joblist"_s);
    if (logged.isEmpty()) {
        QCOMPARE(warnings, QStringList());
    } else {
        // The one warning must hold the full path, with the undecodable bytes written as \x
        // escapes, and the words "not UTF-8".
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(root.path() + u"/"_s + logged) &&
                     warnings.first().contains(u"not UTF-8"_s),
                 qPrintable(warnings.first()));
    }
}

// Links are followed, but each real folder is listed once, under the first path that reaches it.
// Links back to the root, to b, to p and to q add nothing. The link out of the tree adds ext and
// ext/sub. The dangling link and the link to itself add nothing.
void FolderWalkTest::linksEndAndListEveryRealFolderOnce() {
    QTemporaryDir root;
    QTemporaryDir outside;
    QVERIFY(MakeTree(root.path(), {u"a/"_s, u"b/c/"_s, u"p/"_s, u"q/"_s, u"z/"_s}));
    QVERIFY(MakeTree(outside.path(), {u"sub/"_s}));
    // A link to an ancestor, a link to the grandparent, two folders linking to each other,
    // a link out of the tree, a link to a later sibling, a dangling link and a link to itself.
    QVERIFY(MakeLink(root.path(), root.filePath(u"a/up"_s)));
    QVERIFY(MakeLink(u"../../b"_s, root.filePath(u"b/c/loop"_s)));
    QVERIFY(MakeLink(u"../q"_s, root.filePath(u"p/toq"_s)));
    QVERIFY(MakeLink(u"../p"_s, root.filePath(u"q/top"_s)));
    QVERIFY(MakeLink(outside.path(), root.filePath(u"ext"_s)));
    QVERIFY(MakeLink(u"z"_s, root.filePath(u"_first"_s)));
    QVERIFY(MakeLink(u"nothing"_s, root.filePath(u"dangling"_s)));
    QVERIFY(MakeLink(u"self"_s, root.filePath(u"self"_s)));

    // The real folder z is first reached through the link "_first" and listed under that
    // name only.
    QCOMPARE(walk(root.path()), QStringList({u"/"_s, u"/_first/"_s, u"/a/"_s, u"/b/"_s, u"/ext/"_s,
                                             u"/p/"_s, u"/q/"_s, u"/b/c/"_s, u"/ext/sub/"_s}));
    QVERIFY(dialogs.shown.isEmpty());
}

// The missing start folder stays in the list untouched, and the walk still goes on to the next
// entry and appends x.
void FolderWalkTest::missingStartFolderStaysWithoutReport() {
    QTemporaryDir root;
    const QString missing = root.filePath(u"gone/"_s);
    QStringList folders{missing, root.path() + u"/"_s};
    QVERIFY(MakeTree(root.path(), {u"x/"_s}));
    GetSubDirectories2016(folders, true, dialogs);
    QCOMPARE(folders, QStringList({missing, root.path() + u"/"_s, root.path() + u"/x/"_s}));
    QVERIFY(dialogs.shown.isEmpty());
}

void FolderWalkTest::pathLimitEndsTheDescent() {
    QTemporaryDir root;
    // QTemporaryDir cannot remove what is too deep for one path.
    const auto removeDeepTree = qScopeGuard([&] { RemoveTree(root.path()); });
    // Each level adds 201 bytes (200 name bytes and a slash), and 25 levels go well past 4096.
    const QByteArray name(200, 'n');
    // Built one level at a time from an open folder: the whole path soon exceeds the limit.
    int parent = ::open(QFile::encodeName(root.path()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(parent >= 0);
    for (int level = 0; level < 25; ++level) {
        QCOMPARE(::mkdirat(parent, name.constData(), 0755), 0);
        const int child = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY);
        ::close(parent);
        parent = child;
        QVERIFY(parent >= 0);
    }
    ::close(parent);

    const QStringList folders = walk(root.path());
    QString expected = u"/"_s;
    QStringList expectedFolders;
    // Expects every folder whose encoded path stays under 4096 bytes and nothing deeper. With a
    // root of 20 bytes, "/" plus k levels is 21 + 201k bytes, so k runs from 0 to 20 and 21
    // folders are expected.
    while (QFile::encodeName(root.path() + expected).size() < 4096) {
        expectedFolders.append(expected);
        expected += QString::fromLatin1(name) + QLatin1Char('/');
    }
    QVERIFY(expectedFolders.size() > 10 && expectedFolders.size() < 25);
    QCOMPARE(folders, expectedFolders);
    QVERIFY(dialogs.shown.isEmpty());
}

void FolderWalkTest::windowHandlesEventsDuringTheWalk() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"a/c/"_s, u"b/"_s, u"f.flv"_s}));
    EventLoopProbe probe;
    probe.start();
    const QStringList folders = walk(root.path());
    probe.stop();
    // Root, a, b and a/c; the file is not listed.
    QCOMPARE(folders.size(), 4);
    // Four folders looked up, three subfolders seen, three folders collected.
    QVERIFY2(probe.turns() >= 10, qPrintable(QString::number(probe.turns())));
}

// The fixture's own walk removes its first folder at the first event loop turn.
void FolderWalkTest::failureOutsideListingIsReportedAndTheWalkGoesOn() {
    // The folder goes right after the walk looked it up: its attribute test fails.
    FirstFolderRemovedAtFirstTurn tree;
    QVERIFY(tree.make());
    const QStringList folders = tree.walk(dialogs);

    const QStringList reports = dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().contains(LocationLabel::FolderWalk + u"at line 116\r\r"_s),
             qPrintable(reports.first()));
    // Its listing then fails with path not found, which leaves it out without a message.
    QCOMPARE(folders, tree.withoutFirst());
}

QUILLMERE_TEST_MAIN(FolderWalkTest)
#include "tst_folderwalk.moc"
