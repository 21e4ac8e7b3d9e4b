#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "app/Form1.h"
#include "app/StartUp.h"
#include "convert/EmbeddedTranscoder.h"
#include "convert/TranscoderFile.h"
#include "core/Settings.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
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
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const char* const kCloseDuringRun = "--close-during-run";
const char* const kCloseDuring = "--close-during";

// The child side of the closing test: start a run on a source long enough to keep the
// transcoder busy, then close the window while the run waits for it.
int CloseDuringRun(const QString& source) {
    ScriptedDialogs dialogs;
    Form1 window(dialogs, EmbeddedTranscoderBytes);
    Form_Load(window, StartUpEnvironment{{}, [] { return 0.5; }, [] {}});
    window.show();
    window.Option2->click();
    window.jobs->AddJob(source);
    QTimer::singleShot(0, window.PushButton2, &QPushButton::click);
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!Fixtures::Transcoders(source).isEmpty())
            window.close();
    });
    watcher.start(20);
    QApplication::exec();
    return 3; // only reached when closing did not end the program
}

// The child side of the closing tests of the other long actions: starts the action on the
// path and closes the window from the first event that the action lets the window handle.
int CloseDuring(const QString& action, const QString& path) {
    ScriptedDialogs dialogs;
    Form1 window(dialogs);
    if (action == u"sample load"_s)
        window.setProgramFolder(path);
    Form_Load(window, DefaultStartUpEnvironment(window));
    window.show();
    dialogs.promptAnswers.enqueue(u"flv"_s);
    dialogs.folderAnswers.enqueue(path);
    // Asked only when the load went on after the window had closed.
    dialogs.yesNoAnswers.enqueue(false);
    // Handled at the first turn of the event loop that the action gives the window.
    const auto closeFromTheAction = [&] {
        QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
    };
    if (action == u"drop"_s) {
        QTimer::singleShot(0, &window, [&] {
            emit window.ListView1->filesDropped({path});
            // The drop itself runs from the event queue: a timer's close comes in from
            // outside it, as the window system's does.
            QTimer::singleShot(1, &window, &QWidget::close);
        });
    } else if (action == u"folder add"_s) {
        QTimer::singleShot(0, &window, [&] {
            closeFromTheAction();
            window.PushButton3->click();
        });
    } else {
        QTimer::singleShot(0, &window, [&] {
            closeFromTheAction();
            window.PushButton8->click();
        });
    }
    QApplication::exec();
    std::printf("went on after closing: %d rows, %d questions\n", window.jobs->JobCount(),
                int(dialogs.ofKind(ScriptedDialogs::Kind::YesNo).size()));
    return 3;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Fixtures::ClearSettings(); }
    void convertsTheSamplesFromTheRealWindow();
    void closingDuringARunEndsTheProgramAtOnce();
    void closingDuringOtherLongActionsEndsTheProgramAtOnce_data();
    void closingDuringOtherLongActionsEndsTheProgramAtOnce();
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
    Form1 window(dialogs, EmbeddedTranscoderBytes);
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
    const QString source = dir.filePath(u"long.flv"_s);
    QVERIFY(Fixtures::MakeFlv(source, 60.0));
    const QString older = dir.filePath(u"long.mp3"_s);
    const QByteArray olderResult = "an older result, to be kept byte for byte";
    QVERIFY(Fixtures::WriteFile(older, olderResult));

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kCloseDuringRun), source});
    QVERIFY(child.waitForStarted());
    QVERIFY2(child.waitForFinished(60000), "the program did not end when its window was closed");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);

    // The transcoder was stopped with its program; nothing half-written stays behind, and
    // the older result is as it was.
    QVERIFY(Fixtures::Transcoders(source).isEmpty());
    QCOMPARE(Fixtures::FolderEntries(dir.path()), QStringList({u"long.flv"_s, u"long.mp3"_s}));
    QCOMPARE(Fixtures::ReadFile(older), olderResult);
    QCOMPARE(Fixtures::FolderEntries(TemporaryFolder()), QStringList());

    // What the child stored before closing is intact.
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Option2, {}),
             u"True"_s);
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Option1, {}),
             u"False"_s);
}

void MainWindowTest::closingDuringOtherLongActionsEndsTheProgramAtOnce_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("a drop's walk") << "drop";
    QTest::newRow("a folder add") << "folder add";
    QTest::newRow("the sample load's unscrambling") << "sample load";
}

void MainWindowTest::closingDuringOtherLongActionsEndsTheProgramAtOnce() {
    QFETCH(QString, action);
    QTemporaryDir dir;
    QString path = dir.path();
    if (action == u"sample load"_s) {
        for (int i = 0; i < 3; ++i)
            QVERIFY(Fixtures::WriteFile(dir.filePath(u"Samples/sample %1.flv"_s.arg(i))));
    } else {
        // Enough folders and files that the walk and the adding take many steps.
        for (int folder = 0; folder < 60; ++folder)
            for (int file = 0; file < 30; ++file)
                QVERIFY(Fixtures::WriteFile(
                    dir.filePath(u"f%1/g/clip %2.flv"_s.arg(folder).arg(file))));
    }

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kCloseDuring), action, path});
    QVERIFY(child.waitForStarted());
    QVERIFY2(child.waitForFinished(60000), "the program did not end when its window was closed");
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());

    // What the child stored before closing is intact.
    if (action == u"folder add"_s) {
        QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, {}),
                 u"flv"_s);
        QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::LastFolder, {}),
                 path);
    }
    QVERIFY(!GetSetting(kSettingsApplication, kSettingsSection, SettingKey::OutputFolder, {})
                 .isEmpty());
}

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && qstrcmp(argv[1], kCloseDuringRun) == 0) {
        QApplication app(argc, argv);
        return CloseDuringRun(QFile::decodeName(argv[2]));
    }
    if (argc == 4 && qstrcmp(argv[1], kCloseDuring) == 0) {
        QApplication app(argc, argv);
        return CloseDuring(QString::fromUtf8(argv[2]), QFile::decodeName(argv[3]));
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
