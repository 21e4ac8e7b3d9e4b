#include "Fixtures.h"
#include "HangWatchdog.h"
#include "RunFixture.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/InputFormats.h"
#include "convert/ProcessRunner.h"
#include "convert/SourceLink.h"
#include "convert/TranscoderCommand.h"
#include "convert/TranscoderFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs ffmpeg with the arguments, keeping its standard output where asked; true when it
// ended with code 0.
bool RunFfmpeg(const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-nostdin"_s} + arguments);
    const bool ended = ffmpeg.waitForFinished(60000);
    if (output)
        *output = ffmpeg.readAllStandardOutput();
    return ended && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// A second of a sine tone as ffmpeg writes it with the arguments (a test picture too where
// they ask for video), or as raw samples on standard output when the path is "-".
bool MakeMedia(const QString& path, const QStringList& arguments, QByteArray* raw = nullptr) {
    return RunFfmpeg(QStringList{u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                 u"sine=frequency=440:duration=1"_s} +
                         arguments + QStringList{path},
                     raw);
}

// What the plain command makes of the file: the seconds of its MP3, or -1.
double PlainCommandSeconds(const QString& source, const QString& mp3) {
    if (!RunFfmpeg({u"-loglevel"_s, u"error"_s, u"-y"_s, u"-i"_s, source, u"-f"_s, u"mp3"_s, mp3}))
        return -1;
    return Fixtures::AudioSeconds(mp3);
}

void AppendBigEndian(QByteArray& bytes, quint64 value, int size) {
    for (int i = size - 1; i >= 0; --i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

void AppendLittleEndian(QByteArray& bytes, quint64 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Formats that ffmpeg reads but does not write; the test writes their headers itself.
enum class Made {
    // ffmpeg writes the file with the row's arguments.
    ByFfmpeg,
    // An IFF 8SVX sound: a second of 8-bit samples that ffmpeg makes, in a FORM.
    EightSvx,
    // A DSD stream file: a second of stereo DSD silence.
    Dsf,
    // A ProTracker module that plays one note of a square wave.
    TrackerModule,
    // An MP3 that ffmpeg writes, after 256 KiB of zeros.
    LeadingZeros,
};

QByteArray EightSvx(const QByteArray& samples) {
    constexpr int kRate = 8000;
    QByteArray header;
    AppendBigEndian(header, samples.size(), 4); // one-shot samples
    AppendBigEndian(header, 0, 4);              // repeat samples
    AppendBigEndian(header, 0, 4);              // samples per cycle
    AppendBigEndian(header, kRate, 2);
    header.append('\1');                 // octaves
    header.append('\0');                 // not compressed
    AppendBigEndian(header, 0x10000, 4); // full volume
    QByteArray chunks = "VHDR";
    AppendBigEndian(chunks, header.size(), 4);
    chunks += header + "BODY";
    AppendBigEndian(chunks, samples.size(), 4);
    chunks += samples;
    if (samples.size() % 2 != 0)
        chunks.append('\0');
    QByteArray file = "FORM";
    AppendBigEndian(file, 4 + chunks.size(), 4);
    return file + "8SVX" + chunks;
}

QByteArray Dsf() {
    constexpr quint64 kRate = 2822400;
    constexpr int kChannels = 2;
    constexpr int kBlock = 4096;
    const quint64 blocks = (kRate / 8 + kBlock - 1) / kBlock;
    // 0x69 is DSD's silence pattern.
    const QByteArray data(static_cast<qsizetype>(blocks * kBlock * kChannels), '\x69');
    QByteArray format = "fmt ";
    AppendLittleEndian(format, 52, 8);
    AppendLittleEndian(format, 1, 4); // version
    AppendLittleEndian(format, 0, 4); // raw DSD
    AppendLittleEndian(format, 2, 4); // stereo
    AppendLittleEndian(format, kChannels, 4);
    AppendLittleEndian(format, kRate, 4);
    AppendLittleEndian(format, 1, 4);     // bits per sample
    AppendLittleEndian(format, kRate, 8); // samples per channel: one second
    AppendLittleEndian(format, kBlock, 4);
    AppendLittleEndian(format, 0, 4);
    QByteArray chunk = "data";
    AppendLittleEndian(chunk, 12 + data.size(), 8);
    chunk += data;
    QByteArray file = "DSD ";
    AppendLittleEndian(file, 28, 8);
    AppendLittleEndian(file, 28 + format.size() + chunk.size(), 8);
    AppendLittleEndian(file, 0, 8); // no metadata
    return file + format + chunk;
}

QByteArray TrackerModule() {
    constexpr int kSampleBytes = 256;
    constexpr int kPeriodC3 = 428;
    QByteArray file = QByteArray("quillmere test").leftJustified(20, '\0');
    // Sample 1: a square wave, looped; samples 2 to 31 empty.
    file += QByteArray("tone").leftJustified(22, '\0');
    AppendBigEndian(file, kSampleBytes / 2, 2);
    file += QByteArray("\0\x40", 2); // no fine tune, full volume
    AppendBigEndian(file, 0, 2);
    AppendBigEndian(file, kSampleBytes / 2, 2);
    for (int i = 1; i < 31; ++i) {
        file += QByteArray(22 + 6, '\0');
        file[file.size() - 1] = '\1'; // a loop of one word: none
    }
    file += QByteArray("\1\x7f", 2); // one position in the song
    file += QByteArray(128, '\0');   // it plays pattern 0
    file += "M.K.";
    QByteArray pattern(64 * 4 * 4, '\0');
    pattern[0] = static_cast<char>(kPeriodC3 >> 8);
    pattern[1] = static_cast<char>(kPeriodC3 & 0xff);
    pattern[2] = '\x10'; // sample 1
    file += pattern;
    for (int i = 0; i < kSampleBytes; ++i)
        file.append((i / 16) % 2 == 0 ? '\x40' : '\xc0');
    return file;
}

bool MakeSource(Made made, const QString& path, const QStringList& arguments) {
    switch (made) {
    case Made::ByFfmpeg:
        return MakeMedia(path, arguments);
    case Made::EightSvx: {
        QByteArray samples;
        return MakeMedia(u"-"_s, {u"-ar"_s, u"8000"_s, u"-ac"_s, u"1"_s, u"-f"_s, u"s8"_s},
                         &samples) &&
               Fixtures::WriteFile(path, EightSvx(samples));
    }
    case Made::Dsf:
        return Fixtures::WriteFile(path, Dsf());
    case Made::TrackerModule:
        return Fixtures::WriteFile(path, TrackerModule());
    case Made::LeadingZeros: {
        const QString plain = path + u".plain.mp3"_s;
        QFile mp3(plain);
        const bool written =
            MakeMedia(plain, {}) && mp3.open(QIODevice::ReadOnly) &&
            Fixtures::WriteFile(path, QByteArray(256 * 1024, '\0') + mp3.readAll());
        mp3.remove();
        return written;
    }
    }
    return false;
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
    void tagsThatReadLikeARefusalConvert_data();
    void tagsThatReadLikeARefusalConvert();
    void everyInstalledDemuxerIsDecided();
    void theTranscoderOpensFilesOnly_data();
    void theTranscoderOpensFilesOnly();
    void theSourceLinkGoesWithTheRunsFolder();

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
    QTest::addColumn<Made>("made");
    QTest::addColumn<QStringList>("arguments");
    const auto flv = [](const char* codec, const char* rate) {
        return QStringList{u"-c:a"_s, QString::fromLatin1(codec),
                           u"-ar"_s,  QString::fromLatin1(rate),
                           u"-f"_s,   u"flv"_s};
    };
    const auto as = [](const QString& arguments) { return arguments.split(u' '); };
    const Made ffmpeg = Made::ByFfmpeg;
    QTest::newRow("FLV, MP3") << "a.flv" << ffmpeg << flv("libmp3lame", "44100");
    QTest::newRow("FLV, AAC") << "a.flv" << ffmpeg << flv("aac", "44100");
    QTest::newRow("FLV, ADPCM") << "a.flv" << ffmpeg << flv("adpcm_swf", "22050");
    QTest::newRow("FLV, Nellymoser") << "a.flv" << ffmpeg << flv("nellymoser", "22050");
    QTest::newRow("FLV, Speex") << "a.flv" << ffmpeg << flv("libspeex", "16000");
    QTest::newRow("FLV, PCM") << "a.flv" << ffmpeg << flv("pcm_s16le", "44100");
    QTest::newRow("MP4") << "a.mp4" << ffmpeg << QStringList{};
    QTest::newRow("M4A") << "a.m4a" << ffmpeg << QStringList{};
    QTest::newRow("MOV") << "a.mov" << ffmpeg << QStringList{};
    QTest::newRow("MKV") << "a.mkv" << ffmpeg << QStringList{};
    QTest::newRow("WebM") << "a.webm" << ffmpeg << QStringList{};
    QTest::newRow("AVI") << "a.avi" << ffmpeg << QStringList{};
    QTest::newRow("MPEG-TS") << "a.ts" << ffmpeg << QStringList{};
    QTest::newRow("OGG") << "a.ogg" << ffmpeg << QStringList{};
    QTest::newRow("WAV") << "a.wav" << ffmpeg << QStringList{};
    QTest::newRow("MP3") << "a.mp3" << ffmpeg << QStringList{};
    QTest::newRow("AAC") << "a.aac" << ffmpeg << QStringList{};
    QTest::newRow("FLAC") << "a.flac" << ffmpeg << QStringList{};
    QTest::newRow("WMA") << "a.wma" << ffmpeg << QStringList{};
    // Any extension: the folder add takes every file.
    QTest::newRow("FLV content under another name")
        << "a.dat" << ffmpeg << flv("libmp3lame", "44100");
    // Formats that only their own demuxer reads.
    QTest::newRow("TrueHD") << "a.thd" << ffmpeg
                            << as(u"-ar 48000 -ac 2 -c:a truehd -strict -2 -f truehd"_s);
    QTest::newRow("MLP") << "a.mlp" << ffmpeg
                         << as(u"-ar 48000 -ac 2 -c:a mlp -strict -2 -f mlp"_s);
    QTest::newRow("LATM") << "a.latm" << ffmpeg << as(u"-c:a aac -f latm"_s);
    QTest::newRow("GSM") << "a.gsm" << ffmpeg << as(u"-ar 8000 -ac 1 -c:a libgsm -f gsm"_s);
    QTest::newRow("ADX") << "a.adx" << ffmpeg << as(u"-c:a adpcm_adx -f adx"_s);
    QTest::newRow("SoX") << "a.sox" << ffmpeg << as(u"-f sox"_s);
    QTest::newRow("IRCAM") << "a.sf" << ffmpeg << as(u"-f ircam"_s);
    QTest::newRow("SMAF") << "a.mmf" << ffmpeg << as(u"-ar 8000 -ac 1 -f mmf"_s);
    QTest::newRow("S/PDIF") << "a.spdif" << ffmpeg << as(u"-c:a ac3 -f spdif"_s);
    QTest::newRow("Codec2") << "a.c2" << ffmpeg
                            << as(u"-ar 8000 -ac 1 -c:a libcodec2 -mode 3200 -f codec2"_s);
    QTest::newRow("AST") << "a.ast" << ffmpeg << as(u"-c:a pcm_s16be_planar -f ast"_s);
    QTest::newRow("APM") << "a.apm" << ffmpeg << as(u"-c:a adpcm_ima_apm -f apm"_s);
    QTest::newRow("KVAG") << "a.vag" << ffmpeg << as(u"-c:a adpcm_ima_ssi -f kvag"_s);
    QTest::newRow("Westwood AUD") << "a.aud" << ffmpeg
                                  << as(u"-ar 22050 -c:a adpcm_ima_ws -f wsaud"_s);
    QTest::newRow("8SVX") << "a.8svx" << Made::EightSvx << QStringList{};
    QTest::newRow("DSF") << "a.dsf" << Made::Dsf << QStringList{};
    QTest::newRow("tracker module") << "a.mod" << Made::TrackerModule << QStringList{};
    // Raw formats, known only by the name's extension, and a damaged start.
    QTest::newRow("raw A-law") << "a.al" << ffmpeg << as(u"-ar 8000 -ac 1 -f alaw"_s);
    QTest::newRow("raw mu-law") << "a.ul" << ffmpeg << as(u"-ar 8000 -ac 1 -f mulaw"_s);
    QTest::newRow("G.722") << "a.g722" << ffmpeg << as(u"-ar 16000 -ac 1 -c:a g722 -f g722"_s);
    QTest::newRow("SBC") << "a.sbc" << ffmpeg << as(u"-c:a sbc -f sbc"_s);
    QTest::newRow("aptX") << "a.aptx" << ffmpeg << as(u"-ar 48000 -ac 2 -f aptx"_s);
    QTest::newRow("DFPWM") << "a.dfpwm" << ffmpeg << as(u"-ar 48000 -ac 1 -f dfpwm"_s);
    QTest::newRow("MP3 after 256 KiB of zeros") << "a.mp3" << Made::LeadingZeros << QStringList{};
}

void TranscoderInputTest::mediaFilesConvert() {
    QFETCH(QString, name);
    QFETCH(Made, made);
    QFETCH(QStringList, arguments);
    const QString source = work->filePath(u"src/"_s + name);
    QVERIFY(QDir().mkpath(work->filePath(u"src"_s)));
    QVERIFY(MakeSource(made, source, arguments));
    // The plain command on the file's own name is the measure.
    const double plainSeconds = PlainCommandSeconds(source, work->filePath(u"plain.mp3"_s));
    QVERIFY2(plainSeconds > 0.1, "the plain command does not convert the file");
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
    QVERIFY2(qAbs(Fixtures::AudioSeconds(result) - plainSeconds) < 0.05,
             qPrintable(u"%1 s, the plain command %2 s"_s.arg(Fixtures::AudioSeconds(result))
                            .arg(plainSeconds)));
}

void TranscoderInputTest::filesThatPointElsewhereFailTheirRow_data() {
    // What video.flv holds; %1 stands for the path of a real FLV file beside it, %2 for the
    // file's own path. The reason follows the source's path in the details.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QString playlist =
        u" is an HLS playlist (hls), which reads other files or the network: it is not converted."_s;
    const QString list = u" is a list of other files (concat), which reads other files: it is not "
                         u"converted."_s;
    QTest::newRow("playlist of another file")
        << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\n%1\n#EXT-X-ENDLIST\n")
        << playlist;
    QTest::newRow("live playlist whose parts never come")
        << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nnext.ts\n") << playlist;
    QTest::newRow("file list of another file")
        << QByteArray("ffconcat version 1.0\nfile '%1'\n") << list;
    QTest::newRow("file list that holds itself")
        << QByteArray("ffconcat version 1.0\nfile '%2'\nfile '%2'\n") << list;
    QTest::newRow("file list of an image sequence")
        << QByteArray("ffconcat version 1.0\nfile 'frame%03d.png'\n") << list;
    QTest::newRow("stream description of a network input")
        << QByteArray("v=0\no=- 0 0 IN IP4 127.0.0.1\ns=x\nc=IN IP4 127.0.0.1\nt=0 0\n"
                      "m=audio 5004 RTP/AVP 14\n")
        << u" is a stream description (SDP) (sdp), which receives from the network: it is not "
           u"converted."_s;
}

void TranscoderInputTest::filesThatPointElsewhereFailTheirRow() {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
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
    QVERIFY2(details.startsWith(crafted + reason), qPrintable(details));
    // Nothing was made of what it points to; the batch went on.
    QCOMPARE(Fixtures::FolderEntries(out), QStringList{u"real.mp3"_s});
    QCOMPARE(Fixtures::AudioCodec(out + u"/real.mp3"_s), u"mp3"_s);
}

void TranscoderInputTest::tagsThatReadLikeARefusalConvert_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("the refusal's words") << u"Format not on whitelist"_s;
    QTest::newRow("a whole refusal line") << u"[hls @ 0x1] Format not on whitelist 'flv'"_s;
    QTest::newRow("a refused protocol")
        << u"[http @ 0x1] Protocol 'http' not on whitelist 'file'!"_s;
    QTest::newRow("on a line of its own") << u"x\n[hls @ 0x1] Format not on whitelist 'flv'"_s;
}

void TranscoderInputTest::tagsThatReadLikeARefusalConvert() {
    QFETCH(QString, title);
    const QString source = work->filePath(u"tagged.flv"_s);
    QVERIFY(MakeMedia(source, {u"-metadata"_s, u"title="_s + title, u"-f"_s, u"flv"_s}));
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));

    RunFixture run(EmbeddedTranscoderBytes);
    run.text1.setText(out);
    run.jobs.AddJob(source);
    run.run();

    QVERIFY2(run.dialogs.messages() == QStringList{u"Done."_s},
             qPrintable(run.dialogs.shown.value(0).details));
    QCOMPARE(Fixtures::AudioCodec(out + u"/tagged.mp3"_s), u"mp3"_s);
}

void TranscoderInputTest::everyInstalledDemuxerIsDecided() {
    const QString transcoder = work->filePath(u"ffmpeg"_s);
    Fixtures::WriteBytesToFile(EmbeddedTranscoderBytes(), transcoder);
    QVERIFY(QFile::setPermissions(transcoder, QFile::ReadOwner | QFile::ExeOwner));
    QProcess demuxers;
    demuxers.start(transcoder, {u"-hide_banner"_s, u"-demuxers"_s});
    QVERIFY(demuxers.waitForFinished(60000));
    QCOMPARE(demuxers.exitCode(), 0);
    // " D  NAME            DESCRIPTION" after a legend that ends with "--".
    const QList<QByteArray> lines = demuxers.readAllStandardOutput().split('\n');
    const qsizetype start = lines.indexOf(QByteArray(" --"));
    QVERIFY(start > 0);
    QStringList undecided;
    qsizetype listed = 0;
    for (const QByteArray& line : lines.mid(start + 1)) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        ++listed;
        if (!FindInputFormat(QString::fromLatin1(fields[1])))
            undecided << QString::fromLatin1(fields[1]);
    }
    QVERIFY2(listed > 100, "the transcoder listed no demuxers");
    QVERIFY2(undecided.isEmpty(),
             qPrintable(u"on neither list in InputFormats.cpp: "_s + undecided.join(u", "_s)));
}

void TranscoderInputTest::theTranscoderOpensFilesOnly_data() {
    // What the transcoder is told to read, %1 standing for a port where the test listens and
    // %2 for a short WAV file in base64. In a playlist, the address is a part of an HLS
    // playlist file; the format list would refuse the playlist first, so here it is let in,
    // for the protocol list to hold by itself.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("inPlaylist");
    QTest::addColumn<QString>("protocol");
    QTest::newRow("a network address") << u"http://127.0.0.1:%1/clip.flv"_s << false << u"http"_s;
    QTest::newRow("inline data") << u"data:audio/wav;base64,%2"_s << false << u"data"_s;
    QTest::newRow("a playlist's part on the network")
        << u"http://127.0.0.1:%1/part.ts"_s << true << u"http"_s;
}

void TranscoderInputTest::theTranscoderOpensFilesOnly() {
    QFETCH(QString, address);
    QFETCH(bool, inPlaylist);
    QFETCH(QString, protocol);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    QVERIFY(listener >= 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof local;
    QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&local), length) == 0);
    QVERIFY(::listen(listener, 4) == 0);
    QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length) == 0);
    const auto connected = [listener] {
        const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            ::close(connection);
        return connection >= 0;
    };
    const QString wav = work->filePath(u"short.wav"_s);
    QVERIFY(MakeMedia(wav, {u"-t"_s, u"0.1"_s, u"-f"_s, u"wav"_s}));
    QFile wavFile(wav);
    QVERIFY(wavFile.open(QIODevice::ReadOnly));
    address =
        address.arg(ntohs(local.sin_port)).arg(QString::fromLatin1(wavFile.readAll().toBase64()));

    const QString source = work->filePath(u"list.m3u8"_s);
    QVERIFY(Fixtures::WriteFile(source, "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" +
                                            address.toUtf8() + "\n#EXT-X-ENDLIST\n"));
    const QString transcoder = work->filePath(u"ffmpeg"_s);
    Fixtures::WriteBytesToFile(EmbeddedTranscoderBytes(), transcoder);
    QVERIFY(QFile::setPermissions(transcoder, QFile::ReadOwner | QFile::ExeOwner));
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(QFile::encodeName(work->filePath(u"result.mp3"_s)).constData(),
                           O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QVERIFY(in >= 0 && out >= 0);
    RunOutcome outcome;
    {
        const SourceLink link(work->path(), source, in);
        ProcessCommand command =
            TranscoderCommand(transcoder, inPlaylist ? link.path() : address, in, out);
        if (inPlaylist) {
            const qsizetype formats = command.arguments.indexOf(u"-format_whitelist"_s) + 1;
            QVERIFY(formats > 0);
            command.arguments[formats] += u",hls,mpegts"_s;
        }
        // A transcoder that connected waits for an answer that never comes.
        const HangWatchdog watchdog(20000);
        outcome = RunAndWait(command);
    }
    ::close(in);
    ::close(out);
    const bool reachedTheNetwork = connected();
    ::close(listener);
    QVERIFY2(!reachedTheNetwork, "the transcoder connected to the address");
    QVERIFY2(outcome.exitCode != 0, qPrintable(outcome.outputTail));
    const std::optional<RefusedInput> refused = RefusedInputIn(outcome.outputTail);
    QVERIFY2(refused && refused->protocol == protocol, qPrintable(outcome.outputTail));
}

void TranscoderInputTest::theSourceLinkGoesWithTheRunsFolder() {
    // The window closes during a row: the run's folder is removed while the row's link to
    // its source is still there.
    const QString temp = work->filePath(u"temp"_s);
    QVERIFY(QDir().mkpath(temp));
    qputenv("TEMP", QFile::encodeName(temp));
    TranscoderFile transcoder;
    transcoder.prepare(EmbeddedTranscoderBytes());
    qunsetenv("TEMP");
    const int in = ::open(QFile::encodeName(clip).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(in >= 0);
    {
        const SourceLink input(QFileInfo(transcoder.path()).path(), clip, in);
        QVERIFY(QFileInfo(input.path()).isSymLink());
        transcoder.remove();
    }
    ::close(in);
    QCOMPARE(Fixtures::FolderEntries(temp), QStringList());
}

QUILLMERE_TEST_MAIN(TranscoderInputTest)
#include "tst_transcoderinput.moc"
