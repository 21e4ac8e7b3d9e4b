/*
 * Tests ListMatchingFiles against a folder that holds many kinds of entries. Besides plain files
 * in several letter cases and scripts, there are a hidden file, a name with an undecodable byte, a
 * mode-000 file, a subfolder, a FIFO, a socket, and links to a file, to a device and to nothing. A
 * subfolder with 150 matches is also present. Each row searches twice: first as an unprivileged
 * user through a helper program, then in this process. Both results must equal an ordered list in
 * which numbers sort by value, and only regular files, including one reached through a link, are
 * found. The locked file is found only when running as root.
 */
#include "Fixtures.h"
#include "TestMain.h"
#include "search/FolderSearch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A file name whose last byte is not valid UTF-8, and the name it would turn into when
// decoded with replacement characters (which is also a real file in the folder).
const QByteArray kUndecodableName = "bad\xff.flv";
const QString kReplacedName = QString::fromUtf8("bad\xef\xbf\xbd.flv");
const QString kLockedName = u"locked.flv"_s;

// Binding a Unix socket creates its file on disk, and that file stays after the descriptor is
// closed. A path as long as sun_path is refused, because the zeroed address needs room for the
// ending NUL.
bool MakeSocket(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    std::copy(native.begin(), native.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// The helper program prints one name per line, and its exit code is passed back to the caller.
QStringList ListAsUnprivilegedUser(const QString& folder, const QString& pattern, int* exitCode) {
    QByteArray output;
    *exitCode = Fixtures::RunUnprivileged(QStringLiteral(QUILLMERE_LIST_MATCHING_FILES),
                                          {folder, pattern}, &output);
    return QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Builds "take N.flv" for each N from first to last, both included.
QStringList Takes(int first, int last) {
    QStringList names;
    for (int number = first; number <= last; ++number)
        names << u"take %1.flv"_s.arg(number);
    return names;
}

} // namespace

class FolderSearchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listing_data();
    void listing();

private:
    QTemporaryDir root_;
    QString folder_;
};

void FolderSearchTest::initTestCase() {
    QVERIFY(root_.isValid());
    // The unprivileged user must be able to reach the folder.
    QVERIFY(QFile::setPermissions(
        root_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                          QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    folder_ = root_.filePath(u"videos"_s);
    QVERIFY(QDir().mkpath(folder_));
    const QDir folder(folder_);
    for (const QString& name :
         {u"clip 1.flv"_s, u"clip 2.FLV"_s, u"clip 10.flv"_s, u".hidden.flv"_s, u"notes.txt"_s,
          u"README"_s, QString::fromUtf8("Видео 1.flv"), kReplacedName, kLockedName})
        QVERIFY(Fixtures::WriteFile(folder.filePath(name)));
    // Mode 0 leaves the file unreadable for everyone except root.
    QVERIFY(::chmod(QFile::encodeName(folder.filePath(kLockedName)).constData(), 0) == 0);
    QVERIFY(folder.mkdir(u"sub.flv"_s));
    QVERIFY(::mkfifo(QFile::encodeName(folder.filePath(u"pipe.flv"_s)).constData(), 0644) == 0);
    QVERIFY(MakeSocket(folder.filePath(u"socket.flv"_s)));
    // The relative link target resolves inside the folder, so link.flv reaches a regular file.
    QVERIFY(QFile::link(u"clip 1.flv"_s, folder.filePath(u"link.flv"_s)));
    QVERIFY(QFile::link(u"/dev/null"_s, folder.filePath(u"null.flv"_s)));
    QVERIFY(QFile::link(u"gone.flv"_s, folder.filePath(u"dangling.flv"_s)));
    // This file is created from raw bytes with open(), because the invalid byte cannot pass
    // through a QString.
    const QByteArray undecodable = QFile::encodeName(folder_) + '/' + kUndecodableName;
    const int fd = ::open(undecodable.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    // More than the first allotment of 100 names, in a subfolder that "*.*" also matches.
    QVERIFY(folder.mkdir(u"many.d"_s));
    for (const QString& name : Takes(1, 150))
        QVERIFY(Fixtures::WriteFile(folder.filePath(u"many.d/"_s + name)));
    // The mp3 file must not match "*.flv", so the subfolder still yields exactly takes 1 to 150.
    QVERIFY(Fixtures::WriteFile(folder.filePath(u"many.d/take 151.mp3"_s)));
}

void FolderSearchTest::cleanupTestCase() {
    // QDir cannot name this file, so it would stay behind.
    ::unlink((QFile::encodeName(folder_) + '/' + kUndecodableName).constData());
}

void FolderSearchTest::listing_data() {
    QTest::addColumn<QString>("subfolder");
    QTest::addColumn<QString>("pattern");
    // What the owner of the files finds; everyone else also misses the locked file.
    QTest::addColumn<QStringList>("expected");

    // Numbers sort by value (clip 2 before clip 10), the match ignores letter case, and the
    // undecodable name appears only through its real replacement-character twin.
    const QStringList flv{
        u".hidden.flv"_s, kReplacedName, u"clip 1.flv"_s, u"clip 2.FLV"_s,
        u"clip 10.flv"_s, u"link.flv"_s, kLockedName,     QString::fromUtf8("Видео 1.flv")};
    QTest::newRow("extension, no trailing separator") << ""
                                                      << "*.flv" << flv;
    QTest::newRow("extension, trailing separator") << "/"
                                                   << "*.flv" << flv;
    QTest::newRow("extension in capitals") << ""
                                           << "*.FLV" << flv;
    // "*.*" also lists README, a name with no dot, while folders such as sub.flv and many.d stay
    // out.
    QTest::newRow("star-dot-star")
        << "/"
        << "*.*" << QStringList{u".hidden.flv"_s, kReplacedName,
                                u"clip 1.flv"_s,  u"clip 2.FLV"_s,
                                u"clip 10.flv"_s, u"link.flv"_s,
                                kLockedName,      u"notes.txt"_s,
                                u"README"_s,      QString::fromUtf8("Видео 1.flv")};
    // The pattern ignores letter case, and "?" stands for exactly one character, so "clip 10.flv"
    // is left out.
    QTest::newRow("question mark")
        << "" << u"CLIP ?.flv"_s << QStringList{u"clip 1.flv"_s, u"clip 2.FLV"_s};
    QTest::newRow("nothing matches") << ""
                                     << "*.mp3" << QStringList{};
    // Each of these rows matches only an entry that is not a regular file, so the result must be
    // empty.
    QTest::newRow("only the pipe matches") << ""
                                           << "pipe.*" << QStringList{};
    QTest::newRow("only the socket matches") << ""
                                             << "socket.flv" << QStringList{};
    QTest::newRow("only the subfolder matches") << ""
                                                << "sub.*" << QStringList{};
    QTest::newRow("only a link to a device matches") << ""
                                                     << "null.*" << QStringList{};
    QTest::newRow("only a dangling link matches") << ""
                                                  << "dangling.*" << QStringList{};
    // A missing folder gives an empty list rather than an error, and the helper still exits with
    // code 0.
    QTest::newRow("missing folder") << "/missing"
                                    << "*.*" << QStringList{};
    // 150 matches are more than the first allotment of 100 names, with and without a trailing
    // separator.
    QTest::newRow("150 matches, no trailing separator") << "/many.d"
                                                        << "*.flv" << Takes(1, 150);
    QTest::newRow("150 matches, trailing separator") << "/many.d/"
                                                     << "*.flv" << Takes(1, 150);
}

void FolderSearchTest::listing() {
    QFETCH(QString, subfolder);
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    const QString folder = folder_ + subfolder;

    QStringList forOthers = expected;
    // Other users can never open the mode-000 file, so it drops out of their list.
    forOthers.removeAll(kLockedName);
    // In a child process first: a search that blocks on the pipe ends there by timeout.
    int exitCode = -1;
    const QStringList unprivileged = ListAsUnprivilegedUser(folder, pattern, &exitCode);
    // The helper must exit normally, which also shows that the FIFO did not leave it blocked.
    QCOMPARE(exitCode, 0);
    QCOMPARE(unprivileged, forOthers);
    // Root opens any file, the owner of a mode-000 file does not.
    QCOMPARE(ListMatchingFiles(folder, pattern), Fixtures::IsRoot() ? expected : forOthers);
}

QUILLMERE_TEST_MAIN(FolderSearchTest)
#include "tst_foldersearch.moc"
