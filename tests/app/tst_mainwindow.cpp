#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "app/StartUp.h"
#include "core/Settings.h"
#include "joblist/JobListModel.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QDirIterator>
#include <QFrame>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const char* const kCloseDuringRun = "--close-during-run";

// Other processes whose command line names the path.
QList<qint64> ProcessesNaming(const QString& path) {
    QList<qint64> found;
    const QByteArray needle = QFile::encodeName(path);
    QDirIterator proc(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        const QString entry = proc.next();
        bool isNumber = false;
        const qint64 pid = QFileInfo(entry).fileName().toLongLong(&isNumber);
        QFile commandLine(entry + u"/cmdline"_s);
        if (isNumber && pid != QCoreApplication::applicationPid() &&
            commandLine.open(QIODevice::ReadOnly) && commandLine.readAll().contains(needle))
            found.append(pid);
    }
    return found;
}

// The child side of the closing test: start a run on a source that keeps the transcoder
// waiting, then close the window while the run waits for it.
int CloseDuringRun(const QString& source) {
    ScriptedDialogs dialogs;
    Form1 window(dialogs);
    Form_Load(window, StartUpEnvironment{{}, [] { return 0.5; }, [] {}});
    window.show();
    window.Option2->click();
    window.jobs->AddJob(source);
    QTimer::singleShot(0, window.PushButton2, &QPushButton::click);
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!ProcessesNaming(source).isEmpty())
            window.close();
    });
    watcher.start(20);
    QApplication::exec();
    return 3; // only reached when closing did not end the program
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Fixtures::ClearSettings(); }
    void convertsTheSamplesFromTheRealWindow();
    void closingDuringARunEndsTheProgramAtOnce();
};

void MainWindowTest::convertsTheSamplesFromTheRealWindow() {
    // A copy of the program folder's example files, so the results land in a temporary place.
    QTemporaryDir programFolder;
    QDir().mkpath(programFolder.filePath(u"Samples"_s));
    QDirIterator samples(Fixtures::ProgramFolder() + u"/Samples"_s, QDir::Files);
    QStringList names;
    while (samples.hasNext()) {
        samples.next();
        names << samples.fileName();
        QVERIFY(QFile::copy(samples.filePath(),
                            programFolder.filePath(u"Samples/"_s + samples.fileName())));
    }
    QCOMPARE(names.size(), 3);

    ScriptedDialogs dialogs;
    Form1 window(dialogs);
    window.setProgramFolder(programFolder.path());
    Form_Load(window, DefaultStartUpEnvironment(window));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    dialogs.yesNoAnswers.enqueue(false);
    QTest::mouseClick(window.PushButton8, Qt::LeftButton);
    QCOMPARE(window.jobs->JobCount(), 3);
    QCOMPARE(dialogs.ofKind(ScriptedDialogs::Kind::YesNo).size(), 1);
    QVERIFY(dialogs.openedUrls.isEmpty());

    QTest::mouseClick(window.Option2, Qt::LeftButton);
    QVERIFY(window.Option2->isChecked());
    QVERIFY(!window.Frame2->isEnabled());
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Option2, {}),
             u"True"_s);

    QTest::mouseClick(window.PushButton2, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages().value(dialogs.messages().size() - 1),
                              QString(u"Done."_s), 60000);
    QCOMPARE(dialogs.messages(), QStringList{u"Done."_s});
    for (const QString& name : names) {
        const QString mp3 =
            programFolder.filePath(u"Samples/"_s + QFileInfo(name).completeBaseName() + u".mp3"_s);
        QCOMPARE(Fixtures::AudioCodec(mp3), u"mp3"_s);
    }
    QVERIFY(dialogs.errorReports().isEmpty());
}

void MainWindowTest::closingDuringARunEndsTheProgramAtOnce() {
    QTemporaryDir dir;
    const QString source = dir.filePath(u"waits forever.flv"_s);
    QVERIFY(::mkfifo(QFile::encodeName(source).constData(), 0600) == 0);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kCloseDuringRun), source});
    QVERIFY(child.waitForStarted());
    QVERIFY2(child.waitForFinished(60000), "the program did not end when its window was closed");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    // The transcoder was left to run on: it comes to wait for its input, and opening the
    // other end of the pipe lets it finish.
    QVERIFY(!ProcessesNaming(source).isEmpty());
    const QByteArray fifo = QFile::encodeName(source);
    const auto openWriter = [&] { return ::open(fifo.constData(), O_WRONLY | O_NONBLOCK); };
    QTRY_VERIFY_WITH_TIMEOUT(::close(openWriter()) == 0, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(ProcessesNaming(source).isEmpty(), 30000);

    // What the child stored before closing is intact.
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Option2, {}),
             u"True"_s);
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Option1, {}),
             u"False"_s);
}

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], kCloseDuringRun) == 0) {
        QApplication app(argc, argv);
        return CloseDuringRun(QFile::decodeName(argv[2]));
    }
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    QDir().mkpath(home.filePath(u"temp"_s));
    qputenv("TEMP", QFile::encodeName(home.filePath(u"temp"_s)));
    QApplication app(argc, argv);
    MainWindowTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
