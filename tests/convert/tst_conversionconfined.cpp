#include "Fixtures.h"
#include "RunFixture.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/TranscoderFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/statvfs.h>

using namespace Qt::StringLiterals;

// Conversion runs where the system refuses something: a folder the user cannot write to, a
// temporary folder whose files cannot be executed, a disk that fills up. They need rights
// that a test running as root does not lack, or mounts of their own, so this test program
// runs itself again, confined: as an unprivileged user, or inside a private mount namespace
// with a small filesystem mounted for it. The confined run is told its files through the
// environment.
class ConversionConfinedTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void unwritableOutputFolderFailsTheRow();
    void noexecTemporaryFolderRetriesFromTheCache();
    void noexecTemporaryFolderWithoutCacheSaysWhy();
    void fullDiskFailsTheRowsAndLeavesNothingPartial();

private:
    struct Result {
        QStringList messages;
        QStringList details;
        QStringList reports;
        bool busy;
    };
    static Result Convert(const QStringList& sources, const QString& outputFolder,
                          const WriteLimits& limits = {});
    static bool Confined() { return qEnvironmentVariableIsSet("QUILLMERE_CONFINED_SOURCE"); }
    // Runs the test function again in a private mount namespace where a tmpfs with the
    // options is mounted on the folder QUILLMERE_CONFINED_MOUNT; skips where no such
    // namespace can be made.
    void runWithMount(const char* function, const QString& options,
                      const QProcessEnvironment& extra = {});

    QTemporaryDir work;
    QString source;
};

ConversionConfinedTest::Result ConversionConfinedTest::Convert(const QStringList& sources,
                                                               const QString& outputFolder,
                                                               const WriteLimits& limits) {
    RunFixture run(EmbeddedTranscoderBytes);
    run.session.setWriteLimits(limits);
    if (outputFolder.isEmpty())
        run.useOption2();
    run.text1.setText(outputFolder);
    run.jobs.AddJobs(sources);
    run.run();
    Result result{run.dialogs.messages(), {}, run.dialogs.errorReports(), run.busy};
    for (const auto& shown : run.dialogs.ofKind(ScriptedDialogs::Kind::Message))
        result.details << shown.details;
    return result;
}

void ConversionConfinedTest::initTestCase() {
    if (Confined())
        return;
    QVERIFY(work.isValid());
    // The unprivileged run must reach the source and its folders.
    QVERIFY(QFile::setPermissions(work.path(), QFileDevice::Permissions(0x7755)));
    source = work.filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(source));
}

void ConversionConfinedTest::unwritableOutputFolderFailsTheRow() {
    if (Confined()) {
        if (!qEnvironmentVariableIsSet("QUILLMERE_CONFINED_OUTPUT"))
            QSKIP("only in the unprivileged run");
        const QString confinedSource = qEnvironmentVariable("QUILLMERE_CONFINED_SOURCE");
        const Result result =
            Convert({confinedSource}, qEnvironmentVariable("QUILLMERE_CONFINED_OUTPUT"));
        QCOMPARE(result.messages,
                 QStringList({u"Failed to convert "_s + confinedSource + u"."_s, u"Done."_s}));
        QVERIFY2(result.details[0].contains(u"Permission denied"_s), qPrintable(result.details[0]));
        QVERIFY(result.reports.isEmpty());
        QVERIFY(!result.busy);
        QCOMPARE(Fixtures::FolderEntries(TemporaryFolder()), QStringList());
        return;
    }
    const QString out = work.filePath(u"locked"_s);
    QVERIFY(QDir().mkpath(out));
    // Read and search only, for everybody; root's folder besides.
    QVERIFY(QFile::setPermissions(out, QFileDevice::Permissions(0x5555)));
    qputenv("QUILLMERE_CONFINED_SOURCE", QFile::encodeName(source));
    qputenv("QUILLMERE_CONFINED_OUTPUT", QFile::encodeName(out));
    QByteArray output;
    const int code = Fixtures::RunUnprivileged(QCoreApplication::applicationFilePath(),
                                               {u"unwritableOutputFolderFailsTheRow"_s}, &output);
    qunsetenv("QUILLMERE_CONFINED_SOURCE");
    qunsetenv("QUILLMERE_CONFINED_OUTPUT");
    QVERIFY2(code == 0, output.constData());
    QVERIFY2(output.contains("PASS   : ConversionConfinedTest::unwritableOutputFolderFailsTheRow"),
             output.constData());
    QVERIFY(QDir(out).isEmpty());
}

void ConversionConfinedTest::noexecTemporaryFolderRetriesFromTheCache() {
    if (Confined()) {
        if (qEnvironmentVariable("QUILLMERE_CONFINED_TEST") !=
            u"noexecTemporaryFolderRetriesFromTheCache"_s)
            QSKIP("only in its own confined run");
        const QString noexec = qEnvironmentVariable("QUILLMERE_CONFINED_MOUNT");
        struct statvfs volume {};
        QCOMPARE(::statvfs(QFile::encodeName(noexec).constData(), &volume), 0);
        QVERIFY2(volume.f_flag & ST_NOEXEC, "the temporary folder must be mounted noexec");
        QTemporaryDir cache;
        qputenv("TEMP", QFile::encodeName(noexec));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
        const QString confinedSource = qEnvironmentVariable("QUILLMERE_CONFINED_SOURCE");
        const Result result = Convert({confinedSource}, {});
        QCOMPARE(result.messages, QStringList{u"Done."_s});
        QVERIFY(result.reports.isEmpty());
        QString output = confinedSource;
        output.replace(u".flv"_s, u".mp3"_s);
        QCOMPARE(Fixtures::AudioCodec(output), u"mp3"_s);
        // Both copies are gone: the refused one and the one in the cache folder.
        QVERIFY(QDir(noexec).isEmpty());
        QVERIFY(QDir(cache.filePath(u"quillmere"_s)).isEmpty());
        return;
    }
    runWithMount("noexecTemporaryFolderRetriesFromTheCache", u"noexec,mode=0700"_s);
    QCOMPARE(Fixtures::AudioCodec(work.filePath(u"clip.mp3"_s)), u"mp3"_s);
}

void ConversionConfinedTest::noexecTemporaryFolderWithoutCacheSaysWhy() {
    if (Confined()) {
        if (qEnvironmentVariable("QUILLMERE_CONFINED_TEST") !=
            u"noexecTemporaryFolderWithoutCacheSaysWhy"_s)
            QSKIP("only in its own confined run");
        const QString noexec = qEnvironmentVariable("QUILLMERE_CONFINED_MOUNT");
        QTemporaryDir cache;
        // A plain file where the cache folder would be made.
        QVERIFY(Fixtures::WriteFile(cache.filePath(u"blocked"_s)));
        qputenv("TEMP", QFile::encodeName(noexec));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.filePath(u"blocked"_s)));
        const QString confinedSource = qEnvironmentVariable("QUILLMERE_CONFINED_SOURCE");
        const Result result = Convert({confinedSource}, {});
        QCOMPARE(result.messages,
                 QStringList({u"Failed to convert "_s + confinedSource + u"."_s, u"Done."_s}));
        QVERIFY(result.reports.isEmpty());
        // Both refusals are named: the start from the temporary folder and the cache folder.
        QVERIFY2(result.details[0].contains(u"cannot be started"_s) &&
                     result.details[0].contains(noexec) &&
                     result.details[0].contains(u"Not a directory"_s),
                 qPrintable(result.details[0]));
        QVERIFY(QDir(noexec).isEmpty());
        return;
    }
    QFile::remove(work.filePath(u"clip.mp3"_s));
    runWithMount("noexecTemporaryFolderWithoutCacheSaysWhy", u"noexec,mode=0700"_s);
    QVERIFY(!QFileInfo::exists(work.filePath(u"clip.mp3"_s)));
}

void ConversionConfinedTest::fullDiskFailsTheRowsAndLeavesNothingPartial() {
    if (Confined()) {
        if (qEnvironmentVariable("QUILLMERE_CONFINED_TEST") !=
            u"fullDiskFailsTheRowsAndLeavesNothingPartial"_s)
            QSKIP("only in its own confined run");
        const QString disk = qEnvironmentVariable("QUILLMERE_CONFINED_MOUNT");
        const QString older = disk + u"/long.mp3"_s;
        const QByteArray olderResult = "an older result, to be kept byte for byte";
        QVERIFY(Fixtures::WriteFile(older, olderResult));
        // Fills the disk up to a little room, less than either result needs.
        struct statvfs volume {};
        QCOMPARE(::statvfs(QFile::encodeName(disk).constData(), &volume), 0);
        const qint64 room = 48 * 1024;
        const qint64 filler = qint64(volume.f_bavail) * qint64(volume.f_frsize) - room;
        QVERIFY(filler > 0);
        QVERIFY(Fixtures::WriteFile(disk + u"/filler"_s, QByteArray(filler, 'x')));
        const QStringList sources = qEnvironmentVariable("QUILLMERE_CONFINED_ROWS").split(u'\n');
        // No free space kept: the transcoder's own failure to write is what is tested here,
        // not the run stopping it before (tst_stoppedrows).
        WriteLimits noneKept;
        noneKept.reservedShare = 0;
        noneKept.reservedBytes = 0;
        const Result result = Convert(sources, disk, noneKept);
        QCOMPARE(result.messages,
                 QStringList({u"Failed to convert "_s + sources[0] + u"."_s,
                              u"Failed to convert "_s + sources[1] + u"."_s, u"Done."_s}));
        QVERIFY(result.reports.isEmpty());
        for (const QString& details : result.details.mid(0, 2))
            QVERIFY2(details.contains(u"No space left on device"_s), qPrintable(details));
        QFile kept(older);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), olderResult);
        QCOMPARE(Fixtures::FolderEntries(disk), QStringList({u"filler"_s, u"long.mp3"_s}));
        return;
    }
    // A minute of sound gives about 235 KB of MP3; twenty seconds about 80 KB.
    const QString longSource = work.filePath(u"full/long.flv"_s);
    const QString shortSource = work.filePath(u"full/short.flv"_s);
    QVERIFY(Fixtures::MakeFlv(longSource, 60.0));
    QVERIFY(Fixtures::MakeFlv(shortSource, 20.0));
    QProcessEnvironment extra;
    extra.insert(u"QUILLMERE_CONFINED_ROWS"_s, longSource + u"\n"_s + shortSource);
    runWithMount("fullDiskFailsTheRowsAndLeavesNothingPartial", u"size=1m,mode=0755"_s, extra);
}

void ConversionConfinedTest::runWithMount(const char* function, const QString& options,
                                          const QProcessEnvironment& extra) {
    if (!Fixtures::IsRoot() || QStandardPaths::findExecutable(u"unshare"_s).isEmpty())
        QSKIP("mounting a filesystem needs root and unshare");
    // Inside a chroot the root is no mount point and cannot be made private.
    if (QProcess::execute(u"unshare"_s,
                          {u"--mount"_s, u"--propagation"_s, u"private"_s, u"true"_s}) != 0)
        QSKIP("this machine cannot make a private mount namespace");
    const QString mountPoint = work.filePath(QString::fromLatin1(function));
    QVERIFY(QDir().mkpath(mountPoint));
    QProcess confined;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    environment.insert(u"QUILLMERE_CONFINED_SOURCE"_s, source);
    environment.insert(u"QUILLMERE_CONFINED_MOUNT"_s, mountPoint);
    environment.insert(u"QUILLMERE_CONFINED_TEST"_s, QString::fromLatin1(function));
    confined.setProcessEnvironment(environment);
    confined.setProcessChannelMode(QProcess::MergedChannels);
    confined.start(u"unshare"_s, {u"--mount"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s,
                                  u"mount -t tmpfs -o \"$3\" quillmere-test \"$1\" && "_s
                                  u"exec \"$2\" \"$4\""_s,
                                  u"sh"_s, mountPoint, QCoreApplication::applicationFilePath(),
                                  options, QString::fromLatin1(function)});
    QVERIFY(confined.waitForFinished(120000));
    const QByteArray output = confined.readAll();
    QVERIFY2(confined.exitStatus() == QProcess::NormalExit && confined.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : ConversionConfinedTest::" + QByteArray(function)),
             output.constData());
}

QUILLMERE_TEST_MAIN(ConversionConfinedTest)
#include "tst_conversionconfined.moc"
