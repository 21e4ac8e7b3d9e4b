/*
 * Runs conversions through RunFixture with a transcoder script that changes files mid-row, then
 * checks where each result ended up and what else changed. TranscoderAfter wraps the system's
 * ffmpeg in a shell script whose first lines play another program, window or user; those lines run
 * after the row's checks and before the result is placed. Every test copies the 1 s or 2 s clip
 * made once in initTestCase into a fresh work folder, and cleanup also requires the program's
 * temporary folder to be empty. Where names must stay bytes, listings go through NativeEntries and
 * files are moved to plain names before Qt reads them.
 */
#include "Fixtures.h"
#include "RunFixture.h"
#include "TestMain.h"
#include "convert/TranscoderFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Encodes a path with Qt's file-name encoding for the POSIX calls and shell lines.
QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// Single quotes make the shell take the path as one word.
QByteArray Quoted(const QString& path) {
    return '\'' + Native(path) + '\'';
}

// The system's ffmpeg behind a script that first runs the shell lines: what another window,
// program or user does in the middle of a row, after the row's checks.
TranscoderSource TranscoderAfter(const QByteArray& lines) {
    // The given lines run first, then exec replaces the shell with the system's ffmpeg and passes
    // every argument unchanged, so the transcoder sees the program's command line.
    const QByteArray script =
        "#!/bin/sh\n" + lines + "\nexec '" QUILLMERE_TRANSCODER_SOURCE "' \"$@\"\n";
    // The callable yields the same script bytes each time it is asked.
    return [script] { return script; };
}

// The names in a folder as the system holds them (bytes), sorted.
QList<QByteArray> NativeEntries(int folder) {
    QList<QByteArray> names;
    // Opening "." relative to the descriptor gives a readable one even when the given one was
    // opened with O_PATH, which fdopendir cannot list.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    // A folder that cannot be opened gives an empty list.
    if (!listing)
        return names;
    while (const dirent* entry = ::readdir(listing))
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    ::closedir(listing);
    // Sorted bytewise, so the result does not depend on readdir's order.
    std::sort(names.begin(), names.end());
    return names;
}

QList<QByteArray> NativeEntries(const QString& folder) {
    // A failed open gives -1, which openat rejects, so the list comes back empty.
    const int fd = ::open(Native(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QList<QByteArray> names = NativeEntries(fd);
    ::close(fd);
    return names;
}

// What happens at the output name while the transcoder runs.
enum class Meanwhile { Nothing, AnotherProgramMakesIt, AnotherProgramReplacesIt, UserRemovesIt };

// What happens to the output folder while the transcoder runs.
enum class FolderMove { MovedAway, MovedAndANewFolderMade, MovedAndALinkToMusicMade };

// An access ACL: the owner reads and writes, user 64001 and the group read, others nothing.
QByteArray AccessAcl() {
    // The value is a version word followed by one packed entry per ACL entry: tag, permission
    // bits, id, each in the machine's byte order.
    struct Entry {
        quint16 tag;
        quint16 permissions;
        quint32 id;
    };
    const Entry entries[] = {{0x01, 6, 0xffffffffu},
                             {0x02, 4, 64001},
                             {0x04, 4, 0xffffffffu},
                             {0x10, 4, 0xffffffffu},
                             {0x20, 0, 0xffffffffu}};
    QByteArray acl;
    const quint32 version = 2;
    // Each field is appended on its own, so the struct's padding never reaches the bytes.
    acl.append(reinterpret_cast<const char*>(&version), sizeof version);
    for (const Entry& entry : entries) {
        acl.append(reinterpret_cast<const char*>(&entry.tag), sizeof entry.tag);
        acl.append(reinterpret_cast<const char*>(&entry.permissions), sizeof entry.permissions);
        acl.append(reinterpret_cast<const char*>(&entry.id), sizeof entry.id);
    }
    return acl;
}

QByteArray Attribute(const QString& path, const char* name) {
    // At most 4096 bytes are read; a missing attribute or any other error gives an empty array.
    QByteArray value(4096, Qt::Uninitialized);
    const ssize_t length = ::getxattr(Native(path).constData(), name, value.data(), value.size());
    return length < 0 ? QByteArray() : value.left(length);
}

} // namespace

// Where a row's result goes: only into the folder reached at the row's start, only over the
// file that was at the output name then, under a name that fits.
class OutputPlacementTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void whatAppearsMeanwhileIsKept_data();
    void whatAppearsMeanwhileIsKept();
    void sourceOfALaterRowKeepsItsContent_data();
    void sourceOfALaterRowKeepsItsContent();
    void outputFolderMovedDuringTheRow_data();
    void outputFolderMovedDuringTheRow();
    void numberedNamesFit_data();
    void numberedNamesFit();
    void sourcePathLongerThanTheHiddenFileAllowedBefore();
    void overwrittenFileKeepsItsAttributes();
    void linkTargetsStayBytes_data();
    void linkTargetsStayBytes();

private:
    QString copyClip(const QString& path, const QString& from = {});

    QTemporaryDir media;
    QString clip;
    QString clip2;
    std::unique_ptr<QTemporaryDir> work;
};

// clip2 lasts 2 s against clip's 1 s, so a result's duration tells which source it came from.
void OutputPlacementTest::initTestCase() {
    QVERIFY(media.isValid());
    clip = media.filePath(u"clip.flv"_s);
    clip2 = media.filePath(u"clip2.flv"_s);
    QVERIFY(Fixtures::MakeFlv(clip));
    QVERIFY(Fixtures::MakeFlv(clip2, 2.0));
}

void OutputPlacementTest::init() {
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
}

void OutputPlacementTest::cleanup() {
    work.reset();
    // Each test must also leave the program's temporary folder empty.
    QCOMPARE(Fixtures::FolderEntries(TemporaryFolder()), QStringList());
}

// Parent folders are made first; an empty result means the copy failed.
QString OutputPlacementTest::copyClip(const QString& path, const QString& from) {
    const QString target = work->filePath(path);
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(from.isEmpty() ? clip : from, target) ? target : QString();
}

void OutputPlacementTest::whatAppearsMeanwhileIsKept_data() {
    QTest::addColumn<bool>("olderFile");
    QTest::addColumn<Meanwhile>("meanwhile");
    // The name the result must have: "clip (2).mp3" whenever a file the row did not find at its
    // start is at the name at the end.
    QTest::addColumn<QString>("resultName");
    QTest::newRow("no file, none made meanwhile") << false << Meanwhile::Nothing << u"clip.mp3"_s;
    QTest::newRow("no file, another program makes one meanwhile")
        << false << Meanwhile::AnotherProgramMakesIt << u"clip (2).mp3"_s;
    QTest::newRow("an older file, left as it was") << true << Meanwhile::Nothing << u"clip.mp3"_s;
    QTest::newRow("an older file, another program puts its own in its place")
        << true << Meanwhile::AnotherProgramReplacesIt << u"clip (2).mp3"_s;
    QTest::newRow("an older file, the user removes it")
        << true << Meanwhile::UserRemovesIt << u"clip.mp3"_s;
}

void OutputPlacementTest::whatAppearsMeanwhileIsKept() {
    QFETCH(bool, olderFile);
    QFETCH(Meanwhile, meanwhile);
    QFETCH(QString, resultName);
    const QString source = copyClip(u"src/clip.flv"_s);
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    const QString name = out + u"/clip.mp3"_s;
    if (olderFile)
        QVERIFY(Fixtures::WriteFile(name, "an older result"));
    QByteArray lines;
    switch (meanwhile) {
    case Meanwhile::Nothing:
        break;
    case Meanwhile::AnotherProgramMakesIt:
        // Another program makes a file at the free output name after the row's checks.
        lines = "printf 'another result' > " + Quoted(name);
        break;
    case Meanwhile::AnotherProgramReplacesIt:
        // Writing elsewhere and then renaming puts a new file under the old name: same name, but
        // not the file seen at the row's start.
        lines = "printf 'another result' > " + Quoted(out + u"/other"_s) + " && mv " +
                Quoted(out + u"/other"_s) + " " + Quoted(name);
        break;
    case Meanwhile::UserRemovesIt:
        // The name is free again, so the result takes it without a number.
        lines = "rm " + Quoted(name);
        break;
    }

    RunFixture run(TranscoderAfter(lines));
    run.text1.setText(out);
    run.jobs.AddJob(source);
    run.run();

    QCOMPARE(run.dialogs.messages(), QStringList{u"Done."_s});
    QCOMPARE(Fixtures::AudioCodec(out + u"/"_s + resultName), u"mp3"_s);
    // Only another program's file survives beside the result; an older file the row found is
    // replaced in place.
    const bool kept = meanwhile == Meanwhile::AnotherProgramMakesIt ||
                      meanwhile == Meanwhile::AnotherProgramReplacesIt;
    QCOMPARE(Fixtures::FolderEntries(out),
             kept ? QStringList({u"clip (2).mp3"_s, u"clip.mp3"_s}) : QStringList{u"clip.mp3"_s});
    if (kept)
        QCOMPARE(Fixtures::ReadFile(name), QByteArray("another result"));
}

void OutputPlacementTest::sourceOfALaterRowKeepsItsContent_data() {
    // Rows as paths in the test's folder, each a copy of the 1 s clip (or the 2 s clip where
    // the path names an .mp3: a file of the user's that the list converts too).
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("option1");
    QTest::addColumn<QString>("linkPath");
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QList<double>>("seconds");
    QTest::addColumn<QStringList>("failed");
    // a.flv's output name a.mp3 is the next row's source, so it becomes a (2).mp3 (1 s), and the
    // a.mp3 row fails because its output would be its own source.
    QTest::newRow("a.flv beside a.mp3, results beside their sources")
        << QStringList{u"src/a.flv"_s, u"src/a.mp3"_s} << false << QString() << QString()
        << QStringList{u"src/a (2).mp3"_s} << QList<double>{1.0} << QStringList{u"src/a.mp3"_s};
    // out/a.mp3 leads to two/b.mp3, so a.flv's result goes to out/a (2).mp3 (1 s) and b.mp3's to
    // out/b.mp3 (2 s), with no failure.
    QTest::newRow("an output name linked to a later row's source")
        << QStringList{u"one/a.flv"_s, u"two/b.mp3"_s} << true << u"out/a.mp3"_s
        << u"../two/b.mp3"_s << QStringList{u"out/a (2).mp3"_s, u"out/b.mp3"_s}
        << QList<double>{1.0, 2.0} << QStringList();
}

void OutputPlacementTest::sourceOfALaterRowKeepsItsContent() {
    QFETCH(QStringList, rows);
    QFETCH(bool, option1);
    QFETCH(QString, linkPath);
    QFETCH(QString, linkTarget);
    QFETCH(QStringList, results);
    QFETCH(QList<double>, seconds);
    QFETCH(QStringList, failed);
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    QStringList sources;
    QHash<QString, QByteArray> before;
    for (const QString& row : rows) {
        // A path naming an .mp3 gets the 2 s clip, so its result can be told apart from the 1 s
        // ones.
        sources << copyClip(row, row.endsWith(u".mp3"_s) ? clip2 : clip);
        // The user's .mp3 sources are read before the run so their content can be compared after.
        if (row.endsWith(u".mp3"_s))
            before.insert(sources.last(), Fixtures::ReadFile(sources.last()));
    }
    if (!linkPath.isEmpty())
        QVERIFY(QFile::link(linkTarget, work->filePath(linkPath)));

    RunFixture run(TranscoderAfter({}));
    run.text1.setText(out);
    // Without option1 the fixture switches to Option2 and results go beside their sources instead
    // of into out.
    if (!option1)
        run.useOption2();
    run.jobs.AddJobs(sources);
    run.run();

    QStringList messages;
    for (const QString& row : failed)
        messages << u"Failed to convert "_s + work->filePath(row) + u"."_s;
    QCOMPARE(run.dialogs.messages(), messages << u"Done."_s);
    // The first shown dialogs are the failures; each must give the source itself as the reason.
    for (const ScriptedDialogs::Shown& shown : run.dialogs.shown.mid(0, failed.size()))
        QVERIFY2(shown.details.contains(u"is the source file itself"_s), qPrintable(shown.details));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(Fixtures::ReadFile(it.key()) == it.value(), qPrintable(it.key()));
    for (qsizetype i = 0; i < results.size(); ++i) {
        const QString path = work->filePath(results[i]);
        // A tolerance of 0.3 s still tells a 1 s result from a 2 s one.
        QVERIFY2(qAbs(Fixtures::AudioSeconds(path) - seconds[i]) < 0.3, qPrintable(path));
    }
}

void OutputPlacementTest::outputFolderMovedDuringTheRow_data() {
    QTest::addColumn<FolderMove>("move");
    QTest::newRow("moved away") << FolderMove::MovedAway;
    QTest::newRow("moved away, a new folder of that name made")
        << FolderMove::MovedAndANewFolderMade;
    QTest::newRow("moved away, a link to the user's music put in its place")
        << FolderMove::MovedAndALinkToMusicMade;
}

void OutputPlacementTest::outputFolderMovedDuringTheRow() {
    QFETCH(FolderMove, move);
    const QString source = copyClip(u"src/clip.flv"_s);
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    const QString music = work->filePath(u"Music"_s);
    QVERIFY(Fixtures::WriteFile(music + u"/clip.mp3"_s, "the user's music"));
    // The script moves out aside after the row has reached the folder.
    QByteArray lines = "mv " + Quoted(out) + " " + Quoted(out + u".moved"_s);
    if (move == FolderMove::MovedAndANewFolderMade)
        lines += " && mkdir " + Quoted(out);
    else if (move == FolderMove::MovedAndALinkToMusicMade)
        lines += " && ln -s " + Quoted(music) + " " + Quoted(out);

    RunFixture run(TranscoderAfter(lines));
    run.text1.setText(out);
    run.jobs.AddJob(source);
    run.run();

    // The row fails in each case, yet the run still ends with "Done.".
    QCOMPARE(run.dialogs.messages(),
             QStringList({u"Failed to convert "_s + source + u"."_s, u"Done."_s}));
    QVERIFY2(run.dialogs.shown[0].details.contains(u"was moved or replaced during the row"_s),
             qPrintable(run.dialogs.shown[0].details));
    // Nothing changed outside the folder, and the hidden file is gone from where it went.
    QCOMPARE(Fixtures::FolderEntries(music), QStringList{u"clip.mp3"_s});
    QCOMPARE(Fixtures::ReadFile(music + u"/clip.mp3"_s), QByteArray("the user's music"));
    // The moved folder ends empty.
    QCOMPARE(Fixtures::FolderEntries(out + u".moved"_s), QStringList());
    if (move == FolderMove::MovedAndANewFolderMade)
        QCOMPARE(Fixtures::FolderEntries(out), QStringList());
}

void OutputPlacementTest::numberedNamesFit_data() {
    // Two rows of one name from two folders into one folder: the second's result is
    // numbered, within the 255 bytes a name may have, cut at a whole character.
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("numbered");
    // 251 + ".mp3" is 255 bytes; with " (2).mp3" 247 letters fit (247 + 8 = 255).
    QTest::newRow("251 plain letters") << QString(251, u'n') << QString(247, u'n') + u" (2).mp3"_s;
    // 125 two-byte letters make 254 bytes; 124 of them plus 8 would be 256, so 123 remain (246 + 8
    // = 254).
    QTest::newRow("125 letters of two bytes")
        << QString(125, u'\u00e9') << QString(123, u'\u00e9') + u" (2).mp3"_s;
    // 83 three-byte signs make 253 bytes; 83 plus 8 would be 257, so 82 remain (246 + 8 = 254).
    QTest::newRow("83 signs of three bytes")
        << QString(83, u'\u20ac') << QString(82, u'\u20ac') + u" (2).mp3"_s;
    QTest::newRow("a short name") << u"clip"_s << u"clip (2).mp3"_s;
}

void OutputPlacementTest::numberedNamesFit() {
    QFETCH(QString, base);
    QFETCH(QString, numbered);
    const QString first = copyClip(u"one/"_s + base + u".flv"_s);
    // The second row's source is the 2 s clip, so the durations below show which result got the
    // number.
    const QString second = copyClip(u"two/"_s + base + u".flv"_s, clip2);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));

    RunFixture run(TranscoderAfter({}));
    run.text1.setText(out);
    run.jobs.AddJobs({first, second});
    run.run();

    QCOMPARE(run.dialogs.messages(), QStringList{u"Done."_s});
    // Sorted to match FolderEntries' order.
    QStringList expected{base + u".mp3"_s, numbered};
    expected.sort();
    QCOMPARE(Fixtures::FolderEntries(out), expected);
    QVERIFY(qAbs(Fixtures::AudioSeconds(out + u"/"_s + base + u".mp3"_s) - 1.0) < 0.3);
    QVERIFY(qAbs(Fixtures::AudioSeconds(out + u"/"_s + numbered) - 2.0) < 0.3);
}

void OutputPlacementTest::sourcePathLongerThanTheHiddenFileAllowedBefore() {
    // A source path of 4,088 bytes, the result beside it: the result's own path fits the
    // system's limit of 4,095 bytes, a hidden file's path beside it would not.
    const QString start = work->path();
    const QByteArray name = "clip.flv";
    // The folder part's bytes: 4,088 minus the start, its slash and "clip.flv".
    const qsizetype folders = 4088 - start.size() - 1 - name.size();
    QByteArray relative;
    int folder = ::open(Native(start).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(folder >= 0);
    // With 202 bytes left, 200 would leave 1, only a slash; the decrement makes it 199 and then 1.
    for (qsizetype left = folders; left > 0;) {
        // Names of at most 200 bytes, each followed by "/".
        qsizetype size = qMin<qsizetype>(200, left - 1);
        // Never a last name of nothing.
        if (left - (size + 1) == 1)
            --size;
        const QByteArray part(size, 'd');
        QCOMPARE(::mkdirat(folder, part.constData(), 0755), 0);
        // Each level is opened relative to the previous one, so no call ever passes the whole long
        // path.
        const int next = ::openat(folder, part.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = next;
        QVERIFY(folder >= 0);
        relative += part + '/';
        left -= size + 1;
    }
    const QString staged = copyClip(u"clip.flv"_s);
    // The clip is moved into the deepest folder by descriptor.
    QCOMPARE(::renameat(AT_FDCWD, Native(staged).constData(), folder, name.constData()), 0);
    const QString source = start + u"/"_s + QFile::decodeName(relative + name);
    // Checks the arithmetic: the source path is exactly 4,088 bytes.
    QCOMPARE(Native(source).size(), 4088);

    RunFixture run(TranscoderAfter({}));
    // Option2 puts the result beside the deep source.
    run.useOption2();
    run.jobs.AddJob(source);
    run.run();

    // Listed before the rename below takes clip.mp3 away.
    const QList<QByteArray> entries = NativeEntries(folder);
    // The result moved out of the deep folder to be read.
    const QString result = work->filePath(u"clip.mp3"_s);
    // The outcome is kept and checked after close, so the descriptor is closed even when a check
    // fails.
    const bool moved = ::renameat(folder, "clip.mp3", AT_FDCWD, Native(result).constData()) == 0;
    ::close(folder);
    QCOMPARE(run.dialogs.messages(), QStringList{u"Done."_s});
    QCOMPARE(entries, QList<QByteArray>({"clip.flv", "clip.mp3"}));
    QVERIFY(moved);
    QCOMPARE(Fixtures::AudioCodec(result), u"mp3"_s);
}

void OutputPlacementTest::overwrittenFileKeepsItsAttributes() {
    const QString source = copyClip(u"src/clip.flv"_s);
    const QString out = work->filePath(u"out"_s);
    const QString older = out + u"/clip.mp3"_s;
    QVERIFY(Fixtures::WriteFile(older, "an older result"));
    const QByteArray acl = AccessAcl();
    // If either attribute cannot be set the test is skipped.
    if (::setxattr(Native(older).constData(), "user.origin", "kept", 4, 0) != 0 ||
        ::setxattr(Native(older).constData(), "system.posix_acl_access", acl.constData(),
                   acl.size(), 0) != 0)
        QSKIP(qPrintable(u"the test's file system keeps no attributes: "_s +
                         QString::fromLocal8Bit(std::strerror(errno))));
    QCOMPARE(::chmod(Native(older).constData(), 0640), 0);
    // Another name of the older file: it keeps the older content.
    const QString otherName = work->filePath(u"older.mp3"_s);
    // A hard link to the older file: it must keep the older content, so the result has to take the
    // name as a new file rather than be written into the old one.
    QCOMPARE(::link(Native(older).constData(), Native(otherName).constData()), 0);
    // Compared against what the file system returns, not the bytes that were set.
    const QByteArray aclBefore = Attribute(older, "system.posix_acl_access");

    RunFixture run(TranscoderAfter({}));
    run.text1.setText(out);
    run.jobs.AddJob(source);
    run.run();

    QCOMPARE(run.dialogs.messages(), QStringList{u"Done."_s});
    QCOMPARE(Fixtures::AudioCodec(older), u"mp3"_s);
    struct stat info {};
    QCOMPARE(::stat(Native(older).constData(), &info), 0);
    // The new file carries over the older one's mode bits, extended attribute and ACL.
    QCOMPARE(info.st_mode & 07777, mode_t(0640));
    QCOMPARE(Attribute(older, "user.origin"), QByteArray("kept"));
    QCOMPARE(Attribute(older, "system.posix_acl_access"), aclBefore);
    QCOMPARE(Fixtures::ReadFile(otherName), QByteArray("an older result"));
}

void OutputPlacementTest::linkTargetsStayBytes_data() {
    // Names that are no valid UTF-8: a link's target is the name it holds, byte for byte.
    QTest::addColumn<QByteArray>("linkName");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("outputFolder");
    QTest::newRow("a link at the output name")
        << QByteArray("out/clip.mp3") << QByteArray("r\xe9sultat.mp3") << u"out"_s;
    // The output folder is a link to a folder inside out whose name is not valid UTF-8.
    QTest::newRow("the output folder a link")
        << QByteArray("link") << QByteArray("out/d\xe9j\xe0") << u"link"_s;
}

void OutputPlacementTest::linkTargetsStayBytes() {
    QFETCH(QByteArray, linkName);
    QFETCH(QByteArray, target);
    QFETCH(QString, outputFolder);
    const QString source = copyClip(u"src/clip.flv"_s);
    QVERIFY(QDir().mkpath(work->filePath(u"out"_s)));
    const QByteArray base = Native(work->path()) + '/';
    const QByteArray link = base + linkName;
    // A name not ending in .mp3 means the link stands for the output folder.
    const bool folderLink = !linkName.endsWith(".mp3");
    // Qt's removal of the test's folder reads names as text: these go by their bytes.
    struct RemovedByBytes {
        QByteArray link;
        QByteArray file;
        QByteArray folder;
        // Runs when the test returns, after the checks or on a failed one, and removes by the
        // exact bytes.
        ~RemovedByBytes() {
            ::unlink(link.constData());
            ::unlink(file.constData());
            ::rmdir(folder.constData());
        }
    } removed{link, folderLink ? base + target + "/clip.mp3" : base + "out/" + target,
              folderLink ? base + target : QByteArray()};
    if (folderLink)
        QCOMPARE(::mkdir((base + target).constData(), 0755), 0);
    // The link holds the target bytes as given, relative to the link's own folder.
    QCOMPARE(::symlink(target.constData(), link.constData()), 0);

    RunFixture run(TranscoderAfter({}));
    run.text1.setText(work->filePath(outputFolder));
    run.jobs.AddJob(source);
    run.run();

    QCOMPARE(run.dialogs.messages(), QStringList{u"Done."_s});
    const QByteArray resultPath = folderLink ? base + target + "/clip.mp3" : base + "out/" + target;
    const QString staged = work->filePath(u"result.mp3"_s);
    // Moved to a plain name so the codec check can open it.
    QCOMPARE(::rename(resultPath.constData(), Native(staged).constData()), 0);
    QCOMPARE(Fixtures::AudioCodec(staged), u"mp3"_s);
    // For a folder link out holds only that folder, target without its four bytes "out/"; for a
    // file link only the link clip.mp3, the result having gone to its target.
    QCOMPARE(NativeEntries(work->filePath(u"out"_s)),
             folderLink ? QList<QByteArray>{target.mid(4)} : QList<QByteArray>{"clip.mp3"});
}

QUILLMERE_TEST_MAIN(OutputPlacementTest)
#include "tst_outputplacement.moc"
