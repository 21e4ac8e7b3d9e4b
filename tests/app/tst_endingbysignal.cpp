// The real program executable ended by the signals of logout (SIGTERM), a closed terminal
// (SIGHUP) and Ctrl+C (SIGINT): during a conversion run it ends as closing the window does,
// leaving nothing half-made; while it waits for the user, in its window or in a dialog, it
// simply ends.

#include "Fixtures.h"
#include "ProgramRun.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// What the user chose before: each result beside its source. As the store writes it, with
// everything that the start would otherwise write.
const QByteArray kSettings = "[Quillmere]\nOption1=False\nOption2=True\n"
                             "Output%20Folder=/srv/out/\nSnapshot=recorded\n";

bool HasHiddenOutput(const QString& folder) {
    for (const QString& name : Fixtures::FolderEntries(folder))
        if (name.startsWith(u".quillmere-"_s) && name.endsWith(u".mp3"_s))
            return true;
    return false;
}

} // namespace

class EndingBySignalTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void duringARunEndsAsClosing_data();
    void duringARunEndsAsClosing();
    void whileWaitingEndsTheProgram_data();
    void whileWaitingEndsTheProgram();

private:
    QTemporaryDir media_;
    QString longClip_;
};

void EndingBySignalTest::initTestCase() {
    QVERIFY(media_.isValid());
    longClip_ = media_.filePath(u"long.flv"_s);
    QVERIFY(Fixtures::MakeFlv(longClip_, 60.0));
}

void EndingBySignalTest::duringARunEndsAsClosing_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void EndingBySignalTest::duringARunEndsAsClosing() {
    QFETCH(int, signalNumber);
    QTemporaryDir folder;
    const QString source = folder.filePath(u"long.flv"_s);
    QVERIFY(QFile::copy(longClip_, source));
    const QString older = folder.filePath(u"long.mp3"_s);
    const QByteArray olderResult = "an older result, to be kept byte for byte";
    QVERIFY(Fixtures::WriteFile(older, olderResult));

    ProgramRunOptions options;
    options.settings = kSettings;
    options.pressButton = u"PushButton2"_s;
    // The folder on the command line: only the transcoder's command line names the file.
    StartedProgram program(BuiltProgram(), {QFile::encodeName(folder.path())}, options);
    QVERIFY(program.process().waitForStarted());

    // The run is under way: its transcoder writes the row's hidden output, from a private
    // folder of the run's own. The transcoder is held there, so the signal comes mid-row.
    QTRY_VERIFY_WITH_TIMEOUT(
        Fixtures::Transcoders(source).size() == 1 && HasHiddenOutput(folder.path()), 60000);
    const qint64 transcoder = Fixtures::Transcoders(source).value(0);
    QCOMPARE(::kill(static_cast<pid_t>(transcoder), SIGSTOP), 0);
    QVERIFY(HasHiddenOutput(folder.path()));
    const QStringList privateFolders = Fixtures::FolderEntries(program.temporaryFolder());
    QCOMPARE(privateFolders.size(), 1);
    QVERIFY2(privateFolders[0].startsWith(u"quillmere-"_s), qPrintable(privateFolders[0]));

    QCOMPARE(::kill(static_cast<pid_t>(program.process().processId()), signalNumber), 0);
    const ProgramRun run = program.finish(30000);
    QVERIFY2(run.finished, "the program went on after the signal");
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);

    // As after closing the window: the transcoder stopped, no hidden output, no private
    // folder, the older result and the settings as they were.
    QTRY_VERIFY_WITH_TIMEOUT(Fixtures::Transcoders(source).isEmpty(), 10000);
    QCOMPARE(Fixtures::FolderEntries(folder.path()), QStringList({u"long.flv"_s, u"long.mp3"_s}));
    QCOMPARE(Fixtures::ReadFile(older), olderResult);
    QCOMPARE(Fixtures::FolderEntries(program.temporaryFolder()), QStringList());
    QCOMPARE(Fixtures::ReadFile(program.settingsFile()), kSettings);
}

void EndingBySignalTest::whileWaitingEndsTheProgram_data() {
    QTest::addColumn<int>("signalNumber");
    // The button pressed first; its dialog waits for the user.
    QTest::addColumn<QString>("button");
    QTest::newRow("SIGTERM") << SIGTERM << QString();
    QTest::newRow("SIGHUP") << SIGHUP << QString();
    QTest::newRow("SIGINT") << SIGINT << QString();
    QTest::newRow("SIGTERM in the file dialog") << SIGTERM << u"PushButton1"_s;
    QTest::newRow("SIGHUP in the folder add's question") << SIGHUP << u"PushButton3"_s;
}

void EndingBySignalTest::whileWaitingEndsTheProgram() {
    QFETCH(int, signalNumber);
    QFETCH(QString, button);
    ProgramRunOptions options;
    options.settings = kSettings;
    options.stayOpen = true;
    options.pressButton = button;
    StartedProgram program(BuiltProgram(), {QFile::encodeName(longClip_)}, options);
    QVERIFY(program.process().waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(program.waitedForTheUser(), 60000);

    QCOMPARE(::kill(static_cast<pid_t>(program.process().processId()), signalNumber), 0);
    const ProgramRun run = program.finish(30000);
    QVERIFY2(run.finished, "the program went on after the signal");
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.rows, std::optional<QStringList>(QStringList{longClip_}));
    QCOMPARE(Fixtures::FolderEntries(program.temporaryFolder()), QStringList());
    QCOMPARE(Fixtures::ReadFile(program.settingsFile()), kSettings);
}

QUILLMERE_TEST_MAIN(EndingBySignalTest)
#include "tst_endingbysignal.moc"
