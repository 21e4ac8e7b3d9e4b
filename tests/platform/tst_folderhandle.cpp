/*
 * Checks ReachPlace and ReachFolder, which walk a path one name at a time and give back an open
 * handle on the folder that holds the last name, together with that name. A fresh tree of folders,
 * a file and links of several kinds is built before each test and dropped after it. Each case is
 * judged by the identity FileIdentityOf gives for the folder the system itself reaches, and each
 * failure by the system's own error text. The last test builds a path longer than PATH_MAX to show
 * that the walk has no such limit.
 */
#include "Fixtures.h"
#include "TestMain.h"
#include "platform/Failure.h"
#include "platform/FileIdentity.h"
#include "platform/FolderHandle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Reaching a place one name at a time: what the system would reach for the same path
// (links, "..", doubled separators), the same failures, and no path length limit.
class FolderHandleTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void reachesWhatTheSystemReaches_data();
    void reachesWhatTheSystemReaches();
    void failsAsTheSystemDoes_data();
    void failsAsTheSystemDoes();
    void pathsLongerThanTheSystemTakes();

private:
    // A tree with folders a/b, a file a/b/file, and links of several kinds.
    void makeTree();
    std::unique_ptr<QTemporaryDir> work;
};

void FolderHandleTest::init() {
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    makeTree();
}

void FolderHandleTest::cleanup() {
    work.reset();
}

// A link's target is read from the link's own folder: a/up leads from a to ../a/b/file, back into
// a/b; a/b/self names itself, so it can never be resolved; a/b/nowhere leads to a file that is
// missing.
void FolderHandleTest::makeTree() {
    QVERIFY(QDir().mkpath(work->filePath(u"a/b"_s)));
    QVERIFY(Fixtures::WriteFile(work->filePath(u"a/b/file"_s), "the file"));
    const QList<QPair<QString, QString>> links = {
        {u"relative"_s, u"a/b"_s},
        {u"absolute"_s, work->filePath(u"a/b"_s)},
        {u"chain"_s, u"relative"_s},
        {u"a/up"_s, u"../a/b/file"_s},
        {u"a/b/nowhere"_s, u"missing.mp3"_s},
        {u"a/b/self"_s, u"self"_s},
        {u"a/b/filelink"_s, u"file"_s},
    };
    for (const auto& [link, target] : links)
        QVERIFY(QFile::link(target, work->filePath(link)));
}

void FolderHandleTest::reachesWhatTheSystemReaches_data() {
    // The path, relative to the test's folder, and the folder and name expected.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("followLast");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"a/b/file"_s << true << u"a/b"_s << u"file"_s;
    QTest::newRow("doubled and trailing separators, dots")
        << u"a//./b/file"_s << true << u"a/b"_s << u"file"_s;
    QTest::newRow("a missing last name") << u"a/b/new.mp3"_s << true << u"a/b"_s << u"new.mp3"_s;
    QTest::newRow("a folder link on the way")
        << u"relative/file"_s << true << u"a/b"_s << u"file"_s;
    QTest::newRow("an absolute folder link") << u"absolute/file"_s << true << u"a/b"_s << u"file"_s;
    QTest::newRow("a chain of links") << u"chain/file"_s << true << u"a/b"_s << u"file"_s;
    QTest::newRow("a link with .. in its target") << u"a/up"_s << true << u"a/b"_s << u"file"_s;
    // Following a link whose target is missing is not a failure: the place is a/b with the
    // target's name, missing.mp3.
    QTest::newRow("a link to nowhere: where its file would be")
        << u"a/b/nowhere"_s << true << u"a/b"_s << u"missing.mp3"_s;
    QTest::newRow("the last link kept") << u"a/b/filelink"_s << false << u"a/b"_s << u"filelink"_s;
    QTest::newRow("the last link followed") << u"a/b/filelink"_s << true << u"a/b"_s << u"file"_s;
    // relative leads to a/b, so .. goes from a/b up to a, as the system does, and not to the test
    // folder where the link sits; b/file then gives a/b/file.
    QTest::newRow(".. after a folder link: the link's folder's parent")
        << u"relative/../b/file"_s << true << u"a/b"_s << u"file"_s;
}

void FolderHandleTest::reachesWhatTheSystemReaches() {
    QFETCH(QString, path);
    QFETCH(bool, followLast);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    const FolderPlace place = ReachPlace(QFile::encodeName(work->filePath(path)),
                                         followLast ? LastLink::Follow : LastLink::Keep);
    QCOMPARE(place.name, QFile::encodeName(name));
    // The place is compared by the identity of its folder handle, not by a path, so any route into
    // a/b counts.
    const std::optional<FileIdentity> expected = FileIdentityOf(work->filePath(folder));
    QVERIFY(expected);
    QCOMPARE(FileIdentityOf(place.folder.fd()), expected);
    // A relative path from a folder held open reaches the same.
    const FolderHandle start = ReachFolder(QFile::encodeName(work->path()));
    // The same walk, started from a handle held open on the test folder with the path relative to
    // it, must give the same name and the same folder.
    const FolderPlace relative =
        ReachPlace(start, QFile::encodeName(work->path()), QFile::encodeName(path),
                   followLast ? LastLink::Follow : LastLink::Keep);
    QCOMPARE(relative.name, place.name);
    QCOMPARE(FileIdentityOf(relative.folder.fd()), expected);
}

void FolderHandleTest::failsAsTheSystemDoes_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a missing folder on the way")
        << u"a/missing/file"_s << QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("a file on the way")
        << u"a/b/file/x"_s << QString::fromLocal8Bit(std::strerror(ENOTDIR));
    QTest::newRow("a link to itself")
        << u"a/b/self"_s << QString::fromLocal8Bit(std::strerror(ELOOP));
    // NAME_MAX + 1 single-byte characters make one name a byte too long for a folder entry, so the
    // walk must refuse it with ENAMETOOLONG.
    QTest::newRow("a name of 256 bytes") << u"a/"_s + QString(NAME_MAX + 1, u'n')
                                         << QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
}

void FolderHandleTest::failsAsTheSystemDoes() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    try {
        ReachPlace(QFile::encodeName(work->filePath(path)), LastLink::Follow);
        QFAIL("reached");
    } catch (const Failure& failure) {
        // Only the start of the description is checked: it must be the system's text for the
        // expected errno.
        QVERIFY2(failure.description().startsWith(reason), qPrintable(failure.description()));
    }
}

void FolderHandleTest::pathsLongerThanTheSystemTakes() {
    // Folders 20 deep of 250-byte names: a path of over 5,000 bytes.
    const QByteArray part(250, 'd');
    QByteArray path = QFile::encodeName(work->path());
    // Each folder is made and opened through the handle on its parent, so no call here ever passes
    // the long path to the system.
    int folder = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; depth < 20; ++depth) {
        QCOMPARE(::mkdirat(folder, part.constData(), 0755), 0);
        const int next = ::openat(folder, part.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
        // Twenty turns add 20 × (250 + 1) = 5,020 bytes to the test folder's path, which the check
        // below shows is past PATH_MAX.
        path += '/' + part;
    }
    // The deepest folder's identity is taken from its handle before that handle is closed, for
    // comparison with what the walk reaches.
    const std::optional<FileIdentity> deepest = FileIdentityOf(folder);
    ::close(folder);
    QVERIFY(path.size() > PATH_MAX);
    // clip.mp3 is never made; as with a missing last name above, the walk still gives its folder
    // and name.
    const FolderPlace place = ReachPlace(path + "/clip.mp3", LastLink::Follow);
    QCOMPARE(FileIdentityOf(place.folder.fd()), deepest);
    QCOMPARE(place.name, QByteArray("clip.mp3"));
    // The test's folder is removed one level at a time, from the inside.
    for (int depth = 20; depth > 0; --depth) {
        // Each turn chops one "/" and a 250-byte name, reaches that parent through the walk, and
        // removes the child through the parent's handle; the first turn removes the deepest folder
        // and the last turn the top one.
        path.chop(part.size() + 1);
        const FolderHandle parent = ReachFolder(path);
        QCOMPARE(::unlinkat(parent.fd(), part.constData(), AT_REMOVEDIR), 0);
    }
}

QUILLMERE_TEST_MAIN(FolderHandleTest)
#include "tst_folderhandle.moc"
