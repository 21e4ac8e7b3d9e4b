/*
 * Exercises the settings store: defaults for absent keys, exact round trips, immediate writes,
 * Boolean parsing, damaged contents, skipped unchanged writes, and what reads and writes give when
 * the store's path holds each kind of file-system entry. The same executable doubles as its own
 * unprivileged child: when one of two environment variables is set, the constructor runs
 * ReadAndWrite or TypeIntoStores and exits. Root-run tests prepare store folders, set the
 * variable, launch the executable through Fixtures::RunUnprivileged, unset it, and compare the
 * child's printed lines with expected rows. init calls Fixtures::ClearSettings before every test
 * function.
 */
#include "Fixtures.h"
#include "LogCapture.h"
#include "TestMain.h"
#include "core/Settings.h"
#include "platform/Failure.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// When set, names the one folder whose store ReadAndWrite exercises in the child process.
const char* const kUnprivilegedStore = "QUILLMERE_TEST_UNPRIVILEGED_STORE";
// When set, holds store folders joined with newlines, which the constructor splits again for
// TypeIntoStores.
const char* const kTypedStores = "QUILLMERE_TEST_TYPED_STORES";

// The unprivileged side: reads the store in the given folder, writes it, reads it again, and
// prints what each gave.
int ReadAndWrite(const QString& folder) {
    // The store is looked for under XDG_CONFIG_HOME, as storeLivesInTheUsersConfigFolder requires,
    // so this aims every read and write at the folder's store.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    // A Failure is caught and printed with its number and description, so the write and the second
    // read still run and print their own lines.
    const auto read = [] {
        try {
            std::printf("read %s\n",
                        qPrintable(GetSetting(kSettingsApplication, kSettingsSection,
                                              SettingKey::OutputFolder, u"<default>"_s)));
        } catch (const Failure& failure) {
            std::printf("read failed %d %s\n", int(failure.number()),
                        qPrintable(failure.description()));
        }
    };
    read();
    try {
        // Writes a key other than the one read, so a readable store gives its stored folder again
        // on the second read.
        SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, u"mp4"_s);
        std::printf("written\n");
    } catch (const Failure& failure) {
        std::printf("write failed %d %s\n", int(failure.number()),
                    qPrintable(failure.description()));
    }
    read();
    // Zero once all three steps finish; the parent fails on any other exit code as the store
    // having held the child.
    return 0;
}

// The unprivileged side: in each store folder in turn, types "ab" after the stored output
// folder as a user types into the box (each change written), then reads the folder back;
// prints whether each write failed and what each read gave (the store's folder as {store}), and at
// the end how many warnings the log holds.
int TypeIntoStores(const QStringList& folders) {
    // Created before any write, so the warning count printed at the end covers every store in the
    // list.
    const LogCapture log;
    for (const QString& folder : folders) {
        // All stores are visited in one process, so the rows can show that a second unwritable
        // store throws again in the same run.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
        // Swapping the random temporary path for {store} lets the expected rows be fixed text.
        const auto said = [&](const Failure& failure) {
            return QString::number(int(failure.number())) + u' ' +
                   QString(failure.description()).replace(folder, u"{store}"_s);
        };
        // Three successive values as typed into a box; the first equals the folder a store is
        // given, so it changes nothing in a store that holds it.
        for (const QString& typed : {u"/srv/out/"_s, u"/srv/out/a"_s, u"/srv/out/ab"_s}) {
            try {
                SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::OutputFolder,
                            typed);
                std::printf("no failure\n");
            } catch (const Failure& failure) {
                std::printf("write failed %s\n", qPrintable(said(failure)));
            }
        }
        try {
            std::printf("read %s\n",
                        qPrintable(GetSetting(kSettingsApplication, kSettingsSection,
                                              SettingKey::OutputFolder, u"<default>"_s)));
        } catch (const Failure& failure) {
            std::printf("read failed %s\n", qPrintable(said(failure)));
        }
    }
    // Counts warnings logged under the quillmere.core category during the whole run.
    std::printf("logged %d\n", int(log.warnings(u"quillmere.core"_s).size()));
    return 0;
}

// The file's identity and time of change, which any write (in place or by a new file
// renamed over it) changes.
struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    qint64 changed = 0;
    QByteArray content;
    bool operator==(const FileStamp& other) const {
        return exists == other.exists && inode == other.inode && changed == other.changed &&
               content == other.content;
    }
};

// Follows links through stat; a path that cannot be stat'ed gives a default stamp, so two missing
// files compare equal.
FileStamp Stamp(const QString& path) {
    FileStamp stamp;
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return stamp;
    stamp.exists = true;
    stamp.inode = status.st_ino;
    // Nanoseconds in one number, e.g. 2 s and 5 ns give 2000000005.
    stamp.changed = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        stamp.content = file.readAll();
    return stamp;
}

} // namespace

class SettingsTest : public QObject {
    Q_OBJECT
public:
    // When a child variable is set, the process exits with the helper's result instead of going
    // on. The store variable is checked first, so it must be unset before a child meant for the
    // typed stores is launched.
    SettingsTest() {
        const QString folder = qEnvironmentVariable(kUnprivilegedStore);
        if (!folder.isEmpty())
            std::exit(ReadAndWrite(folder));
        const QString typed = qEnvironmentVariable(kTypedStores);
        if (!typed.isEmpty())
            std::exit(TypeIntoStores(typed.split(u'\n')));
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
    void storeOfEachKind_data();
    void storeOfEachKind();
    void damagedStoreIsReported_data();
    void damagedStoreIsReported();
    void writeIntoADamagedStoreIsStored();
    void unchangedValueIsNotWritten_data();
    void unchangedValueIsNotWritten();
    void storeThatCannotBeWrittenIsToldOnce_data();
    void storeThatCannotBeWrittenIsToldOnce();
};

// An absent key gives back whichever default the caller passes.
void SettingsTest::absentGivesTheDefault() {
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Option1, u"1"_s),
             u"1"_s);
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, u"flv"_s),
             u"flv"_s);
}

// A stored empty string is a value and must win over the default.
void SettingsTest::emptyIsNotAbsent() {
    SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::OutputFolder, u""_s);
    QCOMPARE(
        GetSetting(kSettingsApplication, kSettingsSection, SettingKey::OutputFolder, u"/desk/"_s),
        QString(u""_s));
}

// The file is read straight after SaveSetting with no other call between, so the write must reach
// the disk before SaveSetting returns.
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
    // fromLatin1 maps each byte to the code point of the same value, giving control codes, DEL and
    // characters above 0x7f.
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
    // Any nonzero number reads as true, including negatives, exponents and a bare fraction.
    QTest::newRow("minus one") << "-1" << 1;
    QTest::newRow("real zero") << "0.0" << 0;
    QTest::newRow("spaces around") << " 1 " << 1;
    QTest::newRow("exponent") << "1e3" << 1;
    QTest::newRow("fraction only") << ".5" << 1;
    // Underflows to zero as a double, so it reads as false.
    QTest::newRow("too small for a double") << "1e-400" << 0;
    // Not-a-number, infinities, hexadecimal, other words and empty text are refused with
    // TypeMismatch.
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
    // The file is removed first so mkpath can make a folder at its exact path.
    QFile::remove(file);
    QVERIFY(QDir().mkpath(file));
    bool failed = false;
    try {
        SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, u"mp4"_s);
    } catch (const Failure&) {
        failed = true;
    }
    // Removed before the check, since a failed QVERIFY returns at once and would leave the folder
    // to break later tests.
    QDir(file).removeRecursively();
    QVERIFY(failed);
}

// What the program's reads and writes give with each kind of thing in the store's place, as
// its owner, an unprivileged user (the tests run as root, who may read and write any file).
// A store that is not a regular file is never opened: a pipe would hold the program for
// ever, so the reader is stopped after a few seconds.
void SettingsTest::storeOfEachKind_data() {
    QTest::addColumn<QString>("kind");
    // What the read, the write and the second read gave; {file} is the store's path.
    QTest::addColumn<QByteArray>("expected");
    // The write sets Extension, so a readable store still gives its Output Folder before and
    // after.
    const QByteArray stored = "read /srv/out/\nwritten\nread /srv/out/\n";
    const QByteArray refused = "read failed 75 The settings file {file} cannot be read\n"
                               "write failed 75 The settings file {file} cannot be written\n"
                               "read failed 75 The settings file {file} cannot be read\n";
    QTest::newRow("file") << "file" << stored;
    QTest::newRow("link to a file") << "link to a file" << stored;
    // Reading is allowed but the write is refused, and the refused write leaves the stored folder
    // readable.
    QTest::newRow("read-only file")
        << "read-only file"
        << QByteArray("read /srv/out/\n"
                      "write failed 75 The settings file {file} cannot be written\n"
                      "read /srv/out/\n");
    QTest::newRow("file its owner may not read") << "unreadable file" << refused;
    QTest::newRow("pipe") << "pipe" << refused;
    QTest::newRow("device") << "device" << refused;
    QTest::newRow("folder") << "folder" << refused;
    QTest::newRow("link to a pipe") << "link to a pipe" << refused;
    QTest::newRow("link to a device") << "link to a device" << refused;
    QTest::newRow("link to a folder") << "link to a folder" << refused;
}

void SettingsTest::storeOfEachKind() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, expected);
    // The test must run as root to hand the store to another user.
    QVERIFY2(Fixtures::IsRoot(), "the store must belong to another user than the test's");

    QTemporaryDir folder;
    // Open to every user so the unprivileged child can create and replace entries in the folder.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::WriteOther | QFile::ExeOther));
    const QString store = folder.filePath(u"Halvenor.ini"_s);
    const QByteArray native = QFile::encodeName(store);
    // What a link leads to, beside the store.
    const QString target = folder.filePath(u"target"_s);
    const QByteArray nativeTarget = QFile::encodeName(target);
    // For link kinds the entry is made at target and the store becomes a symbolic link to it.
    const bool link = kind.startsWith(u"link to "_s);
    const QByteArray made = QFile::encodeName(link ? target : store);
    const QByteArray content = "[Quillmere]\nOutput Folder=/srv/out/\n";
    if (kind.endsWith(u"file"_s)) {
        QVERIFY(Fixtures::WriteFile(QFile::decodeName(made), content));
        // Hands the file to uid and gid 65534, so root, which runs this test, no longer owns it.
        QCOMPARE(::chown(made.constData(), 65534, 65534), 0);
        // 0444 lets the owner read only, 0 denies the owner everything, and 0600 allows reading
        // and writing.
        const mode_t mode = kind == u"read-only file"_s    ? 0444
                            : kind == u"unreadable file"_s ? 0
                                                           : 0600;
        QCOMPARE(::chmod(made.constData(), mode), 0);
    } else if (kind.endsWith(u"pipe"_s)) {
        QCOMPARE(::mkfifo(made.constData(), 0666), 0);
    } else if (kind.endsWith(u"device"_s)) {
        // The device that reads as empty: were it opened, the store would seem to hold nothing.
        QCOMPARE(::mknod(made.constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    } else {
        QCOMPARE(::mkdir(made.constData(), 0777), 0);
    }
    if (link)
        QCOMPARE(::symlink(nativeTarget.constData(), native.constData()), 0);
    // stat follows links, so this records the kind of what the store leads to, for comparison
    // after the child ends.
    struct stat before {};
    QCOMPARE(::stat(native.constData(), &before), 0);

    // Set only for this one launch; left set, it would turn every later child into ReadAndWrite.
    qputenv(kUnprivilegedStore, QFile::encodeName(folder.path()));
    QByteArray output;
    const int exitCode =
        Fixtures::RunUnprivileged(QCoreApplication::applicationFilePath(), {}, &output, 20000);
    qunsetenv(kUnprivilegedStore);
    ::chmod(made.constData(), 0600);
    QVERIFY2(exitCode == 0, "the store held the program");
    // Qt may add notes of its own.
    QString answers;
    // Keeps only the child's own answers; "writ" matches both "written" and "write failed".
    for (const QString& line : QString::fromLocal8Bit(output).split(u'\n'))
        if (line.startsWith(u"read "_s) || line.startsWith(u"writ"_s))
            answers += line + u'\n';
    QCOMPARE(answers, QString::fromLocal8Bit(expected).replace(u"{file}"_s, store));

    // The thing in the store's place is as it was: the same kind, a file with the same
    // content unless the write was allowed.
    struct stat after {};
    // The store must still be a symbolic link exactly when it began as one, so a write may not
    // replace a link with a regular file.
    QCOMPARE(::lstat(native.constData(), &after) == 0 && S_ISLNK(after.st_mode), link);
    QCOMPARE(::stat(native.constData(), &after), 0);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    if (S_ISREG(after.st_mode)) {
        const QByteArray now = Fixtures::ReadFile(store);
        // After an allowed write the new key must sit beside the untouched Output Folder line;
        // otherwise the bytes must be unchanged.
        if (expected.contains("\nwritten\n"))
            QVERIFY2(now.contains("\nExtension=mp4\n") && now.contains("Folder=/srv/out/\n"),
                     now.constData());
        else
            QCOMPARE(now, content);
    } else if (S_ISDIR(after.st_mode)) {
        // A folder in the store's place must be left empty.
        QCOMPARE(Fixtures::FolderEntries(store), QStringList());
    }
}

void SettingsTest::damagedStoreIsReported_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("unclosed section") << QByteArray("[Quillmere]\nOption1=True\n[Quill\n");
    // Binary bytes with NULs; the explicit length of 12 keeps those after the first NUL.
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
        // The whole description is fixed and names the store's path.
        QCOMPARE(failure.description(), u"The settings file "_s + Fixtures::SettingsFilePath() +
                                            u" is damaged and cannot be read"_s);
    }
}

void SettingsTest::writeIntoADamagedStoreIsStored() {
    // The section header lacks its closing bracket.
    QVERIFY(Fixtures::WriteFile(Fixtures::SettingsFilePath(), "[Quillmere\nSnapshot=abc\n"));
    // Writing into a damaged store must succeed, and the store then reads back the new value.
    SaveSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, u"mp4"_s);
    QVERIFY(Fixtures::ReadFile(Fixtures::SettingsFilePath()).contains("\nExtension=mp4\n"));
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, {}),
             u"mp4"_s);
}

// A write of the text that the key already holds leaves the file alone; any other write,
// however close, is made.
void SettingsTest::unchangedValueIsNotWritten_data() {
    QTest::addColumn<QByteArray>("content"); // null: no store yet
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("written");
    const QByteArray folder = "[Quillmere]\nOutput Folder=/srv/out/\nOption1=True\nExtension=\n";
    // The first four rows write text equal to what the key holds, so the file must stay as it was.
    QTest::newRow("same folder") << folder << SettingKey::OutputFolder << u"/srv/out/"_s << false;
    QTest::newRow("same Boolean word") << folder << SettingKey::Option1 << u"True"_s << false;
    QTest::newRow("same empty text") << folder << SettingKey::Extension << u""_s << false;
    // A quoted value with a space and a comma equals the unquoted text.
    QTest::newRow("same text with spaces and quotes")
        << QByteArray("[Quillmere]\nOutput Folder=\"/srv/my out,x/\"\n") << SettingKey::OutputFolder
        << u"/srv/my out,x/"_s << false;
    QTest::newRow("one more letter")
        << folder << SettingKey::OutputFolder << u"/srv/out/a"_s << true;
    // Text differing only in letter case is a change.
    QTest::newRow("other letter case") << folder << SettingKey::Option1 << u"true"_s << true;
    // An empty value where the key is absent is still a change.
    QTest::newRow("empty text where the key is absent")
        << folder << SettingKey::LastFolder << u""_s << true;
    QTest::newRow("same text in another section")
        << QByteArray("[Other]\nExtension=mp4\n") << SettingKey::Extension << u"mp4"_s << true;
    // Read as a list of two texts, not as the text.
    QTest::newRow("list written by hand") << QByteArray("[Quillmere]\nExtension=a, b\n")
                                          << SettingKey::Extension << u"a, b"_s << true;
    // A damaged store is written even when its key already holds the text.
    QTest::newRow("damaged store holding the text")
        << QByteArray("[Quillmere]\nExtension=mp4\n[Quill\n") << SettingKey::Extension << u"mp4"_s
        << true;
    // With no store, even an empty value creates the file.
    QTest::newRow("no store yet") << QByteArray() << SettingKey::Extension << u""_s << true;
}

void SettingsTest::unchangedValueIsNotWritten() {
    QFETCH(QByteArray, content);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, written);
    const QString file = Fixtures::SettingsFilePath();
    // Removed first so each row starts from exactly its own content, or from no file when content
    // is null.
    QFile::remove(file);
    if (!content.isNull())
        QVERIFY(Fixtures::WriteFile(file, content));
    const FileStamp before = Stamp(file);

    SaveSetting(kSettingsApplication, kSettingsSection, key, value);

    const FileStamp after = Stamp(file);
    // Equal stamps mean no write: an in-place write changes the time of change, and a new file
    // renamed over the store changes the inode.
    QCOMPARE(after == before, !written);
    // In every row, written or not, the key then reads back as the value.
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, key, u"<absent>"_s), value);
}

// Typing into the output folder's box writes at each change. A store that cannot be written
// fails the first change that would alter it, and only that one throws: later failures of the
// same store in that run are logged; another store that cannot be written is told again.
// Reads go on as before. As an unprivileged user, since root may write a read-only file.
void SettingsTest::storeThatCannotBeWrittenIsToldOnce_data() {
    QTest::addColumn<QStringList>("stores");
    QTest::addColumn<QStringList>("expected");
    const QString failed =
        u"write failed 75 The settings file {store}/Halvenor.ini cannot be written"_s;
    QTest::newRow("writable file") << QStringList{u"file"_s}
                                   << QStringList{u"no failure"_s, u"no failure"_s, u"no failure"_s,
                                                  u"read /srv/out/ab"_s, u"logged 0"_s};
    // The first value equals the stored folder, so nothing is written. The second is the first
    // change and throws, the third fails into the log only, and reads still give the old folder.
    QTest::newRow("read-only file") << QStringList{u"read-only file"_s}
                                    << QStringList{u"no failure"_s, failed, u"no failure"_s,
                                                   u"read /srv/out/"_s, u"logged 1"_s};
    // The first write already throws, the two later failures are only logged, and reading fails
    // while a folder stands in the store's place.
    QTest::newRow("folder in its place")
        << QStringList{u"folder"_s}
        << QStringList{failed, u"no failure"_s, u"no failure"_s,
                       u"read failed 75 The settings file {store}/Halvenor.ini cannot be read"_s,
                       u"logged 2"_s};
    // Each store throws once, so a second unwritable store is told again, and the log gathers one
    // warning from each.
    QTest::newRow("two read-only files")
        << QStringList{u"read-only file"_s, u"read-only file"_s}
        << QStringList{u"no failure"_s, failed, u"no failure"_s, u"read /srv/out/"_s,
                       u"no failure"_s, failed, u"no failure"_s, u"read /srv/out/"_s,
                       u"logged 2"_s};
}

void SettingsTest::storeThatCannotBeWrittenIsToldOnce() {
    QFETCH(QStringList, stores);
    QFETCH(QStringList, expected);
    QVERIFY2(Fixtures::IsRoot(), "the store must belong to another user than the test's");
    const QByteArray content = "[Quillmere]\nOutput Folder=/srv/out/\n";
    // Each folder is held through a pointer so it lives, and is removed, only when the test ends.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    QStringList paths;
    for (const QString& kind : stores) {
        auto& folder = folders.emplace_back(std::make_unique<QTemporaryDir>());
        // Open to every user so the child can create files in the folder.
        QCOMPARE(::chmod(QFile::encodeName(folder->path()).constData(), 0777), 0);
        const QByteArray store = QFile::encodeName(folder->filePath(u"Halvenor.ini"_s));
        // A folder at the store's path makes both reading and writing the store fail.
        if (kind == u"folder"_s) {
            QCOMPARE(::mkdir(store.constData(), 0777), 0);
        } else {
            QVERIFY(Fixtures::WriteFile(QFile::decodeName(store), content));
            // Owned by uid and gid 65534, then made read-only or read-write for that owner.
            QCOMPARE(::chown(store.constData(), 65534, 65534), 0);
            QCOMPARE(::chmod(store.constData(), kind == u"read-only file"_s ? 0444 : 0600), 0);
        }
        paths.append(folder->path());
    }

    // Joined with newlines, matching the split in the constructor.
    qputenv(kTypedStores, QFile::encodeName(paths.join(u'\n')));
    QByteArray output;
    const int exitCode =
        Fixtures::RunUnprivileged(QCoreApplication::applicationFilePath(), {}, &output, 20000);
    // Unset at once so no later child runs TypeIntoStores.
    qunsetenv(kTypedStores);
    QCOMPARE(exitCode, 0);
    QStringList answers;
    // Qt may print notes of its own, so only the child's answer lines are kept.
    for (const QString& line : QString::fromLocal8Bit(output).split(u'\n'))
        if (line.startsWith(u"no failure"_s) || line.startsWith(u"write "_s) ||
            line.startsWith(u"read "_s) || line.startsWith(u"logged "_s))
            answers.append(line);
    QCOMPARE(answers, expected);
    // A store that cannot be written is as it was.
    for (qsizetype i = 0; i < stores.size(); ++i)
        if (stores[i] == u"read-only file"_s)
            QCOMPARE(Fixtures::ReadFile(paths[i] + u"/Halvenor.ini"_s), content);
}

QUILLMERE_TEST_MAIN(SettingsTest)
#include "tst_settings.moc"
