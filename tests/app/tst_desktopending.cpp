// The real program executable and the desktop at the ends of a run that the user does not
// wait for: a signal in the middle of the run releases the inhibition of suspending and hides
// the taskbar progress before the program goes; with no session bus at all, the run converts
// and ends with "Done." as before.

#include "DesktopBus.h"
#include "Fixtures.h"
#include "ProgramRun.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Each result beside its source.
const QByteArray kSettings = "[Quillmere]\nOption1=False\nOption2=True\n"
                             "Output%20Folder=/srv/out/\nSnapshot=recorded\n";

} // namespace

class DesktopEndingTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void signalMidRunReleasesEverything_data();
    void signalMidRunReleasesEverything();
    void withoutASessionBusTheRunEndsWithDone();

private:
    PrivateBuses buses_;
    QTemporaryDir media_;
    QString longClip_;
    QString clip_;
};

void DesktopEndingTest::initTestCase() {
    const QString why = buses_.start();
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(media_.isValid());
    longClip_ = media_.filePath(u"long.flv"_s);
    QVERIFY(Fixtures::MakeFlv(longClip_, 60.0));
    clip_ = media_.filePath(u"clip.flv"_s);
    QVERIFY(Fixtures::MakeFlv(clip_));
}

void DesktopEndingTest::signalMidRunReleasesEverything_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("withoutPortal");
    QTest::newRow("SIGTERM, the portal's inhibition") << SIGTERM << false;
    QTest::newRow("SIGHUP, logind's inhibition") << SIGHUP << true;
}

void DesktopEndingTest::signalMidRunReleasesEverything() {
    QFETCH(int, signalNumber);
    QFETCH(bool, withoutPortal);
    RecordingServices services;
    RecordingServices::Without without;
    without.portal = withoutPortal;
    const QString why = services.start(without);
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QTemporaryDir folder;
    const QString source = folder.filePath(u"long.flv"_s);
    QVERIFY(QFile::copy(longClip_, source));
    QVERIFY(QFile::copy(longClip_, folder.filePath(u"next.flv"_s)));

    ProgramRunOptions options;
    options.settings = kSettings;
    options.pressButton = u"PushButton2"_s;
    options.answerMessages = true;
    StartedProgram program(BuiltProgram(), {QFile::encodeName(folder.path())}, options);
    QVERIFY(program.process().waitForStarted());

    // Held mid-row: the transcoder of the first row stopped.
    QTRY_VERIFY_WITH_TIMEOUT(Fixtures::Transcoders(source).size() == 1, 60000);
    const qint64 transcoder = Fixtures::Transcoders(source).value(0);
    QCOMPARE(::kill(static_cast<pid_t>(transcoder), SIGSTOP), 0);
    const QString inhibit = withoutPortal ? u"logind-inhibit"_s : u"portal-inhibit"_s;
    QTRY_COMPARE(services.events(inhibit).size(), 1);
    const QStringList during = services.settled();
    QCOMPARE(during.filter(u"-close"_s) + during.filter(u"-release"_s), QStringList());
    // The entry's update is a signal sent after the inhibition's answer: it may reach the
    // services after the mark above.
    QTRY_VERIFY(!services.events(u"launcher"_s).isEmpty());
    QCOMPARE(services.events(u"launcher"_s).constLast().value(3), u"true"_s);

    QCOMPARE(::kill(static_cast<pid_t>(program.process().processId()), signalNumber), 0);
    const ProgramRun run = program.finish(30000);
    QVERIFY2(run.finished, "the program went on after the signal");
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    // Ended in the middle: no "Done.", and no notice.
    QCOMPARE(run.answeredMessages, QStringList());

    if (withoutPortal) {
        QTRY_COMPARE(services.events(u"logind-release"_s).size(), 1);
    } else {
        // Closed by the program itself, not left to the bus noticing that it went.
        const QString handle = services.events(inhibit).constFirst().value(4);
        QCOMPARE(services.settled().filter(u"portal-close"_s),
                 QStringList{u"portal-close\t"_s + handle});
    }
    // The bus has it before the program ends; the services may read it later.
    QTRY_COMPARE(services.events(u"launcher"_s).constLast().value(3), u"false"_s);
    QCOMPARE(services.events(u"notify"_s).size(), 0);
}

void DesktopEndingTest::withoutASessionBusTheRunEndsWithDone() {
    QTemporaryDir folder;
    const QString source = folder.filePath(u"clip.flv"_s);
    QVERIFY(QFile::copy(clip_, source));

    ProgramRunOptions options;
    options.settings = kSettings;
    options.pressButton = u"PushButton2"_s;
    options.answerMessages = true;
    // No session bus to find, and a system bus that is not there.
    options.environment = {
        {u"DBUS_SESSION_BUS_ADDRESS"_s, QString()},
        {u"DISPLAY"_s, QString()},
        {u"DBUS_SYSTEM_BUS_ADDRESS"_s, u"unix:path="_s + folder.filePath(u"no-bus"_s)}};
    const ProgramRun run = RunProgram(BuiltProgram(), QStringList{source}, options);
    QVERIFY2(run.finished, run.standardError.constData());
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.answeredMessages, QStringList{u"Done."_s});
    QVERIFY(Fixtures::AudioCodec(folder.filePath(u"clip.mp3"_s)) == u"mp3"_s);
    // Said in the log, not to the user.
    QVERIFY2(run.standardError.contains("No session bus"), run.standardError.constData());
}

QUILLMERE_TEST_MAIN(DesktopEndingTest)
#include "tst_desktopending.moc"
