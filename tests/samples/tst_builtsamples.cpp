/*
 * Checks the example videos that the build puts into the Samples subfolder of the program folder.
 * It runs ffprobe and ffmpeg as child processes and expects exactly three FLV files, each with one
 * audio and one video stream. Each file must last 2 to 8 seconds with no two sharing a rounded
 * length, and each tone must lie between 100 and 2000 Hz with the tones more than 50 Hz apart. It
 * also checks that RecordSampleFiles stores the files' full paths, sorted by name and joined by
 * "|", as the scrambled Snapshot setting. initTestCase fills names_, which both tests use.
 */
#include "Fixtures.h"
#include "TestMain.h"
#include "core/Settings.h"
#include "samples/SampleFiles.h"
#include "samples/Scramble.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// A crash or a nonzero exit gives an empty array, so Probe then yields an empty object and ToneHz
// yields 0, and the range checks fail.
QByteArray Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
               ? process.readAllStandardOutput()
               : QByteArray();
}

// Output that is not valid JSON gives an empty object, so every field lookup comes back empty.
QJsonObject Probe(const QString& path) {
    return QJsonDocument::fromJson(
               Run(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_format"_s, u"-show_streams"_s,
                                  u"-of"_s, u"json"_s, path}))
        .object();
}

// The tone's pitch, from the zero crossings of the decoded sound.
double ToneHz(const QString& path) {
    // The sound is decoded to mono 16-bit little-endian samples at this rate, two bytes per
    // sample.
    constexpr int kRate = 22050;
    const QByteArray pcm =
        Run(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-nostdin"_s, u"-i"_s, path, u"-f"_s, u"s16le"_s,
                          u"-ac"_s, u"1"_s, u"-ar"_s, QString::number(kRate), u"-"_s});
    const qsizetype samples = pcm.size() / 2;
    int crossings = 0;
    qint16 previous = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const qint16 sample = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
        // A crossing is any change of sign between neighbouring samples, and a zero counts as
        // non-negative.
        if (i > 0 && (previous < 0) != (sample < 0))
            ++crossings;
        previous = sample;
    }
    // A tone crosses zero twice per cycle, so Hz = crossings / 2 / seconds. For example, 44100
    // samples last 2 s, and 1760 crossings in that time give 880 / 2 = 440 Hz.
    return samples > 0 ? crossings / 2.0 / (double(samples) / kRate) : 0;
}

} // namespace

// The example files that the build places in the program folder.
class BuiltSamplesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void threeShortVideosWithSound();
    void recordedFromTheProgramFolder();

private:
    QString folder_;
    QStringList names_;
};

void BuiltSamplesTest::initTestCase() {
    folder_ = Fixtures::ProgramFolder() + u"/Samples"_s;
    names_ = QDir(folder_).entryList(QDir::Files, QDir::Name);
    // The list is sorted by name, which is the order the recorded snapshot must have.
    QCOMPARE(names_.size(), 3);
}

void BuiltSamplesTest::threeShortVideosWithSound() {
    QList<double> durations;
    QList<double> tones;
    for (const QString& name : names_) {
        QVERIFY2(name.endsWith(QLatin1String(".flv")), qPrintable(name));
        const QString path = folder_ + u'/' + name;
        const QJsonObject probe = Probe(path);
        QCOMPARE(probe[u"format"_s][u"format_name"_s].toString(), u"flv"_s);
        QStringList kinds;
        for (const QJsonValue stream : probe[u"streams"_s].toArray())
            kinds << stream[u"codec_type"_s].toString();
        kinds.sort();
        // The sorted kinds must be exactly one audio and one video, so a second stream of either
        // kind fails.
        QCOMPARE(kinds, (QStringList{u"audio"_s, u"video"_s}));
        const double seconds = probe[u"format"_s][u"duration"_s].toString().toDouble();
        QVERIFY2(seconds >= 2 && seconds <= 8, qPrintable(QString::number(seconds)));
        // Lengths are compared rounded to whole seconds, so 3.2 s and 2.9 s would clash as 3 and
        // 3.
        QVERIFY2(!durations.contains(qRound(seconds)), "every sample has its own length");
        durations << qRound(seconds);
        const double tone = ToneHz(path);
        QVERIFY2(tone > 100 && tone < 2000, qPrintable(QString::number(tone)));
        for (const double other : tones)
            QVERIFY2(qAbs(other - tone) > 50, "every sample has its own tone");
        tones << tone;
    }
}

void BuiltSamplesTest::recordedFromTheProgramFolder() {
    // Settings are cleared first so the stored snapshot can only come from this call.
    Fixtures::ClearSettings();
    RecordSampleFiles(Fixtures::ProgramFolder());
    QStringList paths;
    for (const QString& name : names_)
        paths << folder_ + u'/' + name;
    const QString stored =
        GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot, QString());
    // The stored text unscrambles to the full paths in name order, joined by "|".
    QCOMPARE(UnscrambleText(stored, kSampleKey), paths.join(u'|'));
}

QUILLMERE_TEST_MAIN(BuiltSamplesTest)
#include "tst_builtsamples.moc"
