#include "Fixtures.h"
#include "HangWatchdog.h"
#include "RunFixture.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPollMs = 20;

bool MakeMedia(const QString& path, const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s,
                                          u"-nostdin"_s, u"-y"_s} +
                                  arguments + QStringList{path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

} // namespace

// A row whose transcoder writes nothing for long, or would fill the output's disk, is
// stopped with its reason, its unfinished output removed, and the run goes on with the next
// row. The limits are the test's own, so that the rows end in seconds. The full disk is a
// small filesystem of its own: this test program runs itself again in a private mount
// namespace with a tmpfs mounted for it.
class StoppedRowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rowThatWritesNothingIsStopped();
    void rowThatWouldFillTheDiskIsStopped();

private:
    static bool Confined() { return qEnvironmentVariableIsSet("QUILLMERE_STOPPED_DISK"); }

    QTemporaryDir work;
    QString clip;
};

void StoppedRowsTest::initTestCase() {
    if (Confined())
        return;
    QVERIFY(work.isValid());
    clip = work.filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(clip));
}

void StoppedRowsTest::rowThatWritesNothingIsStopped() {
    if (Confined())
        QSKIP("only outside the confined run");
    // The start of a real FLV, then 15 TB of nothing: the transcoder reads zeros for days
    // and writes nothing after its header. The file takes 4 KB on the disk.
    const QString sparse = work.filePath(u"src/sparse.flv"_s);
    QFile real(clip);
    QVERIFY(real.open(QIODevice::ReadOnly));
    QVERIFY(Fixtures::WriteFile(sparse, real.read(4096)));
    QFile file(sparse);
    QVERIFY(file.resize(qint64{15} * 1000 * 1000 * 1000 * 1000));
    const QString next = work.filePath(u"src/next.flv"_s);
    QVERIFY(QFile::copy(clip, next));
    const QString out = work.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));

    const HangWatchdog watchdog(60000);
    RunFixture run(EmbeddedTranscoderBytes, kPollMs);
    WriteLimits limits;
    limits.stallMs = 2000;
    run.session.setWriteLimits(limits);
    run.text1.setText(out);
    run.jobs.AddJobs({sparse, next});
    run.run();

    QVERIFY2(!watchdog.fired(), "the row was still running after a minute");
    QCOMPARE(run.dialogs.messages(),
             QStringList({u"Failed to convert "_s + sparse + u"."_s, u"Done."_s}));
    const QString details = run.dialogs.shown[0].details;
    QVERIFY2(details.startsWith(u"The transcoder converting "_s + sparse +
                                u" was stopped: nothing was written for 2 seconds."_s),
             qPrintable(details));
    // Its hidden output is gone; the next row converted.
    QCOMPARE(Fixtures::FolderEntries(out), QStringList{u"next.mp3"_s});
    QCOMPARE(Fixtures::AudioCodec(out + u"/next.mp3"_s), u"mp3"_s);
}

void StoppedRowsTest::rowThatWouldFillTheDiskIsStopped() {
    if (Confined()) {
        const QString disk = qEnvironmentVariable("QUILLMERE_STOPPED_DISK");
        const QString silence = qEnvironmentVariable("QUILLMERE_STOPPED_SILENCE");
        const QString next = qEnvironmentVariable("QUILLMERE_STOPPED_NEXT");
        RunFixture run(EmbeddedTranscoderBytes, kPollMs);
        run.text1.setText(disk);
        run.jobs.AddJobs({silence, next});
        run.run();

        QCOMPARE(run.dialogs.messages(),
                 QStringList({u"Failed to convert "_s + silence + u"."_s, u"Done."_s}));
        const QString details = run.dialogs.shown[0].details;
        QVERIFY2(details.startsWith(u"The transcoder converting "_s + silence +
                                    u" was stopped: the disk holding "_s + disk +
                                    u" would be full."_s),
                 qPrintable(details));
        // Stopped before the disk was full: the transcoder never failed to write.
        QVERIFY2(!details.contains(u"No space left"_s), qPrintable(details));
        QCOMPARE(Fixtures::FolderEntries(disk), QStringList{u"after.mp3"_s});
        QCOMPARE(Fixtures::AudioCodec(disk + u"/after.mp3"_s), u"mp3"_s);
        return;
    }
    if (!Fixtures::IsRoot() || QStandardPaths::findExecutable(u"unshare"_s).isEmpty())
        QSKIP("mounting a filesystem needs root and unshare");
    if (QProcess::execute(u"unshare"_s,
                          {u"--mount"_s, u"--propagation"_s, u"private"_s, u"true"_s}) != 0)
        QSKIP("this machine cannot make a private mount namespace");
    const QString silence = work.filePath(u"src/silence.flv"_s);
    const QString next = work.filePath(u"src/after.flv"_s);
    // An hour of silence: a small file whose MP3 takes 56 MB, on a disk of 8 MiB that keeps
    // 5 % free. The file is FLAC, whatever its name says.
    QVERIFY(QDir().mkpath(work.filePath(u"src"_s)));
    QVERIFY(MakeMedia(silence, {u"-f"_s, u"lavfi"_s, u"-i"_s,
                                u"anullsrc=channel_layout=stereo:sample_rate=44100"_s, u"-t"_s,
                                u"3600"_s, u"-c:a"_s, u"flac"_s, u"-f"_s, u"flac"_s}));
    QVERIFY(QFileInfo(silence).size() < 2 * 1024 * 1024);
    QVERIFY(QFile::copy(clip, next));
    const QString disk = work.filePath(u"disk"_s);
    QVERIFY(QDir().mkpath(disk));

    QProcess confined;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLMERE_STOPPED_DISK"_s, disk);
    environment.insert(u"QUILLMERE_STOPPED_SILENCE"_s, silence);
    environment.insert(u"QUILLMERE_STOPPED_NEXT"_s, next);
    confined.setProcessEnvironment(environment);
    confined.setProcessChannelMode(QProcess::MergedChannels);
    confined.start(u"unshare"_s,
                   {u"--mount"_s, u"--propagation"_s, u"private"_s, u"sh"_s, u"-c"_s,
                    u"mount -t tmpfs -o size=8m quillmere-test \"$1\" && exec \"$2\" \"$3\""_s,
                    u"sh"_s, disk, QCoreApplication::applicationFilePath(),
                    u"rowThatWouldFillTheDiskIsStopped"_s});
    QVERIFY(confined.waitForFinished(120000));
    const QByteArray output = confined.readAll();
    QVERIFY2(confined.exitStatus() == QProcess::NormalExit && confined.exitCode() == 0,
             output.constData());
    QVERIFY2(output.contains("PASS   : StoppedRowsTest::rowThatWouldFillTheDiskIsStopped"),
             output.constData());
}

QUILLMERE_TEST_MAIN(StoppedRowsTest)
#include "tst_stoppedrows.moc"
