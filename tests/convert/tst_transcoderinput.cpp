#include "Fixtures.h"
#include "HangWatchdog.h"
#include "RunFixture.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Makes a media file with ffmpeg from a second of a sine tone (and a test picture where the
// arguments ask for video).
bool MakeMedia(const QString& path, const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(u"ffmpeg"_s,
                 QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-nostdin"_s, u"-y"_s,
                             u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=1"_s} +
                     arguments + QStringList{path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

} // namespace

// The transcoder reads only the file on the row: every kind of real media file converts,
// and a file that would send the transcoder elsewhere fails its row at once.
class TranscoderInputTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void mediaFilesConvert_data();
    void mediaFilesConvert();
    void filesThatPointElsewhereFailTheirRow_data();
    void filesThatPointElsewhereFailTheirRow();

private:
    QTemporaryDir media;
    QString clip;
    std::unique_ptr<QTemporaryDir> work;
};

void TranscoderInputTest::initTestCase() {
    QVERIFY(media.isValid());
    clip = media.filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(clip, 2.0));
}

void TranscoderInputTest::init() {
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

void TranscoderInputTest::mediaFilesConvert_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    const auto flv = [](const char* codec, const char* rate) {
        return QStringList{u"-c:a"_s, QString::fromLatin1(codec),
                           u"-ar"_s,  QString::fromLatin1(rate),
                           u"-f"_s,   u"flv"_s};
    };
    QTest::newRow("FLV, MP3") << "a.flv" << flv("libmp3lame", "44100");
    QTest::newRow("FLV, AAC") << "a.flv" << flv("aac", "44100");
    QTest::newRow("FLV, ADPCM") << "a.flv" << flv("adpcm_swf", "22050");
    QTest::newRow("FLV, Nellymoser") << "a.flv" << flv("nellymoser", "22050");
    QTest::newRow("FLV, Speex") << "a.flv" << flv("libspeex", "16000");
    QTest::newRow("FLV, PCM") << "a.flv" << flv("pcm_s16le", "44100");
    QTest::newRow("MP4") << "a.mp4" << QStringList{};
    QTest::newRow("M4A") << "a.m4a" << QStringList{};
    QTest::newRow("MOV") << "a.mov" << QStringList{};
    QTest::newRow("MKV") << "a.mkv" << QStringList{};
    QTest::newRow("WebM") << "a.webm" << QStringList{};
    QTest::newRow("AVI") << "a.avi" << QStringList{};
    QTest::newRow("MPEG-TS") << "a.ts" << QStringList{};
    QTest::newRow("OGG") << "a.ogg" << QStringList{};
    QTest::newRow("WAV") << "a.wav" << QStringList{};
    QTest::newRow("MP3") << "a.mp3" << QStringList{};
    QTest::newRow("AAC") << "a.aac" << QStringList{};
    QTest::newRow("FLAC") << "a.flac" << QStringList{};
    QTest::newRow("WMA") << "a.wma" << QStringList{};
    // Any extension: the folder add takes every file.
    QTest::newRow("FLV content under another name") << "a.dat" << flv("libmp3lame", "44100");
}

void TranscoderInputTest::mediaFilesConvert() {
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    const QString source = work->filePath(u"src/"_s + name);
    QVERIFY(QDir().mkpath(work->filePath(u"src"_s)));
    QVERIFY(MakeMedia(source, arguments));
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));

    RunFixture run(EmbeddedTranscoderBytes);
    run.text1.setText(out);
    run.jobs.AddJob(source);
    run.run();

    QVERIFY2(run.dialogs.messages() == QStringList{u"Done."_s},
             qPrintable(run.dialogs.shown.value(0).details));
    const QString result = out + u"/"_s + QFileInfo(name).completeBaseName() + u".mp3"_s;
    QCOMPARE(Fixtures::AudioCodec(result), u"mp3"_s);
    QVERIFY(qAbs(Fixtures::AudioSeconds(result) - 1.0) < 0.3);
}

void TranscoderInputTest::filesThatPointElsewhereFailTheirRow_data() {
    // What video.flv holds; %1 stands for the path of a real FLV file beside it, %2 for the
    // file's own path.
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("playlist of another file")
        << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n%1\n#EXT-X-ENDLIST\n");
    QTest::newRow("live playlist whose parts never come")
        << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nnext.ts\n");
    QTest::newRow("file list of another file") << QByteArray("ffconcat version 1.0\nfile '%1'\n");
    QTest::newRow("file list that holds itself")
        << QByteArray("ffconcat version 1.0\nfile '%2'\nfile '%2'\n");
    QTest::newRow("file list of an image sequence")
        << QByteArray("ffconcat version 1.0\nfile 'frame%03d.png'\n");
    QTest::newRow("stream description of a network input")
        << QByteArray("v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
                      "m=audio 5004 RTP/AVP 14\n");
}

void TranscoderInputTest::filesThatPointElsewhereFailTheirRow() {
    QFETCH(QByteArray, content);
    const QString other = work->filePath(u"src/other.flv"_s);
    QVERIFY(QDir().mkpath(work->filePath(u"src"_s)));
    QVERIFY(QFile::copy(clip, other));
    const QString crafted = work->filePath(u"src/video.flv"_s);
    QVERIFY(Fixtures::WriteFile(
        crafted,
        content.replace("%1", QFile::encodeName(other)).replace("%2", QFile::encodeName(crafted))));
    const QString real = work->filePath(u"src/real.flv"_s);
    QVERIFY(QFile::copy(clip, real));
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));

    // A transcoder that is still at it after half a minute would be at it for ever.
    const HangWatchdog watchdog(30000);
    RunFixture run(EmbeddedTranscoderBytes);
    run.text1.setText(out);
    run.jobs.AddJobs({crafted, real});
    run.run();

    QVERIFY2(!watchdog.fired(), "the transcoder was still reading after half a minute");
    QCOMPARE(run.dialogs.messages(),
             QStringList({u"Failed to convert "_s + crafted + u"."_s, u"Done."_s}));
    const QString details = run.dialogs.shown[0].details;
    QVERIFY2(details.startsWith(crafted + u" is not a media file that is converted"_s),
             qPrintable(details));
    // Nothing was made of what it points to; the batch went on.
    QCOMPARE(Fixtures::FolderEntries(out), QStringList{u"real.mp3"_s});
    QCOMPARE(Fixtures::AudioCodec(out + u"/real.mp3"_s), u"mp3"_s);
}

QUILLMERE_TEST_MAIN(TranscoderInputTest)
#include "tst_transcoderinput.moc"
