#include "Fixtures.h"
#include "TestMain.h"
#include "core/Settings.h"
#include "platform/Failure.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const char* const kUnprivilegedStore = "QUILLMERE_TEST_UNPRIVILEGED_STORE";

// The unprivileged side: reads and writes the store in the given folder and prints what
// each gave.
int ReadAndWrite(const QString& folder) {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    try {
        std::printf("read %s\n", qPrintable(GetSetting(kSettingsApplication, kSettingsSection,
                                                       SettingKey::OutputFolder, u"<default>"_s)));
    } catch (const Failure& failure) {
        std::printf("read failed %d %s\n", int(failure.number()),
                    qPrintable(failure.description()));
    }
    try {
        SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, u"mp4"_s);
        std::printf("written\n");
    } catch (const Failure& failure) {
        std::printf("write failed %d %s\n", int(failure.number()),
                    qPrintable(failure.description()));
    }
    return 0;
}

QByteArray FileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
public:
    SettingsTest() {
        const QString folder = qEnvironmentVariable(kUnprivilegedStore);
        if (!folder.isEmpty())
            std::exit(ReadAndWrite(folder));
    }

private slots:
    void init() { Fixtures::ClearSettings(); }
    void absentGivesTheDefault();
    void emptyIsNotAbsent();
    void writtenValueIsOnDiskAtOnce();
    void valuesComeBackUnchanged_data();
    void valuesComeBackUnchanged();
    void storeLivesInTheUsersConfigFolder();
    void booleanReading_data();
    void booleanReading();
    void unwritableStoreFails();
    void unreadableStoreIsReported();
    void damagedStoreIsReported_data();
    void damagedStoreIsReported();
    void writeIntoADamagedStoreIsStored();
};

void SettingsTest::absentGivesTheDefault() {
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Option1, u"1"_s),
             u"1"_s);
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, u"flv"_s),
             u"flv"_s);
}

void SettingsTest::emptyIsNotAbsent() {
    SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::OutputFolder, u""_s);
    QCOMPARE(
        GetSetting(kSettingsApplication, kSettingsSection, SettingKey::OutputFolder, u"/desk/"_s),
        QString(u""_s));
}

void SettingsTest::writtenValueIsOnDiskAtOnce() {
    SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::LastFolder, u"/media/videos"_s);
    QFile file(Fixtures::SettingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    QVERIFY2(content.contains("[Quillmere]"), content.constData());
    QVERIFY2(content.contains("/media/videos"), content.constData());
}

void SettingsTest::valuesComeBackUnchanged_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("path with spaces") << "/home/u/My Music/";
    QTest::newRow("commas and equals") << "a,b=c;d";
    QTest::newRow("non-Latin") << QString::fromUtf8("/home/u/Музыка/音楽/");
    QTest::newRow("control-range codes") << QString::fromLatin1("\x01\x1f\x7f\x80\xff|");
    QTest::newRow("True word") << "True";
    QTest::newRow("quotes and backslashes") << R"("C:\x\" 'y')";
}

void SettingsTest::valuesComeBackUnchanged() {
    QFETCH(QString, value);
    SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot, value);
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Snapshot, u"default"_s),
             value);
}

void SettingsTest::storeLivesInTheUsersConfigFolder() {
    QCOMPARE(Fixtures::SettingsFilePath(),
             qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Halvenor.ini"_s);
}

void SettingsTest::booleanReading_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected"); // 0 false, 1 true, -1 type mismatch
    QTest::newRow("True") << "True" << 1;
    QTest::newRow("False") << "False" << 0;
    QTest::newRow("lower true") << "true" << 1;
    QTest::newRow("upper FALSE") << "FALSE" << 0;
    QTest::newRow("one") << "1" << 1;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("minus one") << "-1" << 1;
    QTest::newRow("real zero") << "0.0" << 0;
    QTest::newRow("spaces around") << " 1 " << 1;
    QTest::newRow("exponent") << "1e3" << 1;
    QTest::newRow("fraction only") << ".5" << 1;
    QTest::newRow("too small for a double") << "1e-400" << 0;
    QTest::newRow("nan") << "nan" << -1;
    QTest::newRow("NaN") << "NaN" << -1;
    QTest::newRow("inf") << "inf" << -1;
    QTest::newRow("minus inf") << "-inf" << -1;
    QTest::newRow("infinity") << "infinity" << -1;
    QTest::newRow("hexadecimal") << "0x10" << -1;
    QTest::newRow("word") << "yes" << -1;
    QTest::newRow("empty") << "" << -1;
}

void SettingsTest::booleanReading() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    try {
        const bool value = BooleanFromSetting(text);
        QCOMPARE(int(value), expected);
    } catch (const Failure& failure) {
        QCOMPARE(expected, -1);
        QCOMPARE(failure.number(), FailureNumber::TypeMismatch);
    }
}

void SettingsTest::unwritableStoreFails() {
    // A folder where the settings file should be makes every write fail.
    Fixtures::ClearSettings();
    const QString file = Fixtures::SettingsFilePath();
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    bool failed = false;
    try {
        SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, u"mp4"_s);
    } catch (const Failure&) {
        failed = true;
    }
    QDir(file).removeRecursively();
    QVERIFY(failed);
}

void SettingsTest::unreadableStoreIsReported() {
    // A store that its owner may neither read nor write; the tests run as root, who may, so
    // the store is used by a copy of this program as an unprivileged user.
    QTemporaryDir folder;
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::WriteOther | QFile::ExeOther));
    const QString file = folder.filePath(u"Halvenor.ini"_s);
    const QByteArray content = "[Quillmere]\nOutput Folder=/srv/out/\n";
    QVERIFY(Fixtures::WriteFile(file, content));
    const QByteArray native = QFile::encodeName(file);
    QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(native.constData(), 0), 0);
    qputenv(kUnprivilegedStore, QFile::encodeName(folder.path()));
    QByteArray output;
    const int exitCode =
        Fixtures::RunUnprivileged(QCoreApplication::applicationFilePath(), {}, &output);
    qunsetenv(kUnprivilegedStore);
    ::chmod(native.constData(), 0600);
    QCOMPARE(exitCode, 0);
    QVERIFY2(output.contains("read failed 75 The settings file " + native + " cannot be read\n"),
             output.constData());
    QVERIFY2(
        output.contains("write failed 75 The settings file " + native + " cannot be written\n"),
        output.constData());
    QCOMPARE(FileContent(file), content);
}

void SettingsTest::damagedStoreIsReported_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("unclosed section") << QByteArray("[Quillmere]\nOption1=True\n[Quill\n");
    QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1a\n\0\0[\0", 12);
    QTest::newRow("words without keys") << QByteArray("just some words\n");
}

void SettingsTest::damagedStoreIsReported() {
    QFETCH(QByteArray, content);
    QVERIFY(Fixtures::WriteFile(Fixtures::SettingsFilePath(), content));
    try {
        GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Option1, u"1"_s);
        QFAIL("a damaged store was read as if it were sound");
    } catch (const Failure& failure) {
        QCOMPARE(failure.description(), u"The settings file "_s + Fixtures::SettingsFilePath() +
                                            u" is damaged and cannot be read"_s);
    }
}

void SettingsTest::writeIntoADamagedStoreIsStored() {
    QVERIFY(Fixtures::WriteFile(Fixtures::SettingsFilePath(), "[Quillmere\nSnapshot=abc\n"));
    SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, u"mp4"_s);
    QVERIFY(FileContent(Fixtures::SettingsFilePath()).contains("\nExtension=mp4\n"));
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, {}),
             u"mp4"_s);
}

QUILLMERE_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
