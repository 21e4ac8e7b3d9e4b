#include "Fixtures.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/TranscoderFile.h"
#include "platform/Failure.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct stat Lstat(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        info.st_ino = 0;
    return info;
}

// Dates a planted entry far back, so that a copy written anew can be told from it.
bool Backdate(const QString& path) {
    const struct timespec old[2] = {{946684800, 0}, {946684800, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW) ==
           0;
}

bool WriteWithMode(const QString& path, const QByteArray& bytes, mode_t mode) {
    return Fixtures::WriteFile(path, bytes) &&
           ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

} // namespace

class TranscoderFileTest : public QObject {
    Q_OBJECT
public:
    enum class Planted {
        Nothing,
        GenuineOwnerOnly,
        DifferentBytes,
        GenuineWritableByOthers,
        GenuineWritableByGroup,
        GenuineNotExecutable,
        LinkToGenuine,
        GenuineOfOtherUser,
        Folder,
        Pipe,
        NothingInOpenFolder,
        NothingInStickyFolder,
    };
    enum class Place { TranscoderPath, PrivateInTemp, PrivateInCache };
    Q_ENUM(Planted)
    Q_ENUM(Place)

private slots:
    void init();
    void cleanup();
    void preparesACheckedCopy_data();
    void preparesACheckedCopy();
    void preparedCopyRuns();
    void movesOnceToTheCacheFolder();
    void failsWhenNoPlaceIsLeft();
    void emptyBytesAreRefused();

private:
    QByteArray bytes;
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
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
}

void TranscoderFileTest::cleanup() {
    // Let the temporary folder remove everything, whatever a test changed.
    ::chmod(QFile::encodeName(temp).constData(), 0700);
    work.reset();
}

void TranscoderFileTest::preparesACheckedCopy_data() {
    QTest::addColumn<Planted>("planted");
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("reused");
    QTest::newRow("nothing there") << Planted::Nothing << Place::TranscoderPath << false;
    QTest::newRow("genuine, owner only")
        << Planted::GenuineOwnerOnly << Place::TranscoderPath << true;
    QTest::newRow("other bytes") << Planted::DifferentBytes << Place::TranscoderPath << false;
    QTest::newRow("genuine, writable by others")
        << Planted::GenuineWritableByOthers << Place::TranscoderPath << false;
    QTest::newRow("genuine, writable by the group")
        << Planted::GenuineWritableByGroup << Place::TranscoderPath << false;
    QTest::newRow("genuine, not executable")
        << Planted::GenuineNotExecutable << Place::TranscoderPath << false;
    QTest::newRow("link to a genuine copy")
        << Planted::LinkToGenuine << Place::TranscoderPath << false;
    if (Fixtures::IsRoot())
        QTest::newRow("genuine, of another user")
            << Planted::GenuineOfOtherUser << Place::TranscoderPath << false;
    QTest::newRow("folder in the way") << Planted::Folder << Place::PrivateInTemp << false;
    QTest::newRow("pipe in the way") << Planted::Pipe << Place::TranscoderPath << false;
    QTest::newRow("temporary folder open to all")
        << Planted::NothingInOpenFolder << Place::PrivateInCache << false;
    QTest::newRow("temporary folder open to all, sticky")
        << Planted::NothingInStickyFolder << Place::TranscoderPath << false;
}

void TranscoderFileTest::preparesACheckedCopy() {
    QFETCH(Planted, planted);
    QFETCH(Place, place);
    QFETCH(bool, reused);

    const QString target = TranscoderPath();
    QCOMPARE(target, temp + u"/ffmpeg"_s);
    const QString elsewhere = work->filePath(u"elsewhere"_s);
    QByteArray other = bytes;
    other[other.size() / 2] = char(other[other.size() / 2] ^ 0x55);
    switch (planted) {
    case Planted::Nothing:
        break;
    case Planted::GenuineOwnerOnly:
        QVERIFY(WriteWithMode(target, bytes, 0700));
        break;
    case Planted::DifferentBytes:
        QVERIFY(WriteWithMode(target, other, 0700));
        break;
    case Planted::GenuineWritableByOthers:
        QVERIFY(WriteWithMode(target, bytes, 0777));
        break;
    case Planted::GenuineWritableByGroup:
        QVERIFY(WriteWithMode(target, bytes, 0770));
        break;
    case Planted::GenuineNotExecutable:
        QVERIFY(WriteWithMode(target, bytes, 0600));
        break;
    case Planted::LinkToGenuine:
        QVERIFY(WriteWithMode(elsewhere, bytes, 0700));
        QVERIFY(QFile::link(elsewhere, target));
        break;
    case Planted::GenuineOfOtherUser:
        QVERIFY(WriteWithMode(target, bytes, 0755));
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);
        break;
    case Planted::Folder:
        QVERIFY(QDir().mkpath(target + u"/inside"_s));
        break;
    case Planted::Pipe:
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        break;
    case Planted::NothingInOpenFolder:
        QCOMPARE(::chmod(QFile::encodeName(temp).constData(), 0777), 0);
        break;
    case Planted::NothingInStickyFolder:
        QCOMPARE(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
        break;
    }
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        QVERIFY(Backdate(target));

    TranscoderFile transcoder;
    transcoder.prepare(bytes);
    const QString path = transcoder.path();
    switch (place) {
    case Place::TranscoderPath:
        QCOMPARE(path, target);
        QCOMPARE(Lstat(path).st_mtim.tv_sec == 946684800, reused);
        break;
    case Place::PrivateInTemp:
        QCOMPARE(QFileInfo(path).dir().absolutePath().section(u'/', 0, -2), temp);
        break;
    case Place::PrivateInCache:
        QVERIFY2(path.startsWith(TranscoderFile::CacheFolder() + u"/quillmere-"_s),
                 qPrintable(path));
        QVERIFY(!QFile::exists(target));
        break;
    }
    QVERIFY(IsTrustedTranscoder(path, bytes));
    QCOMPARE(Lstat(path).st_mode & 07777, mode_t(0700));
    if (place != Place::TranscoderPath)
        QCOMPARE(Lstat(QFileInfo(path).absolutePath()).st_mode & 07777, mode_t(0700));

    transcoder.remove();
    QVERIFY(transcoder.path().isEmpty());
    QCOMPARE(Lstat(path).st_ino, ino_t(0));
    if (place != Place::TranscoderPath)
        QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
    if (planted == Planted::Folder)
        QVERIFY(QFileInfo(target + u"/inside"_s).isDir());
    if (planted == Planted::LinkToGenuine) {
        QFile untouched(elsewhere);
        QVERIFY(untouched.open(QIODevice::ReadOnly));
        QCOMPARE(untouched.readAll(), bytes);
    }
}

void TranscoderFileTest::preparedCopyRuns() {
    TranscoderFile transcoder;
    transcoder.prepare(bytes);
    QProcess process;
    process.start(transcoder.path(), {u"-hide_banner"_s, u"-version"_s});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(process.readAllStandardOutput().startsWith("ffmpeg version"));
    transcoder.remove();
}

void TranscoderFileTest::movesOnceToTheCacheFolder() {
    TranscoderFile transcoder;
    transcoder.prepare(bytes);
    QCOMPARE(transcoder.path(), TranscoderPath());
    QVERIFY(transcoder.canMoveToCacheFolder());
    transcoder.moveToCacheFolder();
    QVERIFY(!QFileInfo::exists(TranscoderPath()));
    const QString moved = transcoder.path();
    QVERIFY2(moved.startsWith(cache + u"/quillmere/quillmere-"_s), qPrintable(moved));
    QVERIFY(IsTrustedTranscoder(moved, bytes));
    QVERIFY(!transcoder.canMoveToCacheFolder());
    transcoder.remove();
    QVERIFY(!QFileInfo::exists(QFileInfo(moved).absolutePath()));
    QVERIFY(QDir(cache + u"/quillmere"_s).isEmpty());
}

void TranscoderFileTest::failsWhenNoPlaceIsLeft() {
    // No temporary folder, and a plain file where the cache folder should be.
    qputenv("TEMP", QFile::encodeName(work->filePath(u"missing"_s)));
    QVERIFY(Fixtures::WriteFile(cache));
    TranscoderFile transcoder;
    QVERIFY_THROWS_EXCEPTION(Failure, transcoder.prepare(bytes));
    QVERIFY(transcoder.path().isEmpty());
}

void TranscoderFileTest::emptyBytesAreRefused() {
    TranscoderFile transcoder;
    QVERIFY_THROWS_EXCEPTION(Failure, transcoder.prepare({}));
    QVERIFY(!QFileInfo::exists(TranscoderPath()));
}

QUILLMERE_TEST_MAIN(TranscoderFileTest)
#include "tst_transcoderfile.moc"
