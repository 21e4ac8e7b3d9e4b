/*
 * Tests how a TranscoderFile writes the embedded transcoder bytes into a private folder named
 * quillmere-… with mode 0700, runs it, and removes it again. It also checks which folders left by
 * earlier runs it removes. init points TEMP and XDG_CACHE_HOME into a fresh QTemporaryDir for
 * every test, so each test starts from an empty TEMP, and cleanup deletes everything afterwards.
 * Two tests start this program again as a child process: one kills itself with a copy prepared, so
 * that the real code leaves the stale folder the parent then works with. Where TEMP is open to all
 * users, or the copy cannot be started there, the tests expect the copy under CacheFolder instead.
 */
#include "Fixtures.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/TranscoderFile.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Describes the entry itself, not what a link points to. A failed lstat leaves an all-zero struct,
// so every missing path gets the same fingerprint and comparisons of absent entries still hold.
struct stat Lstat(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        info.st_ino = 0;
    return info;
}

// Dates an entry far back, so that a copy written anew can be told from it.
bool Backdate(const QString& path) {
    // Sets both the access and the modification time to one fixed second. AT_SYMLINK_NOFOLLOW
    // dates a link itself, so backdating a planted link leaves its target's fingerprint unchanged.
    const struct timespec old[2] = {{946684800, 0}, {946684800, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW) ==
           0;
}

// chmod runs after writing so the mode is exact whatever the umask is; it is skipped if the write
// fails.
bool WriteWithMode(const QString& path, const QByteArray& bytes, mode_t mode) {
    return Fixtures::WriteFile(path, bytes) &&
           ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// What an entry is and when it last changed: enough to see that nothing touched it.
QString Fingerprint(const QString& path) {
    // Gives inode, mode in octal, size, modification second and, for regular files only, the first
    // 32 bytes in hex. A replaced entry changes the inode, and a rewrite changes the backdated
    // time.
    const struct stat info = Lstat(path);
    return u"%1 %2 %3 %4 %5"_s.arg(info.st_ino)
        .arg(info.st_mode, 0, 8)
        .arg(info.st_size)
        .arg(info.st_mtim.tv_sec)
        .arg(S_ISREG(info.st_mode) ? QString::fromLatin1(Fixtures::ReadFile(path).toHex().left(64))
                                   : QString());
}

} // namespace

// Each test works in its own TEMP and cache folders, which init sets through the environment.
class TranscoderFileTest : public QObject {
    Q_OBJECT
public:
    // What stands at TEMP/ffmpeg before prepare runs; for the last two values nothing stands
    // there, and the mode of TEMP itself changes instead.
    enum class Planted {
        Nothing,
        OwnFileWithOtherBytes,
        GenuineCopy,
        LinkToGenuine,
        Folder,
        Pipe,
        NothingInOpenFolder,
        NothingInStickyFolder,
    };
    // The parent folder in which preparesAPrivateCopy expects the private folder.
    enum class Place { PrivateInTemp, PrivateInCache };
    // A folder in TEMP, made from what a killed run left.
    enum class Folder {
        AsLeft,
        Held,
        Copy,
        Photos,
        SourceTree,
        SourceTreeAndTranscoder,
        TranscoderOnly,
        Empty,
        CopyAndNotes,
        OtherMarker,
        Group,
        Link,
        OtherUser,
        OtherUsersFolder,
    };
    // Q_ENUM registers each enum with the meta-type system, which the QTest data columns of these
    // types need.
    Q_ENUM(Planted)
    Q_ENUM(Place)
    Q_ENUM(Folder)

private slots:
    void init();
    void cleanup();
    void preparesAPrivateCopy_data();
    void preparesAPrivateCopy();
    void preparedCopyRuns();
    void twoCopiesAtOnceAreIndependent();
    void onlyFoldersOfRunsAreRemoved_data();
    void onlyFoldersOfRunsAreRemoved();
    // Does real work only in the child process that folderOfAKilledRun starts; anywhere else it
    // skips.
    void runKilledWhilePrepared();
    void movesOnceToTheCacheFolder();
    void failsWhenNoPlaceIsLeft();
    void emptyBytesAreRefused();

private:
    // The private folder that a run of another program, killed while it had its transcoder
    // ready, left in this test's temporary folder; empty when there is none.
    QString folderOfAKilledRun();

    // Loaded again in each init, and used by every test as the transcoder's contents.
    QByteArray bytes;
    // Held by pointer so that cleanup can destroy the folder and init can make a new one.
    std::unique_ptr<QTemporaryDir> work;
    QString temp;
    QString cache;
};

void TranscoderFileTest::init() {
    bytes = EmbeddedTranscoderBytes();
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    temp = work->filePath(u"temp"_s);
    cache = work->filePath(u"cache"_s);
    QVERIFY(QDir().mkpath(temp));
    qputenv("TEMP", QFile::encodeName(temp));
    // The cache folder itself is not created here; failsWhenNoPlaceIsLeft puts a plain file at
    // this path.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
}

void TranscoderFileTest::cleanup() {
    // Let the temporary folder remove everything, whatever a test changed.
    ::chmod(QFile::encodeName(temp).constData(), 0700);
    work.reset();
}

void TranscoderFileTest::preparesAPrivateCopy_data() {
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<Place>("place");
    // Only the world-writable folder without the sticky bit sends the copy to the cache; the
    // sticky one keeps it in TEMP.
    QTest::newRow("nothing there") << Planted::Nothing << Place::PrivateInTemp;
    QTest::newRow("a file of the user's own at TEMP/ffmpeg")
        << Planted::OwnFileWithOtherBytes << Place::PrivateInTemp;
    QTest::newRow("a copy of the transcoder at TEMP/ffmpeg")
        << Planted::GenuineCopy << Place::PrivateInTemp;
    QTest::newRow("a link at TEMP/ffmpeg") << Planted::LinkToGenuine << Place::PrivateInTemp;
    QTest::newRow("a folder at TEMP/ffmpeg") << Planted::Folder << Place::PrivateInTemp;
    QTest::newRow("a pipe at TEMP/ffmpeg") << Planted::Pipe << Place::PrivateInTemp;
    QTest::newRow("temporary folder open to all")
        << Planted::NothingInOpenFolder << Place::PrivateInCache;
    QTest::newRow("temporary folder open to all, sticky")
        << Planted::NothingInStickyFolder << Place::PrivateInTemp;
}

void TranscoderFileTest::preparesAPrivateCopy() {
    QFETCH(Planted, planted);
    QFETCH(Place, place);

    QCOMPARE(TemporaryFolder(), temp);
    const QString userFile = temp + u"/ffmpeg"_s;
    const QString elsewhere = work->filePath(u"elsewhere"_s);
    // Keeps the size of the genuine bytes but flips one middle byte with XOR 0x55, so only the
    // contents tell the two apart.
    QByteArray other = bytes;
    other[other.size() / 2] = char(other[other.size() / 2] ^ 0x55);
    switch (planted) {
    case Planted::Nothing:
        break;
    case Planted::OwnFileWithOtherBytes:
        QVERIFY(WriteWithMode(userFile, other, 0755));
        break;
    case Planted::GenuineCopy:
        QVERIFY(WriteWithMode(userFile, bytes, 0700));
        break;
    case Planted::LinkToGenuine:
        QVERIFY(WriteWithMode(elsewhere, bytes, 0700));
        QVERIFY(QFile::link(elsewhere, userFile));
        break;
    case Planted::Folder:
        QVERIFY(QDir().mkpath(userFile + u"/inside"_s));
        break;
    case Planted::Pipe:
        QCOMPARE(::mkfifo(QFile::encodeName(userFile).constData(), 0600), 0);
        break;
    case Planted::NothingInOpenFolder:
        QCOMPARE(::chmod(QFile::encodeName(temp).constData(), 0777), 0);
        break;
    case Planted::NothingInStickyFolder:
        QCOMPARE(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
        break;
    }
    // isSymLink also counts a link whose target is gone. For the two mode rows hasPlanted is
    // false.
    const bool hasPlanted = QFileInfo::exists(userFile) || QFileInfo(userFile).isSymLink();
    // Backdated so that any rewrite in place shows in the fingerprint's time.
    if (hasPlanted)
        QVERIFY(Backdate(userFile));
    const QString before = Fingerprint(userFile);
    // elsewhere exists only in the link row; elsewhere both fingerprints are those of a missing
    // entry.
    const QString elsewhereBefore = Fingerprint(elsewhere);

    TranscoderFile transcoder;
    transcoder.prepare(bytes);
    const QString path = transcoder.path();
    const QString folder = QFileInfo(path).absolutePath();
    const QString parent = place == Place::PrivateInTemp ? temp : TranscoderFile::CacheFolder();
    QCOMPARE(QFileInfo(folder).absolutePath(), parent);
    QVERIFY2(QFileInfo(folder).fileName().startsWith(u"quillmere-"_s), qPrintable(folder));
    QCOMPARE(QFileInfo(path).fileName(), u"ffmpeg"_s);
    QCOMPARE(Fixtures::ReadFile(path), bytes);
    // Masked to the permission bits, with type bits dropped: exactly 0700 on both the copy and its
    // folder.
    QCOMPARE(Lstat(path).st_mode & 07777, mode_t(0700));
    QCOMPARE(Lstat(folder).st_mode & 07777, mode_t(0700));
    // The planted entry is compared while the copy still exists as well as after remove.
    QCOMPARE(Fingerprint(userFile), before);

    transcoder.remove();
    QVERIFY(transcoder.path().isEmpty());
    QVERIFY(!QFileInfo::exists(folder));
    // Whatever was there before is there as it was; nothing else is left.
    QCOMPARE(Fingerprint(userFile), before);
    QCOMPARE(Fingerprint(elsewhere), elsewhereBefore);
    // In the cache row TEMP stays empty, because the private folder was made under the cache.
    QCOMPARE(Fixtures::FolderEntries(temp), hasPlanted ? QStringList{u"ffmpeg"_s} : QStringList());
    if (planted == Planted::Folder)
        QVERIFY(QFileInfo(userFile + u"/inside"_s).isDir());
}

void TranscoderFileTest::preparedCopyRuns() {
    TranscoderFile transcoder;
    transcoder.prepare(bytes);
    QProcess process;
    process.start(transcoder.path(), {u"-hide_banner"_s, u"-version"_s});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    // The copy must really execute: -version succeeds and prints the transcoder's banner.
    QVERIFY(process.readAllStandardOutput().startsWith("ffmpeg version"));
    transcoder.remove();
}

void TranscoderFileTest::twoCopiesAtOnceAreIndependent() {
    // As of two builds: different bytes.
    QByteArray other = bytes;
    // Appending keeps all the first bytes and changes the size, so the two copies differ.
    other.append("another build");
    TranscoderFile first;
    TranscoderFile second;
    first.prepare(bytes);
    second.prepare(other);
    QVERIFY(first.path() != second.path());
    second.remove();
    QCOMPARE(Fixtures::ReadFile(first.path()), bytes);
    // A third run leaves the folder of the first alone: its run still holds it.
    TranscoderFile third;
    // A new prepare leaves the folder of a copy still in use untouched.
    third.prepare(bytes);
    QVERIFY(QFileInfo::exists(first.path()));
    third.remove();
    QCOMPARE(Fixtures::ReadFile(first.path()), bytes);
    first.remove();
    // After both removals TEMP holds nothing, the third copy's folder included.
    QCOMPARE(Fixtures::FolderEntries(temp), QStringList());
}

QString TranscoderFileTest::folderOfAKilledRun() {
    // This test program again, killed in the middle of a run, as a program can be: its
    // private folder stays behind, made by the real code.
    QProcess killed;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLMERE_KILLED_RUN_TEMP"_s, temp);
    // The child's own init makes its QTemporaryDir under TMPDIR. SIGKILL skips its cleanup, so
    // that folder lands inside work and goes when work is reset.
    environment.insert(u"TMPDIR"_s, work->path());
    killed.setProcessEnvironment(environment);
    killed.start(QCoreApplication::applicationFilePath(), {u"runKilledWhilePrepared"_s});
    // Only a crash exit shows the child reached raise(SIGKILL); a timeout, a skip or a normal exit
    // gives an empty result.
    if (!killed.waitForFinished(60000) || killed.exitStatus() != QProcess::CrashExit)
        return {};
    const QStringList left = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // TEMP is fresh for each test, so exactly one folder is expected; anything else gives an empty
    // string.
    return left.size() == 1 ? temp + u"/"_s + left[0] : QString();
}

void TranscoderFileTest::runKilledWhilePrepared() {
    if (!qEnvironmentVariableIsSet("QUILLMERE_KILLED_RUN_TEMP"))
        QSKIP("only in a program started by onlyFoldersOfRunsAreRemoved");
    // Replaces the TEMP that the child's own init set, so the folder lands in the parent's TEMP.
    qputenv("TEMP", qgetenv("QUILLMERE_KILLED_RUN_TEMP"));
    TranscoderFile transcoder;
    // Killed with the copy prepared: no remove and no destructor runs, and the private folder
    // stays behind.
    transcoder.prepare(bytes);
    ::raise(SIGKILL);
}

void TranscoderFileTest::onlyFoldersOfRunsAreRemoved_data() {
    // A folder in TEMP: its name, what it holds (a copy of what a killed run left, or of
    // that with a change) and its mode; all of them hours old.
    QTest::addColumn<QString>("name");
    QTest::addColumn<Folder>("content");
    QTest::addColumn<bool>("removed");
    // An empty name means the killed run's folder itself is used; only the row without a lock
    // expects removal.
    QTest::newRow("left by a killed run") << "" << Folder::AsLeft << true;
    QTest::newRow("left by a killed run, held by a run under way") << "" << Folder::Held << false;
    QTest::newRow("letter case of its own") << "Quillmere-aB3dE9" << Folder::Copy << false;
    QTest::newRow("a user's folder of photos") << "Quillmere-Photos" << Folder::Photos << false;
    QTest::newRow("an unpacked source archive")
        << "quillmere-master" << Folder::SourceTree << false;
    QTest::newRow("an unpacked source archive with an ffmpeg")
        << "quillmere-master" << Folder::SourceTreeAndTranscoder << false;
    QTest::newRow("name of a run, no marker")
        << "quillmere-aB3dE9" << Folder::TranscoderOnly << false;
    QTest::newRow("name of a run, empty") << "quillmere-aB3dE9" << Folder::Empty << false;
    QTest::newRow("name of a run, the user's notes inside")
        << "quillmere-aB3dE9" << Folder::CopyAndNotes << false;
    QTest::newRow("name of a run, another marker text")
        << "quillmere-aB3dE9" << Folder::OtherMarker << false;
    QTest::newRow("name of a run, open to the group")
        << "quillmere-aB3dE9" << Folder::Group << false;
    QTest::newRow("name of a run, a link to a run's folder")
        << "quillmere-aB3dE9" << Folder::Link << false;
    QTest::newRow("longer name") << "quillmere-aB3dE9x" << Folder::Copy << false;
    // The two rows that hand entries to another user id need chown, which needs root.
    if (Fixtures::IsRoot()) {
        QTest::newRow("name of a run, another user's")
            << "quillmere-aB3dE9" << Folder::OtherUser << false;
        // The marker and the transcoder are the user's: only the folder's owner tells.
        QTest::newRow("name of a run, only the folder another user's")
            << "quillmere-aB3dE9" << Folder::OtherUsersFolder << false;
    }
}

void TranscoderFileTest::onlyFoldersOfRunsAreRemoved() {
    QFETCH(QString, name);
    QFETCH(Folder, content);
    QFETCH(bool, removed);
    const QString left = folderOfAKilledRun();
    QVERIFY2(!left.isEmpty(), "a killed run left no private folder");
    const QStringList entries = Fixtures::FolderEntries(left);
    // The killed run left ffmpeg plus exactly one other entry, which the loop below treats as the
    // marker.
    QVERIFY2(entries.contains(u"ffmpeg"_s) && entries.size() == 2, qPrintable(entries.join(u' ')));

    QString path = left;
    if (!name.isEmpty()) {
        // The look-alike is made from what the run left; the run's own folder goes.
        path = temp + u"/"_s + name;
        // For the link row the copies go to kept, outside TEMP, and path later becomes a link to
        // it.
        const QString copyFrom = content == Folder::Link ? work->filePath(u"kept"_s) : path;
        QVERIFY(QDir().mkpath(copyFrom));
        QCOMPARE(::chmod(QFile::encodeName(copyFrom).constData(), 0700), 0);
        for (const QString& entry : entries) {
            const bool marker = entry != u"ffmpeg"_s;
            // Photos, SourceTree, Empty and TranscoderOnly copy nothing or only ffmpeg, and
            // SourceTreeAndTranscoder copies only ffmpeg.
            if (content == Folder::Photos || content == Folder::SourceTree ||
                (marker && content == Folder::SourceTreeAndTranscoder))
                continue;
            if (content == Folder::Empty || (marker && content == Folder::TranscoderOnly))
                continue;
            // OtherMarker keeps the marker's name but gives it other text.
            const QByteArray entryBytes = marker && content == Folder::OtherMarker
                                              ? QByteArray("my own notes\n")
                                              : Fixtures::ReadFile(left + u"/"_s + entry);
            QVERIFY(WriteWithMode(copyFrom + u"/"_s + entry, entryBytes, 0700));
        }
        if (content == Folder::CopyAndNotes)
            QVERIFY(Fixtures::WriteFile(path + u"/notes.txt"_s, "my notes"));
        if (content == Folder::Photos) {
            QVERIFY(Fixtures::WriteFile(path + u"/beach.jpg"_s, "a photo"));
            QVERIFY(Fixtures::WriteFile(path + u"/hills.jpg"_s, "another photo"));
        }
        if (content == Folder::SourceTree || content == Folder::SourceTreeAndTranscoder) {
            QVERIFY(Fixtures::WriteFile(path + u"/README.md"_s, "read me"));
            QVERIFY(Fixtures::WriteFile(path + u"/CMakeLists.txt"_s, "project(x)"));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0755), 0);
        }
        if (content == Folder::Group)
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0750), 0);
        if (content == Folder::Link)
            QVERIFY(QFile::link(copyFrom, path));
        if (content == Folder::OtherUser || content == Folder::OtherUsersFolder)
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        if (content == Folder::OtherUser) {
            for (const QString& entry : entries)
                QCOMPARE(
                    ::chown(QFile::encodeName(path + u"/"_s + entry).constData(), 65534, 65534), 0);
        }
        // With the run's own folder gone, the look-alike is the only folder in TEMP.
        QVERIFY(QDir(left).removeRecursively());
    }
    // Hours old, as a folder of a run that died long ago.
    QStringList touched = {path};
    // For the link row the entries live in kept, which the link points to.
    const QString inside = content == Folder::Link ? work->filePath(u"kept"_s) : path;
    for (const QString& entry : Fixtures::FolderEntries(inside))
        touched << inside + u"/"_s + entry;
    for (const QString& entry : touched)
        QVERIFY(Backdate(entry));
    QStringList before;
    for (const QString& entry : touched)
        before << Fingerprint(entry);
    int holder = -1;
    if (content == Folder::Held) {
        // An exclusive flock on the folder, opened as a directory, stands for a run still using
        // it.
        holder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX), 0);
    }

    TranscoderFile transcoder;
    transcoder.prepare(bytes);
    const QString own = QFileInfo(transcoder.path()).absolutePath();
    // Closing releases the lock, so the lock covers only prepare, not remove.
    if (holder >= 0)
        ::close(holder);
    QVERIFY(QFileInfo::exists(own));
    transcoder.remove();

    if (removed) {
        // Both the left folder and the test's own are gone.
        QCOMPARE(Fixtures::FolderEntries(temp), QStringList());
        return;
    }
    // Left byte for byte: the folder, and everything in it.
    QStringList after;
    for (const QString& entry : touched)
        after << Fingerprint(entry);
    QCOMPARE(after, before);
    // The look-alike stays, and the test's own folder is gone.
    QCOMPARE(Fixtures::FolderEntries(temp), QStringList{QFileInfo(path).fileName()});
}

void TranscoderFileTest::movesOnceToTheCacheFolder() {
    TranscoderFile transcoder;
    transcoder.prepare(bytes);
    const QString first = QFileInfo(transcoder.path()).absolutePath();
    QCOMPARE(QFileInfo(first).absolutePath(), temp);
    // Each start is refused as a folder mounted without the right to execute refuses it.
    QStringList started;
    // Records each path it is asked to start and answers as a refused start would, with the
    // failure code for PermissionDenied.
    const auto refuse = [&](const QString& program) {
        started << program;
        RunOutcome refused;
        refused.exitCode = StartFailureCode(FailureNumber::PermissionDenied);
        return refused;
    };
    const RunOutcome outcome = transcoder.run(refuse);
    QCOMPARE(outcome.exitCode, StartFailureCode(FailureNumber::PermissionDenied));
    // Two starts: the copy in TEMP, then the same bytes moved under the cache folder.
    QCOMPARE(started.size(), 2);
    QCOMPARE(started[0], first + u"/ffmpeg"_s);
    // The move takes the whole TEMP folder away, not only the file.
    QVERIFY(!QFileInfo::exists(first));
    const QString moved = transcoder.path();
    QCOMPARE(started[1], moved);
    QVERIFY2(moved.startsWith(cache + u"/quillmere/quillmere-"_s), qPrintable(moved));
    QCOMPARE(Fixtures::ReadFile(moved), bytes);
    // Moved once only.
    transcoder.run(refuse);
    // A refused start of the moved copy is not moved again: one start more, same path.
    QCOMPARE(started.size(), 3);
    QCOMPARE(transcoder.path(), moved);
    transcoder.remove();
    QVERIFY(!QFileInfo::exists(QFileInfo(moved).absolutePath()));
    // The cache's quillmere folder holds nothing once the moved copy is removed.
    QVERIFY(QDir(cache + u"/quillmere"_s).isEmpty());
    QCOMPARE(Fixtures::FolderEntries(temp), QStringList());
}

void TranscoderFileTest::failsWhenNoPlaceIsLeft() {
    // No temporary folder, and a plain file where the cache folder should be.
    qputenv("TEMP", QFile::encodeName(work->filePath(u"missing"_s)));
    // A plain file at the cache path, so making the cache folder fails with "Not a directory".
    QVERIFY(Fixtures::WriteFile(cache));
    TranscoderFile transcoder;
    try {
        transcoder.prepare(bytes);
        QFAIL("no place was left, yet the transcoder was prepared");
    } catch (const Failure& failure) {
        // Both places and why each refused.
        QVERIFY2(failure.description().contains(work->filePath(u"missing"_s)) &&
                     failure.description().contains(u"Not a directory"_s),
                 qPrintable(failure.description()));
    }
    // A failed prepare leaves no path.
    QVERIFY(transcoder.path().isEmpty());
}

void TranscoderFileTest::emptyBytesAreRefused() {
    TranscoderFile transcoder;
    // Empty bytes throw a Failure before anything is written to TEMP.
    QVERIFY_THROWS_EXCEPTION(Failure, transcoder.prepare({}));
    QCOMPARE(Fixtures::FolderEntries(temp), QStringList());
}

QUILLMERE_TEST_MAIN(TranscoderFileTest)
#include "tst_transcoderfile.moc"
