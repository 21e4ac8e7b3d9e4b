// The real program executable on a real Wayland compositor (weston, headless) through the
// toolkit's own Wayland platform, not the X11 compatibility layer: it starts, takes a file
// from its command line, converts it to "Done.", and closes, every message box answered.

#include "Fixtures.h"
#include "ProgramRun.h"
#include "TestMain.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Each result beside its source.
const QByteArray kSettings = "[Quillmere]\nOption1=False\nOption2=True\n"
                             "Output%20Folder=/srv/out/\nSnapshot=recorded\n";

} // namespace

class WaylandSessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void convertsToDoneAndCloses_data();
    void convertsToDoneAndCloses();

private:
    // Used as XDG_RUNTIME_DIR by both the compositor and the program, so the program finds the
    // compositor's socket in it.
    QTemporaryDir runtime_;
    QProcess weston_;
    QString socket_;
};

// Starts one headless compositor for all rows and fails early if weston is not on the PATH.
void WaylandSessionTest::initTestCase() {
    const QString weston = QStandardPaths::findExecutable(u"weston"_s);
    QVERIFY2(!weston.isEmpty(), "weston is missing: scripts/setup installs it");
    // The compositor's sockets go in a runtime folder that only the user may enter.
    QVERIFY(runtime_.isValid());
    QVERIFY(QFile::setPermissions(runtime_.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The compositor creates its socket under this name inside runtime_, and the program receives
    // the same name as WAYLAND_DISPLAY.
    socket_ = u"quillmere-test"_s;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime_.path());
    weston_.setProcessEnvironment(environment);
    weston_.setProcessChannelMode(QProcess::MergedChannels);
    // Headless backend, no idle timeout and no configuration file, so the run depends on no
    // display and no user settings.
    weston_.start(weston, {u"--backend=headless-backend.so"_s, u"--socket="_s + socket_,
                           u"--idle-time=0"_s, u"--no-config"_s});
    QVERIFY2(weston_.waitForStarted(), qPrintable(weston_.errorString()));
    // Waits up to 30 seconds for the socket or for the compositor to exit. The next check tells
    // the two apart and prints the merged output.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runtime_.filePath(socket_)) ||
                                 weston_.state() == QProcess::NotRunning,
                             30000);
    QVERIFY2(weston_.state() == QProcess::Running, weston_.readAll().constData());
}

void WaylandSessionTest::cleanupTestCase() {
    // Asks the compositor to stop and kills it only if it has not finished within 10 seconds.
    weston_.terminate();
    if (!weston_.waitForFinished(10000))
        weston_.kill();
}

// The second row adds a file that is not video, so a failure message must come before "Done.".
void WaylandSessionTest::convertsToDoneAndCloses_data() {
    QTest::addColumn<QStringList>("names");
    QTest::newRow("one file") << QStringList{u"clip.flv"_s};
    QTest::newRow("one that fails") << QStringList{u"clip.flv"_s, u"text.flv"_s};
}

void WaylandSessionTest::convertsToDoneAndCloses() {
    QFETCH(QStringList, names);
    QTemporaryDir folder;
    QStringList arguments;
    QStringList expectedMessages;
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        // Files named clip get a real FLV. Any other name gets plain text and expects a "Failed to
        // convert" message that carries its full path.
        if (name.startsWith(u"clip"_s)) {
            QVERIFY(Fixtures::MakeFlv(path));
        } else {
            QVERIFY(Fixtures::WriteFile(path, "no video at all"));
            expectedMessages.append(u"Failed to convert "_s + path + u"."_s);
        }
        arguments.append(path);
    }
    expectedMessages.append(u"Done."_s);

    ProgramRunOptions options;
    options.settings = kSettings;
    options.platform = u"wayland"_s;
    options.pressButton = u"PushButton2"_s;
    options.answerMessages = true;
    // DISPLAY is set empty so the program cannot reach an X11 server and must use the Wayland
    // socket.
    options.environment = {{u"XDG_RUNTIME_DIR"_s, runtime_.path()},
                           {u"WAYLAND_DISPLAY"_s, socket_},
                           {u"DISPLAY"_s, QString()}};
    // Presses PushButton2 and answers each message box, recording the text of every message
    // answered.
    const ProgramRun run = RunProgram(BuiltProgram(), arguments, options);
    QVERIFY2(run.finished, qPrintable(u"answered: "_s + run.answeredMessages.join(u", "_s) +
                                      u"\n"_s + QString::fromLocal8Bit(run.standardError)));
    // Without the toolkit's Wayland platform the program ends at its start.
    QVERIFY2(run.exitStatus == QProcess::NormalExit && run.exitCode == 0,
             run.standardError.right(4000).constData());
    QCOMPARE(run.answeredMessages, expectedMessages);
    // kSettings makes results land beside their source, so the converted clip is looked for in the
    // same temporary folder.
    QCOMPARE(Fixtures::AudioCodec(folder.filePath(u"clip.mp3"_s)), u"mp3"_s);
}

QUILLMERE_TEST_MAIN(WaylandSessionTest)
#include "tst_waylandsession.moc"
