#include "Fixtures.h"
#include "HangWatchdog.h"
#include "RunFixture.h"
#include "TestMain.h"
#include "convert/EmbeddedTranscoder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Two unprivileged users: the one who converts, and another one of a shared folder.
constexpr uid_t kUser = 64001;
constexpr uid_t kOtherUser = 64002;
// A group that both belong to where a test says so.
constexpr gid_t kTeamGroup = 64100;

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// Replaces every hidden output file that appears in the folder, the moment it appears, by a
// link to the victim, as a co-user of a folder that others may write could.
class HiddenFileSwapper {
public:
    HiddenFileSwapper(const QString& folder, const QString& victim)
        : folder_(Native(folder)), victim_(Native(victim)) {
        inotify_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(inotify_, folder_.constData(), IN_CREATE);
        thread_ = std::thread([this] { watch(); });
    }
    ~HiddenFileSwapper() {
        stop_ = true;
        thread_.join();
        ::close(inotify_);
    }
    HiddenFileSwapper(const HiddenFileSwapper&) = delete;
    HiddenFileSwapper& operator=(const HiddenFileSwapper&) = delete;
    int swapped() const { return swapped_; }

private:
    void watch() {
        alignas(inotify_event) char buffer[4096];
        while (!stop_) {
            pollfd ready{inotify_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                const QByteArray name(event->len > 0 ? event->name : "");
                if (!name.startsWith(".quillmere-") || !name.endsWith(".mp3"))
                    continue;
                // The link made here appears as a new entry of that name too.
                if (swappedNames_.contains(name))
                    continue;
                const QByteArray path = folder_ + '/' + name;
                if (::rename(path.constData(), (path + ".moved").constData()) == 0 &&
                    ::symlink(victim_.constData(), path.constData()) == 0) {
                    swappedNames_.insert(name);
                    ++swapped_;
                }
            }
        }
    }

    QByteArray folder_;
    QByteArray victim_;
    int inotify_ = -1;
    QSet<QByteArray> swappedNames_;
    std::atomic<bool> stop_{false};
    std::atomic<int> swapped_{0};
    std::thread thread_;
};

bool IsConvertingAsUser() {
    return qEnvironmentVariableIsSet("QUILLMERE_SHARED_ROWS");
}

} // namespace

// What another user of a shared folder can do to a run: plant a link at the output path,
// swap the row's hidden file for a link, swap the source for a named pipe. None of it
// makes the run write anywhere but the user's own result, or wait.
class SharedFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void convertAsUser();
    void linkAtTheOutputPath_data();
    void linkAtTheOutputPath();
    void linkOnTheWayToTheOutputFolder_data();
    void linkOnTheWayToTheOutputFolder();
    void linkAtTheSource_data();
    void linkAtTheSource();
    void hiddenOutputSwappedForALink();
    void sourceSwappedForAPipe();
    void sourceSwappedRightAfterTheCheck();

private:
    // Converts the rows into the folder as the user (with the extra group, if any), in a
    // program of its own; shown gets the messages and their details.
    bool convertAsUser(const QStringList& rows, const QString& out, const QString& group,
                       QString& shown);

    std::unique_ptr<QTemporaryDir> work;
};

bool SharedFoldersTest::convertAsUser(const QStringList& rows, const QString& out,
                                      const QString& group, QString& shown) {
    // A place of the user's own for the program's temporary folders.
    const QString temp = work->filePath(u"temp"_s);
    QDir().mkpath(temp);
    if (::chown(Native(temp).constData(), kUser, kUser) != 0)
        return false;
    const QString report = temp + u"/report"_s;
    QFile::remove(report);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QUILLMERE_SHARED_ROWS"_s, rows.join(u'\n'));
    environment.insert(u"QUILLMERE_SHARED_OUT"_s, out);
    environment.insert(u"QUILLMERE_SHARED_REPORT"_s, report);
    environment.insert(u"TMPDIR"_s, temp);
    environment.insert(u"HOME"_s, temp);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    Fixtures::LetOtherUsersLoadTheLayers(environment);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(u"setpriv"_s,
                  {u"--reuid=%1"_s.arg(kUser), u"--regid=%1"_s.arg(kUser),
                   group.isEmpty() ? u"--clear-groups"_s : u"--groups=%1"_s.arg(group),
                   QCoreApplication::applicationFilePath(), u"convertAsUser"_s});
    const bool finished = program.waitForFinished(120000);
    const QByteArray output = program.readAll();
    if (!finished || !output.contains("PASS   : SharedFoldersTest::convertAsUser")) {
        qWarning("%s", output.constData());
        return false;
    }
    shown = QString::fromUtf8(Fixtures::ReadFile(report));
    return true;
}

void SharedFoldersTest::init() {
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    // Other users reach the test's folders.
    QCOMPARE(::chmod(Native(work->path()).constData(), 0755), 0);
}

void SharedFoldersTest::cleanup() {
    work.reset();
}

void SharedFoldersTest::convertAsUser() {
    if (!IsConvertingAsUser())
        QSKIP("only in a program started by the tests below, as another user");
    RunFixture run(EmbeddedTranscoderBytes);
    run.text1.setText(qEnvironmentVariable("QUILLMERE_SHARED_OUT"));
    run.jobs.AddJobs(qEnvironmentVariable("QUILLMERE_SHARED_ROWS").split(u'\n'));
    run.run();
    QStringList report;
    for (const ScriptedDialogs::Shown& shown : run.dialogs.shown)
        report << shown.text + u"\n"_s + shown.details;
    QFile file(qEnvironmentVariable("QUILLMERE_SHARED_REPORT"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(report.join(u"\n---\n"_s).toUtf8());
}

void SharedFoldersTest::linkAtTheOutputPath_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uint>("folderOwner");
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link in a shared folder with the sticky bit")
        << 01777 << 0u << uint(kOtherUser) << false;
    QTest::newRow("another user's link in a team folder without it")
        << 0777 << 0u << uint(kOtherUser) << false;
    QTest::newRow("another user's link in a folder the group writes")
        << 0775 << 0u << uint(kOtherUser) << false;
    QTest::newRow("another user's link in a folder of theirs that only they write")
        << 0755 << uint(kOtherUser) << uint(kOtherUser) << false;
    QTest::newRow("a link of the shared folder's owner")
        << 01777 << uint(kOtherUser) << uint(kOtherUser) << false;
    QTest::newRow("the user's own link in a shared folder") << 01777 << 0u << uint(kUser) << true;
    QTest::newRow("root's link in a shared folder") << 01777 << 0u << 0u << true;
    QTest::newRow("a link in a folder that nobody else writes")
        << 0755 << 0u << uint(kOtherUser) << true;
}

void SharedFoldersTest::linkAtTheOutputPath() {
    if (!Fixtures::IsRoot())
        QSKIP("needs two users: run as root, as the tests do in CI");
    QFETCH(int, folderMode);
    QFETCH(uint, folderOwner);
    QFETCH(uint, linkOwner);
    QFETCH(bool, followed);
    // The user's own folder: a video and a private file.
    const QString home = work->filePath(u"home"_s);
    QVERIFY(QDir().mkpath(home));
    const QString source = home + u"/clip.flv"_s;
    QVERIFY(Fixtures::MakeFlv(source));
    const QString notes = home + u"/notes.txt"_s;
    QVERIFY(Fixtures::WriteFile(notes, "the user's private notes"));
    for (const QString& path : {home, source, notes})
        QCOMPARE(::chown(Native(path).constData(), kUser, kUser), 0);
    QCOMPARE(::chmod(Native(notes).constData(), 0600), 0);
    // The shared output folder, and a link at the output path to the private file.
    const QString shared = work->filePath(u"shared"_s);
    QVERIFY(QDir().mkpath(shared));
    QCOMPARE(::chown(Native(shared).constData(), folderOwner, folderOwner), 0);
    QCOMPARE(::chmod(Native(shared).constData(), static_cast<mode_t>(folderMode)), 0);
    const QString link = shared + u"/clip.mp3"_s;
    QCOMPARE(::symlink(Native(notes).constData(), Native(link).constData()), 0);
    QCOMPARE(::lchown(Native(link).constData(), linkOwner, linkOwner), 0);
    QString shown;
    QVERIFY(convertAsUser({source}, shared, {}, shown));

    QVERIFY(QFileInfo(link).isSymLink());
    if (followed) {
        QCOMPARE(shown, u"Done.\n"_s);
        QCOMPARE(Fixtures::AudioCodec(notes), u"mp3"_s);
    } else {
        QVERIFY2(shown.startsWith(u"Failed to convert "_s + source + u".\nThe output path "_s +
                                  link +
                                  u" is a symbolic link of another user, uid %1, in a "
                                  "folder that others can write to"_s.arg(linkOwner)),
                 qPrintable(shown));
        QVERIFY(shown.endsWith(u"---\nDone.\n"_s));
        QCOMPARE(Fixtures::ReadFile(notes), QByteArray("the user's private notes"));
    }
    QCOMPARE(Fixtures::FolderEntries(shared), QStringList{u"clip.mp3"_s});
}

void SharedFoldersTest::linkOnTheWayToTheOutputFolder_data() {
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another member of the group put it there") << uint(kOtherUser) << false;
    QTest::newRow("the user's own link") << uint(kUser) << true;
}

void SharedFoldersTest::linkOnTheWayToTheOutputFolder() {
    if (!Fixtures::IsRoot())
        QSKIP("needs two users: run as root, as the tests do in CI");
    QFETCH(uint, linkOwner);
    QFETCH(bool, followed);
    // The user's music, and a group folder that both users may write (0770).
    const QString home = work->filePath(u"home"_s);
    const QString music = home + u"/Music"_s;
    QVERIFY(Fixtures::WriteFile(music + u"/clip.mp3"_s, "the user's music"));
    const QString source = home + u"/clip.flv"_s;
    QVERIFY(Fixtures::MakeFlv(source));
    for (const QString& path : {home, music, music + u"/clip.mp3"_s, source})
        QCOMPARE(::chown(Native(path).constData(), kUser, kUser), 0);
    const QString team = work->filePath(u"team"_s);
    QVERIFY(QDir().mkpath(team));
    QCOMPARE(::chown(Native(team).constData(), 0, kTeamGroup), 0);
    QCOMPARE(::chmod(Native(team).constData(), 0770), 0);
    // The output folder the user chose, moved away and replaced by a link to the music.
    const QString out = team + u"/out"_s;
    QCOMPARE(::symlink(Native(music).constData(), Native(out).constData()), 0);
    QCOMPARE(::lchown(Native(out).constData(), linkOwner, kTeamGroup), 0);

    QString shown;
    QVERIFY(convertAsUser({source}, out, QString::number(kTeamGroup), shown));

    if (followed) {
        QCOMPARE(shown, u"Done.\n"_s);
        QCOMPARE(Fixtures::AudioCodec(music + u"/clip.mp3"_s), u"mp3"_s);
    } else {
        QCOMPARE(shown, u"Failed to convert "_s + source + u".\nThe output path "_s + out +
                            u"/clip.mp3 goes through "_s + out +
                            u", a symbolic link of another user, uid %1, in a folder that "
                            "others can write to; it was not followed, and nothing was "
                            "written.\n---\nDone.\n"_s.arg(linkOwner));
        QCOMPARE(Fixtures::ReadFile(music + u"/clip.mp3"_s), QByteArray("the user's music"));
    }
    QCOMPARE(Fixtures::FolderEntries(music), QStringList{u"clip.mp3"_s});
}

void SharedFoldersTest::linkAtTheSource_data() {
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<uint>("folderOwner");
    QTest::addColumn<uint>("linkOwner");
    QTest::addColumn<bool>("followed");
    QTest::newRow("another user's link in a group folder")
        << 0770 << 0u << uint(kOtherUser) << false;
    QTest::newRow("another user's link in a shared folder with the sticky bit")
        << 01777 << 0u << uint(kOtherUser) << false;
    QTest::newRow("another user's link in a folder of theirs")
        << 0755 << uint(kOtherUser) << uint(kOtherUser) << false;
    QTest::newRow("the user's own link in a group folder") << 0770 << 0u << uint(kUser) << true;
    QTest::newRow("root's link in a group folder") << 0770 << 0u << 0u << true;
    QTest::newRow("another user's link in a folder only root writes")
        << 0755 << 0u << uint(kOtherUser) << true;
}

void SharedFoldersTest::linkAtTheSource() {
    if (!Fixtures::IsRoot())
        QSKIP("needs two users: run as root, as the tests do in CI");
    QFETCH(int, folderMode);
    QFETCH(uint, folderOwner);
    QFETCH(uint, linkOwner);
    QFETCH(bool, followed);
    // The user's private memo, and the user's own output folder.
    const QString home = work->filePath(u"home"_s);
    const QString memo = home + u"/private/memo.flv"_s;
    QVERIFY(QDir().mkpath(QFileInfo(memo).path()));
    QVERIFY(Fixtures::MakeFlv(memo));
    const QString out = home + u"/out"_s;
    QVERIFY(QDir().mkpath(out));
    for (const QString& path : {home, home + u"/private"_s, memo, out})
        QCOMPARE(::chown(Native(path).constData(), kUser, kUser), 0);
    QCOMPARE(::chmod(Native(home + u"/private"_s).constData(), 0700), 0);
    // A shared folder with a link to the memo in it.
    const QString shared = work->filePath(u"shared"_s);
    QVERIFY(QDir().mkpath(shared));
    QCOMPARE(::chown(Native(shared).constData(), folderOwner, kTeamGroup), 0);
    QCOMPARE(::chmod(Native(shared).constData(), static_cast<mode_t>(folderMode)), 0);
    const QString talk = shared + u"/talk.flv"_s;
    QCOMPARE(::symlink(Native(memo).constData(), Native(talk).constData()), 0);
    QCOMPARE(::lchown(Native(talk).constData(), linkOwner, linkOwner), 0);

    QString shown;
    QVERIFY(convertAsUser({talk}, out, QString::number(kTeamGroup), shown));

    if (followed) {
        QCOMPARE(shown, u"Done.\n"_s);
        QCOMPARE(Fixtures::AudioCodec(out + u"/talk.mp3"_s), u"mp3"_s);
    } else {
        QCOMPARE(shown, u"Failed to convert "_s + talk + u".\nThe source "_s + talk +
                            u" is a symbolic link of another user, uid %1, in a folder that "
                            "others can write to; it was not followed, and nothing was "
                            "read.\n---\nDone.\n"_s.arg(linkOwner));
        QCOMPARE(Fixtures::FolderEntries(out), QStringList());
    }
}

void SharedFoldersTest::hiddenOutputSwappedForALink() {
    const QString source = work->filePath(u"src/clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(source, 2.0));
    const QString victim = work->filePath(u"private/notes.txt"_s);
    QVERIFY(Fixtures::WriteFile(victim, "the user's private notes"));
    // A team folder: others may rename and create files in it.
    const QString team = work->filePath(u"team"_s);
    QVERIFY(QDir().mkpath(team));
    QCOMPARE(::chmod(Native(team).constData(), 0777), 0);

    RunFixture run(EmbeddedTranscoderBytes);
    run.text1.setText(team);
    run.jobs.AddJob(source);
    {
        HiddenFileSwapper swapper(team, victim);
        run.run();
        QCOMPARE(swapper.swapped(), 1);
    }

    // The transcoder wrote into the file the program made, never through the link; the
    // row fails, nothing is put at the result's name, and the link under the hidden file's
    // name is not the program's to remove.
    QCOMPARE(Fixtures::ReadFile(victim), QByteArray("the user's private notes"));
    QCOMPARE(run.dialogs.messages(),
             QStringList({u"Failed to convert "_s + source + u"."_s, u"Done."_s}));
    QVERIFY2(run.dialogs.shown[0].details.contains(u"was replaced or removed"_s),
             qPrintable(run.dialogs.shown[0].details));
    QVERIFY(!QFileInfo::exists(team + u"/clip.mp3"_s) &&
            !QFileInfo(team + u"/clip.mp3"_s).isSymLink());
    const QStringList left = Fixtures::FolderEntries(team);
    QCOMPARE(left.size(), 2);
    QCOMPARE(QFileInfo(team + u"/"_s + left[0]).symLinkTarget(), victim);
    QCOMPARE(left[1], left[0] + u".moved"_s);
    QCOMPARE(Fixtures::FolderEntries(work->filePath(u"private"_s)), QStringList{u"notes.txt"_s});
}

void SharedFoldersTest::sourceSwappedForAPipe() {
    const QString folder = work->filePath(u"src"_s);
    const QString keep = folder + u"/keep.flv"_s;
    QVERIFY(Fixtures::MakeFlv(keep));
    const QString source = folder + u"/clip.flv"_s;
    QVERIFY(QFile::copy(keep, source));
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));
    // Another user's program turns the source into a named pipe and back, over and over,
    // half of the time each.
    std::atomic<bool> flipping{true};
    std::thread flipper([&] {
        const QByteArray name = Native(source);
        const QByteArray file = Native(folder + u"/a.tmp"_s);
        const QByteArray pipe = Native(folder + u"/b.tmp"_s);
        while (flipping) {
            if (::link(Native(keep).constData(), file.constData()) == 0)
                ::rename(file.constData(), name.constData());
            if (::mkfifo(pipe.constData(), 0644) == 0)
                ::rename(pipe.constData(), name.constData());
        }
    });
    // It is at it: the name has been seen as a pipe and as a file again.
    bool seenPipe = false;
    bool seenFile = false;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            struct stat info {};
            if (::lstat(Native(source).constData(), &info) == 0) {
                seenPipe = seenPipe || S_ISFIFO(info.st_mode);
                seenFile = seenFile || (seenPipe && S_ISREG(info.st_mode));
            }
            return seenFile;
        }(),
        10000);

    // A transcoder that still waits after a minute would wait for ever on the pipe.
    const HangWatchdog watchdog(60000);
    RunFixture run(EmbeddedTranscoderBytes);
    run.text1.setText(out);
    for (int row = 0; row < 20; ++row)
        run.jobs.AddJob(source);
    run.run();
    flipping = false;
    flipper.join();

    QVERIFY2(!watchdog.fired(), "a row waited for a minute");
    const QStringList shown = run.dialogs.messages();
    QCOMPARE(shown.last(), u"Done."_s);
    // Each row either failed at once, named as a pipe, or converted the video.
    int failed = 0;
    for (const ScriptedDialogs::Shown& message : run.dialogs.shown) {
        if (message.text == u"Done."_s)
            continue;
        ++failed;
        QVERIFY2(message.details.contains(u"is a named pipe, not a regular file"_s),
                 qPrintable(message.details));
    }
    // Every converted row read the same file: its result replaces the one before, no
    // numbered copies.
    QCOMPARE(Fixtures::FolderEntries(out),
             failed < 20 ? QStringList{u"clip.mp3"_s} : QStringList());
    if (failed < 20)
        QCOMPARE(Fixtures::AudioCodec(out + u"/clip.mp3"_s), u"mp3"_s);
}

void SharedFoldersTest::sourceSwappedRightAfterTheCheck() {
    // The swap lands exactly between the program's check and the transcoder's read: the
    // transcoder is ffmpeg behind a script that first puts a named pipe in the source's place.
    const QString source = work->filePath(u"src/clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(source));
    const QString pipe = work->filePath(u"src/pipe"_s);
    QCOMPARE(::mkfifo(Native(pipe).constData(), 0644), 0);
    const QByteArray transcoder = "#!/bin/sh\nmv -f '" + Native(pipe) + "' '" + Native(source) +
                                  "'\nexec '" QUILLMERE_TRANSCODER_SOURCE "' \"$@\"\n";
    const QString out = work->filePath(u"out"_s);
    QVERIFY(QDir().mkpath(out));

    const HangWatchdog watchdog(60000);
    RunFixture run([transcoder] { return transcoder; });
    run.text1.setText(out);
    run.jobs.AddJob(source);
    run.run();

    QVERIFY2(!watchdog.fired(), "the transcoder waited on the pipe for a minute");
    QCOMPARE(::access(Native(pipe).constData(), F_OK), -1);
    // It read the file that was checked.
    QCOMPARE(run.dialogs.messages(), QStringList{u"Done."_s});
    QCOMPARE(Fixtures::AudioCodec(out + u"/clip.mp3"_s), u"mp3"_s);
}

QUILLMERE_TEST_MAIN(SharedFoldersTest)
#include "tst_sharedfolders.moc"
