/*
 * Drives Form_Load through StartedWindow, which builds a Form1 on scripted dialogs and gives
 * start-up a fixed random value and a counting wrapper around RecordSampleFiles. Before each test,
 * init clears the settings and empties the program folder. Each test then seeds the settings
 * store, the Samples folder or a cursor file, starts the window, and checks the controls, the
 * stored keys, the recording count and the error reports collected by the scripted dialogs.
 * Reports are matched by text prefix, which includes the Form_Load position that raised them. The
 * read-only-store test runs itself again as an unprivileged user when the suite runs as root.
 */
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "app/StartUp.h"
#include "core/Settings.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
#include "samples/SampleFiles.h"
#include "widgets/Twips.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// The dialogs member is declared before form, so it is constructed first and is alive when form
// takes a reference to it.
struct StartedWindow {
    ScriptedDialogs dialogs;
    Form1 form{dialogs};
    // Lets tests tell no recording (0) apart from one (1) or two (2) calls into the recording
    // hook.
    int recordings = 0;

    explicit StartedWindow(const QString& programFolder) { form.setProgramFolder(programFolder); }

    // Every call start-up makes to its random source returns this value. The default 0.5 lies
    // above both 0.065 and 0.07, and an empty vendorUrl opens nothing, so by default no vendor
    // page is opened.
    void start(double random = 0.5, const QString& vendorUrl = {}) {
        StartUpEnvironment environment;
        environment.vendorUrl = vendorUrl;
        environment.random = [random] { return random; };
        const QString folder = form.programFolder();
        // The closure captures this in order to count calls, so start-up must not keep it beyond
        // the window's lifetime.
        environment.recordSampleFiles = [this, folder] {
            ++recordings;
            RecordSampleFiles(folder);
        };
        // Tests inspect the window right after this returns.
        Form_Load(form, environment);
    }
};

// "<absent>" is returned only for a key that was never written, so tests can tell a missing key
// from a stored empty string.
QString Stored(const QString& key) {
    return GetSetting(kSettingsApplication, kSettingsSection, key, u"<absent>"_s);
}

// Writes to the same application and section that start-up reads, seeding the store before a
// window starts.
void Store(const QString& key, const QString& value) {
    SaveSetting(kSettingsApplication, kSettingsSection, key, value);
}

} // namespace

class StartUpTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void firstStart();
    void storedValuesComeBack_data();
    void storedValuesComeBack();
    void storedSnapshotIsNeverRecordedAgain();
    void emptySampleFolderIsRecordedAgainAtTheSecondTest();
    void recordingThatCannotWriteIsReportedOnce();
    void readOnlyStoreIsToldAtMostOnce();
    void handCursor_data();
    void handCursor();
    void vendorPageOpensAboutOnceInAHundredStarts();
    void vendorPageNeedsAnAddress();
    void vendorPageThatCannotOpenIsReported();
    void damagedStoreIsReported();

private:
    // Shared by every test. init empties and recreates it, so Samples files and HAND-M.CUR from
    // one test or data row never reach the next.
    QTemporaryDir programFolder;
};

// Runs before every test function and before each data row.
void StartUpTest::init() {
    Fixtures::ClearSettings();
    QDir(programFolder.path()).removeRecursively();
    QDir().mkpath(programFolder.path());
}

// QAbstractItemModelTester watches the job model's signals while start-up sets up its column.
void StartUpTest::firstStart() {
    for (const QString& name : {u"a.flv"_s, u"b.flv"_s, u"c.flv"_s})
        QVERIFY(Fixtures::WriteFile(programFolder.filePath(u"Samples/"_s + name)));
    StartedWindow window(programFolder.path());
    QAbstractItemModelTester tester(window.form.jobs);
    window.start();

    QVERIFY2(window.dialogs.shown.isEmpty(),
             qPrintable(window.dialogs.errorReports().join(u"\n"_s)));
    QCOMPARE(window.form.windowTitle(), u"Quillmere"_s);
    QVERIFY(!window.form.windowIcon().isNull());
    QCOMPARE(window.dialogs.applicationTitle(), u"Quillmere"_s);
    // Qt would append a display name to the title of every other window.
    QVERIFY(QGuiApplication::applicationDisplayName().isEmpty() ||
            QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
    // The trailing slash is part of the expected value, so both the box and the stored key must
    // end with it.
    const QString desktop =
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + u"/"_s;
    QCOMPARE(window.form.Text1->text(), desktop);
    QCOMPARE(Stored(SettingKey::OutputFolder), desktop);
    QVERIFY(!Stored(SettingKey::Snapshot).isEmpty());
    QVERIFY(Stored(SettingKey::Snapshot) != u"<absent>"_s);
    QCOMPARE(window.recordings, 1);
    QCOMPARE(window.form.jobs->JobCount(), 0);
    QCOMPARE(window.form.jobs->columnCount(), 1);
    QCOMPARE(window.form.jobs->headerData(0, Qt::Horizontal).toString(), u"FLV File(s)"_s);
    // 6500 twips are converted for the form's own screen, so this check holds at any density.
    QCOMPARE(window.form.ListView1->header()->sectionSize(0), TwipsToPixels(6500, &window.form));
    QVERIFY(window.form.Option1->isChecked());
    QVERIFY(!window.form.Option2->isChecked());
    QVERIFY(window.form.Frame2->isEnabled());
    // Start-up reads the options; only the output folder and the recording are written.
    QCOMPARE(Stored(SettingKey::Option1), u"<absent>"_s);
}

// reportLine is the Form_Load position named by the single expected type-mismatch report, or 0
// when no report is expected.
void StartUpTest::storedValuesComeBack_data() {
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<QString>("option1");
    QTest::addColumn<QString>("option2");
    QTest::addColumn<bool>("option1Selected");
    QTest::addColumn<bool>("option2Selected");
    QTest::addColumn<int>("reportLine"); // 0: no report
    QTest::newRow("empty output folder stays empty") << ""
                                                     << "True"
                                                     << "False" << true << false << 0;
    QTest::newRow("second option") << "/srv/out/"
                                   << "False"
                                   << "True" << false << true << 0;
    // "0" and "-1" are read as Boolean false and true, so the second option ends up selected.
    QTest::newRow("numbers") << "/srv/out/"
                             << "0"
                             << "-1" << false << true << 0;
    QTest::newRow("neither") << "/srv/out/"
                             << "False"
                             << "False" << false << false << 0;
    // A non-Boolean first option still leaves option 1 selected, as on a first start, but raises
    // one report naming 138.
    QTest::newRow("first option not Boolean") << "/srv/out/"
                                              << "maybe"
                                              << "False" << true << false << 138;
    // A non-Boolean second option raises a report naming 140 and leaves neither option selected.
    QTest::newRow("second option not Boolean") << "/srv/out/"
                                               << "False"
                                               << "yes" << false << false << 140;
}

void StartUpTest::storedValuesComeBack() {
    QFETCH(QString, outputFolder);
    QFETCH(QString, option1);
    QFETCH(QString, option2);
    QFETCH(bool, option1Selected);
    QFETCH(bool, option2Selected);
    QFETCH(int, reportLine);
    // Any stored snapshot stops start-up from recording, so no recording report can appear in
    // these rows.
    Store(SettingKey::Snapshot, u"recorded before"_s);
    Store(SettingKey::OutputFolder, outputFolder);
    Store(SettingKey::Option1, option1);
    Store(SettingKey::Option2, option2);

    StartedWindow window(programFolder.path());
    window.start();

    QCOMPARE(window.form.Text1->text(), outputFolder);
    QCOMPARE(window.form.Option1->isChecked(), option1Selected);
    QCOMPARE(window.form.Option2->isChecked(), option2Selected);
    // Frame2 is enabled exactly when option 1 is selected, including the row where neither option
    // is.
    QCOMPARE(window.form.Frame2->isEnabled(), option1Selected);
    const QStringList reports = window.dialogs.errorReports();
    if (reportLine == 0) {
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(u"\n"_s)));
    } else {
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].startsWith(
                     u"Type mismatch\r\nin Tarnwick2021/08/31.Form1.Form_Load at line "_s +
                     QString::number(reportLine)),
                 qPrintable(reports[0]));
    }
}

// Even with a new sample file present, a stored snapshot of any value prevents recording and is
// left as it was.
void StartUpTest::storedSnapshotIsNeverRecordedAgain() {
    QVERIFY(Fixtures::WriteFile(programFolder.filePath(u"Samples/new.flv"_s)));
    Store(SettingKey::Snapshot, u"anything"_s);
    StartedWindow window(programFolder.path());
    window.start();
    QCOMPARE(window.recordings, 0);
    QCOMPARE(Stored(SettingKey::Snapshot), u"anything"_s);
}

// With no Samples files, the first check stores an empty snapshot. The second check treats empty
// as not yet recorded and calls the hook again, so there are two recordings and no dialog.
void StartUpTest::emptySampleFolderIsRecordedAgainAtTheSecondTest() {
    StartedWindow window(programFolder.path());
    window.start();
    QCOMPARE(window.recordings, 2);
    QCOMPARE(Stored(SettingKey::Snapshot), u""_s);
    QVERIFY(window.dialogs.shown.isEmpty());
}

void StartUpTest::recordingThatCannotWriteIsReportedOnce() {
    QVERIFY(Fixtures::WriteFile(programFolder.filePath(u"Samples/a.flv"_s)));
    // A store of its own, which this run has not failed to write before.
    const Fixtures::StoreOfItsOwn own;
    // A folder where the settings file belongs: every read and write fails.
    const QString settingsFile = Fixtures::SettingsFilePath();
    // Creating a directory at the settings file's own path makes every read and write of the store
    // fail.
    QVERIFY(QDir().mkpath(settingsFile));
    StartedWindow window(programFolder.path());
    window.start();
    // Removed straight after start-up, so later tests do not find a directory in place of the
    // settings file.
    QDir(settingsFile).removeRecursively();

    QCOMPARE(window.recordings, 2);
    const QStringList reports = window.dialogs.errorReports();
    // Each test reads the store and enters the recording, which cannot write: the first
    // recording tells it, the second says nothing more. The output folder and the options
    // cannot be read either, and each read tells it.
    const QList<QPair<QString, int>> expected{{u"read"_s, 110}, {u"written"_s, 110},
                                              {u"read"_s, 130}, {u"read"_s, 136},
                                              {u"read"_s, 138}, {u"read"_s, 140}};
    // Comparing the sizes first keeps the loop below from indexing past the end of expected.
    QCOMPARE(reports.size(), expected.size());
    for (qsizetype i = 0; i < reports.size(); ++i)
        QVERIFY2(reports[i].startsWith(u"The settings file "_s + settingsFile + u" cannot be "_s +
                                       expected[i].first +
                                       u"\r\nin Tarnwick2021/08/31.Form1."_s
                                       u"Form_Load at line "_s +
                                       QString::number(expected[i].second) + u"\r\r"_s),
                 qPrintable(reports[i]));
    // The failed read leaves the output folder box empty, but start-up still completes the steps
    // after it.
    QVERIFY(window.form.Text1->text().isEmpty());
    // Start-up still finished.
    QCOMPARE(window.form.jobs->headerData(0, Qt::Horizontal).toString(), u"FLV File(s)"_s);
    QVERIFY(window.form.Frame2->isEnabled());
}

// A store that its user may read but not write (mode 0444), written by an earlier run:
// start-up puts the stored values back into the controls, which store what they show, and
// says nothing; typing a folder name then tells the store's failure at the first key only,
// and the window goes on working. As an unprivileged user, since root may write such a file.
void StartUpTest::readOnlyStoreIsToldAtMostOnce() {
    // As root the test runs this same binary again as an unprivileged user, selecting only this
    // function. It passes if the child exits with 0 and printed its PASS line.
    if (Fixtures::IsRoot()) {
        QByteArray output;
        const int exitCode =
            Fixtures::RunUnprivileged(QCoreApplication::applicationFilePath(),
                                      {u"readOnlyStoreIsToldAtMostOnce"_s}, &output, 60000);
        QVERIFY2(exitCode == 0, output.constData());
        QVERIFY2(output.contains("PASS   : StartUpTest::readOnlyStoreIsToldAtMostOnce()"),
                 output.constData());
        return;
    }
    QVERIFY(Fixtures::WriteFile(programFolder.filePath(u"Samples/a.flv"_s)));
    {
        StartedWindow earlier(programFolder.path());
        earlier.start();
        earlier.form.Text1->setText(u"/srv/out/"_s);
        QVERIFY(earlier.dialogs.shown.isEmpty());
    }
    const QString settingsFile = Fixtures::SettingsFilePath();
    QVERIFY(QFile::setPermissions(settingsFile,
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QFile stored(settingsFile);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // Keeps the file's bytes so the end of the test can show that nothing was written to it.
    const QByteArray before = stored.readAll();
    stored.close();

    StartedWindow window(programFolder.path());
    window.start();
    QVERIFY2(window.dialogs.shown.isEmpty(), qPrintable(window.dialogs.messages().join(u'\n')));
    QCOMPARE(window.form.Text1->text(), u"/srv/out/"_s);

    // Typing and clicking each attempt a write; only the first failure shows a message, and the
    // controls still accept both changes.
    QTest::keyClicks(window.form.Text1, u"music"_s);
    QTest::mouseClick(window.form.Option2, Qt::LeftButton);
    const QStringList messages = window.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0], u"The settings file "_s + settingsFile + u" cannot be written"_s);
    QCOMPARE(window.dialogs.shown.size(), 1);
    QCOMPARE(window.form.Text1->text(), u"/srv/out/music"_s);
    QVERIFY(!window.form.Frame2->isEnabled());
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), before);
}

// Empty content means no cursor file is written. Unreadable content leaves the default cursor and
// raises one report naming 106. The program's own HAND-M.CUR loads without any report.
void StartUpTest::handCursor_data() {
    QTest::addColumn<QByteArray>("content"); // empty: no file
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("reportLine");
    QTest::newRow("no file") << QByteArray() << false << 0;
    QTest::newRow("not a cursor") << QByteArray("definitely not a picture") << false << 106;
    // Reads the real cursor from the fixtures' program folder, not the temporary one, so this row
    // needs that file to exist there.
    QFile real(Fixtures::ProgramFolder() + u"/HAND-M.CUR"_s);
    QVERIFY(real.open(QIODevice::ReadOnly));
    QTest::newRow("the program's own") << real.readAll() << true << 0;
}

void StartUpTest::handCursor() {
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);
    QFETCH(int, reportLine);
    // Storing a snapshot keeps recording out of the way, so only the cursor step can raise a
    // report.
    Store(SettingKey::Snapshot, u"recorded before"_s);
    if (!content.isEmpty())
        QVERIFY(Fixtures::WriteFile(programFolder.filePath(u"HAND-M.CUR"_s), content));
    StartedWindow window(programFolder.path());
    window.start();
    QCOMPARE(window.form.pointer().hasCustomCursor(), loaded);
    const QStringList reports = window.dialogs.errorReports();
    QCOMPARE(reports.size(), reportLine ? 1 : 0);
    if (reportLine)
        QVERIFY(reports[0].contains(u"at line 106"_s));
}

// Each seed stands for one start, derived from its index, so the total is the same on every run. A
// start opens at most one page, and the 10000 starts must total 70 to 130 opens.
void StartUpTest::vendorPageOpensAboutOnceInAHundredStarts() {
    ScriptedDialogs dialogs;
    int opens = 0;
    for (quint32 start = 0; start < 10000; ++start) {
        QRandomGenerator generator(start * 7919u + 13u);
        const qsizetype before = dialogs.openedUrls.size();
        OpenVendorPageByChance(dialogs, u"https://vendor.invalid/"_s,
                               [&] { return generator.generateDouble(); });
        const qsizetype opened = dialogs.openedUrls.size() - before;
        QVERIFY(opened <= 1);
        opens += int(opened);
    }
    QVERIFY2(opens >= 70 && opens <= 130, qPrintable(QString::number(opens)));
    QCOMPARE(dialogs.openedUrls.first(), QUrl(u"https://vendor.invalid/"_s));
}

// 0.065 opens the page, while 0.07 or an empty address opens nothing, so the cut-off lies between
// those two values.
void StartUpTest::vendorPageNeedsAnAddress() {
    ScriptedDialogs dialogs;
    OpenVendorPageByChance(dialogs, u"https://vendor.invalid/"_s, [] { return 0.065; });
    QCOMPARE(dialogs.openedUrls.size(), 1);
    OpenVendorPageByChance(dialogs, u""_s, [] { return 0.065; });
    OpenVendorPageByChance(dialogs, u"https://vendor.invalid/"_s, [] { return 0.07; });
    QCOMPARE(dialogs.openedUrls.size(), 1);
}

// With urlsOpen false the scripted dialogs refuse to open the page. The attempt is still recorded,
// exactly one report names 108, and start-up carries on.
void StartUpTest::vendorPageThatCannotOpenIsReported() {
    Store(SettingKey::Snapshot, u"recorded before"_s);
    StartedWindow window(programFolder.path());
    window.dialogs.urlsOpen = false;
    window.start(0.065, u"https://vendor.invalid/"_s);
    QCOMPARE(window.dialogs.openedUrls, QList<QUrl>{QUrl(u"https://vendor.invalid/"_s)});
    const QStringList reports = window.dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].contains(u"\r\nin Tarnwick2021/08/31.Form1.Form_Load at line 108\r\r"_s),
             qPrintable(reports[0]));
    // Start-up went on.
    QCOMPARE(window.form.jobs->headerData(0, Qt::Horizontal).toString(), u"FLV File(s)"_s);
}

void StartUpTest::damagedStoreIsReported() {
    QVERIFY(Fixtures::WriteFile(programFolder.filePath(u"Samples/a.flv"_s)));
    // A valid group holding the output folder, followed by an unterminated section header that
    // makes the whole file unreadable.
    QVERIFY(Fixtures::WriteFile(Fixtures::SettingsFilePath(),
                                "[Quillmere]\nOutput Folder=/srv/out/\n[Quill\n"));
    StartedWindow window(programFolder.path());
    window.start();
    // The recording at 110 rewrites the damaged store whole; from then on it reads again,
    // and the output folder that was stored before the damage still reaches the box.
    const QStringList reports = window.dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports[0].startsWith(u"The settings file "_s + Fixtures::SettingsFilePath() +
                                   u" is damaged and cannot be read\r\n"_s
                                   u"in Tarnwick2021/08/31.Form1.Form_Load at line 110\r\r"_s),
             qPrintable(reports[0]));
    QCOMPARE(window.form.Text1->text(), u"/srv/out/"_s);
}

QUILLMERE_TEST_MAIN(StartUpTest)
#include "tst_startup.moc"
