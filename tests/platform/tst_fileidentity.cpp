/*
 * Checks that FileIdentityOf tells files apart by the file itself, not by its path or its bytes.
 * Before each test a fresh temporary tree is built, and the tests then compare paths, hard and
 * symbolic links, an open descriptor and a set of identities against it. A lookup that fails gives
 * an empty optional and leaves errno set, which the tests read right after the call.
 */
#include "Fixtures.h"
#include "TestMain.h"
#include "platform/FileIdentity.h"

#include <QFile>
#include <QSet>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class FileIdentityTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void sameFile_data();
    void sameFile();
    void linkItselfOrWhatItNames();
    void descriptorGivesTheFileItHolds();
    void oneEntryPerFileInASet();

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs before each test function, so every test gets a tree of its own; assigning dir_ destroys
// the previous QTemporaryDir.
void FileIdentityTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // a.txt and b.txt hold the same bytes but are two files; hard names a.txt's file again,
    // link leads to it, dangling leads nowhere.
    QVERIFY(Fixtures::WriteFile(path(u"a.txt"_s), "same"));
    QVERIFY(Fixtures::WriteFile(path(u"b.txt"_s), "same"));
    QVERIFY(QDir().mkdir(path(u"folder"_s)));
    QCOMPARE(::link(QFile::encodeName(path(u"a.txt"_s)).constData(),
                    QFile::encodeName(path(u"hard"_s)).constData()),
             0);
    QVERIFY(QFile::link(path(u"a.txt"_s), path(u"link"_s)));
    QVERIFY(QFile::link(path(u"gone.txt"_s), path(u"dangling"_s)));
}

void FileIdentityTest::sameFile_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("one path") << u"a.txt"_s << u"a.txt"_s << true;
    // folder is a real folder, so .. leads back to the test folder and this path reaches a.txt.
    QTest::newRow("another way to the same folder") << u"folder/../a.txt"_s << u"a.txt"_s << true;
    QTest::newRow("hard link") << u"hard"_s << u"a.txt"_s << true;
    QTest::newRow("symbolic link") << u"a.txt"_s << u"link"_s << true;
    QTest::newRow("same content, other file") << u"a.txt"_s << u"b.txt"_s << false;
    QTest::newRow("a folder and a file") << u"folder"_s << u"a.txt"_s << false;
    QTest::newRow("missing first") << u"gone.txt"_s << u"a.txt"_s << false;
    QTest::newRow("missing second") << u"a.txt"_s << u"gone.txt"_s << false;
    // dangling follows its link to gone.txt, which is missing, so neither side has an identity and
    // the two are not the same.
    QTest::newRow("both lead nowhere") << u"dangling"_s << u"gone.txt"_s << false;
}

void FileIdentityTest::sameFile() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    // A path that leads nowhere has no identity, so it is the same as nothing.
    const std::optional<FileIdentity> a = FileIdentityOf(path(first));
    const std::optional<FileIdentity> b = FileIdentityOf(path(second));
    QCOMPARE(a && b && *a == *b, same);
}

void FileIdentityTest::linkItselfOrWhatItNames() {
    const std::optional<FileIdentity> file = FileIdentityOf(path(u"a.txt"_s));
    const std::optional<FileIdentity> followed = FileIdentityOf(path(u"link"_s));
    // Links::Keep identifies the link itself, which is a file of its own; the default follows it
    // to a.txt.
    const std::optional<FileIdentity> link = FileIdentityOf(path(u"link"_s), Links::Keep);
    QVERIFY(file && followed && link);
    QVERIFY(*followed == *file);
    QVERIFY(*link != *file);
    // A link to nowhere is still there itself.
    QVERIFY(!FileIdentityOf(path(u"dangling"_s)));
    // errno is read straight after the failing call, before any other call can change it.
    QCOMPARE(errno, ENOENT);
    QVERIFY(FileIdentityOf(path(u"dangling"_s), Links::Keep));
}

void FileIdentityTest::descriptorGivesTheFileItHolds() {
    const int fd = ::open(QFile::encodeName(path(u"a.txt"_s)).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // Renamed while open: the descriptor still holds the file the old name gave.
    QVERIFY(QFile::rename(path(u"a.txt"_s), path(u"moved.txt"_s)));
    const std::optional<FileIdentity> held = FileIdentityOf(fd);
    ::close(fd);
    QVERIFY(held);
    // The held identity is compared with the optional a path gives, so moved.txt must exist for
    // this to hold.
    QVERIFY(*held == FileIdentityOf(path(u"moved.txt"_s)));
    QVERIFY(*held != FileIdentityOf(path(u"b.txt"_s)));
    // fd was closed above, so it holds no file any more and the lookup fails with EBADF.
    QVERIFY(!FileIdentityOf(fd));
    QCOMPARE(errno, EBADF);
}

void FileIdentityTest::oneEntryPerFileInASet() {
    QSet<FileIdentity> files;
    for (const QString& name : {u"a.txt"_s, u"hard"_s, u"link"_s, u"b.txt"_s, u"folder"_s})
        files.insert(*FileIdentityOf(path(name)));
    // a.txt, hard and link are one file, and b.txt and folder are one each, which makes 3 entries;
    // the dereferences rely on every name existing.
    QCOMPARE(files.size(), 3);
    // folder/../hard reaches a.txt's file by yet another route.
    QVERIFY(files.contains(*FileIdentityOf(path(u"folder/../hard"_s))));
}

QUILLMERE_TEST_MAIN(FileIdentityTest)
#include "tst_fileidentity.moc"
