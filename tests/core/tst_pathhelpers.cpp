/*
 * Checks the path helpers against tables of cases: collapsing doubled separators under a backslash
 * or a slash separator, splitting a path into folder and file name parts, telling whether a file
 * or folder exists, and writing bytes to a file through the fixtures, including the Failure thrown
 * when the target folder is missing. Each *_data slot declares columns and adds rows, and QtTest
 * runs the slot of the same name once per row; that slot fetches the columns by name.
 */
#include "Fixtures.h"
#include "TestMain.h"
#include "core/PathHelpers.h"
#include "platform/Failure.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// QtTest runs each private slot as a test, except that a slot ending in _data only feeds rows to
// the slot named without that ending.
class PathHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void collapse_data();
    void collapse();
    void folderAndFileParts_data();
    void folderAndFileParts();
    void existence();
    void writeBytes();
    void writeBytesFailsToTheCaller();
};

void PathHelpersTest::collapse_data() {
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QChar win(u'\\'), posix(u'/');
    // With the backslash separator, a doubled separator after the start becomes one, while a
    // leading run of one, two or three always ends as exactly two, so even a lone backslash
    // becomes two.
    QTest::newRow("win: doubled inside") << win << R"(D:\out\\clip.mp3)"
                                         << R"(D:\out\clip.mp3)";
    QTest::newRow("win: network path") << win << R"(\\server\share\\clip.mp3)"
                                       << R"(\\server\share\clip.mp3)";
    QTest::newRow("win: three leading") << win << R"(\\\server\x)"
                                        << R"(\\server\x)";
    QTest::newRow("win: one leading becomes two") << win << R"(\folder\file)"
                                                  << R"(\\folder\file)";
    QTest::newRow("win: only a backslash") << win << R"(\)"
                                           << R"(\\)";
    QTest::newRow("win: empty") << win << ""
                                << "";
    // Inside the path, runs of three and of four both come out as two.
    QTest::newRow("win: run of three") << win << R"(a\\\b)"
                                       << R"(a\\b)";
    QTest::newRow("win: run of four") << win << R"(a\\\\b)"
                                      << R"(a\\b)";
    QTest::newRow("win: nothing doubled") << win << R"(C:\video\clip.flv)"
                                          << R"(C:\video\clip.flv)";
    QTest::newRow("win: root plus name") << win << R"(C:\\clip.flv)"
                                         << R"(C:\clip.flv)";
    // With the slash separator the start is not special: a leading pair becomes one, a single one
    // stays, a run of three inside becomes two, and backslashes are ordinary characters.
    QTest::newRow("posix: doubled inside") << posix << "/home/u//x"
                                           << "/home/u/x";
    QTest::newRow("posix: single leading stays single") << posix << "/home/u/x"
                                                        << "/home/u/x";
    QTest::newRow("posix: double leading becomes single") << posix << "//srv/x"
                                                          << "/srv/x";
    QTest::newRow("posix: run of three") << posix << "/a///b"
                                         << "/a//b";
    QTest::newRow("posix: root plus name") << posix << "//clip.flv"
                                           << "/clip.flv";
    QTest::newRow("posix: backslash is a name character") << posix << "/a\\\\b"
                                                          << "/a\\\\b";
    QTest::newRow("posix: empty") << posix << ""
                                  << "";
}

void PathHelpersTest::collapse() {
    QFETCH(QChar, separator);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(CollapseBackslashes(path, separator), expected);
}

// The folder part keeps its trailing separator, a bare name gives an empty folder, and a path
// ending in a separator gives an empty name.
void PathHelpersTest::folderAndFileParts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    const QChar win(u'\\'), posix(u'/');
    QTest::newRow("win file") << R"(C:\video\clip.flv)" << win << R"(C:\video\)"
                              << "clip.flv";
    QTest::newRow("win bare name") << "clip.flv" << win << ""
                                   << "clip.flv";
    QTest::newRow("win root") << R"(C:\)" << win << R"(C:\)"
                              << "";
    QTest::newRow("win network") << R"(\\server\share\clip.flv)" << win << R"(\\server\share\)"
                                 << "clip.flv";
    QTest::newRow("posix file") << "/home/u/clip.flv" << posix << "/home/u/"
                                << "clip.flv";
    QTest::newRow("posix root file") << "/clip.flv" << posix << "/"
                                     << "clip.flv";
    QTest::newRow("posix folder") << "/home/u/" << posix << "/home/u/"
                                  << "";
    QTest::newRow("posix relative") << "clip.flv" << posix << ""
                                    << "clip.flv";
}

void PathHelpersTest::folderAndFileParts() {
    QFETCH(QString, path);
    QFETCH(QChar, separator);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QCOMPARE(GetFolderPart(path, separator), folder);
    QCOMPARE(GetFileNamePart(path, separator), name);
    // The two parts must join back to the input exactly, so the separator at the split goes to one
    // side only; e.g. "/home/u/" plus "clip.flv" gives "/home/u/clip.flv".
    QCOMPARE(GetFolderPart(path, separator) + GetFileNamePart(path, separator), path);
}

void PathHelpersTest::existence() {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::WriteFile(file));
    QVERIFY(FileExists(file));
    QVERIFY(!FileExists(dir.filePath(u"missing.flv"_s)));
    QVERIFY(!FileExists(QString()));
    // The explicit length of eight keeps the NUL inside the name, and such a name must count as
    // missing.
    QVERIFY(!FileExists(QString::fromUtf8("bad\0name", 8)));
    QVERIFY(FolderExists(dir.path()));
    // A trailing slash on an existing folder is still accepted, while a regular file never counts
    // as a folder.
    QVERIFY(FolderExists(dir.path() + u"/"_s));
    QVERIFY(!FolderExists(file));
    QVERIFY(!FolderExists(dir.filePath(u"missing"_s)));
    QVERIFY(!FolderExists(QString()));
}

void PathHelpersTest::writeBytes() {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"out.bin"_s);
    // Over a hundred thousand bytes followed by a NUL and two low codes, so a short write or a
    // stop at the first NUL makes the comparison fail.
    const QByteArray bytes = QByteArray(100000, 'a') + QByteArray("\0\1\2", 3);
    Fixtures::WriteBytesToFile(bytes, file);
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
}

void PathHelpersTest::writeBytesFailsToTheCaller() {
    QTemporaryDir dir;
    try {
        // The intermediate folders do not exist and must not be created; the helper must throw a
        // Failure numbered PathNotFound whose description names the missing folders.
        Fixtures::WriteBytesToFile("x", dir.filePath(u"no/such/folder/file"_s));
        QFAIL("no failure");
    } catch (const Failure& failure) {
        QCOMPARE(failure.number(), FailureNumber::PathNotFound);
        QVERIFY(failure.description().contains(u"no/such/folder"_s));
    }
}

QUILLMERE_TEST_MAIN(PathHelpersTest)
#include "tst_pathhelpers.moc"
