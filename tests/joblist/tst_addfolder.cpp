#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "WalkFixtures.h"
#include "core/LocationLabels.h"
#include "core/Settings.h"
#include "joblist/AddFolder.h"
#include "joblist/FolderWalk.h"
#include "joblist/JobListModel.h"
#include "platform/WindowPointer.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

using namespace WalkFixtures;

namespace {

// Set in the copy of this program that runs without privileges: the tree to walk.
const char* const kUnprivilegedWalkVariable = "QUILLMERE_TEST_UNPRIVILEGED_WALK";

QString Setting(const QString& key) {
    return GetSetting(kSettingsApplication, kSettingsSection, key, QStringLiteral("<absent>"));
}

void Save(const QString& key, const QString& value) {
    SaveSetting(kSettingsApplication, kSettingsSection, key, value);
}

QStringList RowsBelow(const JobListModel& jobs, const QString& root) {
    QStringList rows;
    for (int position = 1; position <= jobs.JobCount(); ++position) {
        const QString row = jobs.JobPath(position);
        rows.append(row.startsWith(root) ? row.mid(root.size()) : row);
    }
    return rows;
}

// The unprivileged side: walks the tree and adds it with the answer "*", then prints the
// folder list, the rows and every box shown besides the prompt and the folder dialog.
int WalkAndPrint(const QString& root) {
    ScriptedDialogs dialogs;
    QStringList folders{root + QLatin1Char('/')};
    GetSubDirectories2016(folders, true, dialogs);
    for (const QString& folder : folders)
        std::printf("folder %s\n", qPrintable(folder.mid(root.size())));

    JobListModel jobs;
    QWidget window;
    WindowPointer pointer(&window);
    QString lastFolder;
    dialogs.promptAnswers.enqueue(QStringLiteral("*"));
    dialogs.folderAnswers.enqueue(root);
    PushButton3_Click(jobs, dialogs, pointer, lastFolder);
    for (const QString& row : RowsBelow(jobs, root))
        std::printf("row %s\n", qPrintable(row));
    for (const ScriptedDialogs::Shown& shown : dialogs.shown)
        std::printf("shown %s\n", qPrintable(shown.text));
    return 0;
}

} // namespace

class AddFolderTest : public QObject {
    Q_OBJECT
public:
    AddFolderTest() {
        const QString root = qEnvironmentVariable(kUnprivilegedWalkVariable);
        if (!root.isEmpty())
            std::exit(WalkAndPrint(root));
    }

private slots:
    void init();
    void cleanup();
    void extensionPatterns_data();
    void extensionPatterns();
    void fileRules();
    void rowsComeInLevelOrder();
    void promptAndSettings();
    void cancelAtPrompt_data();
    void cancelAtPrompt();
    void cancelAtFolderDialog();
    void busyPointerDuringTheWalk();
    void chosenFolderEndingInSeparator();
    void addsAgainWhatIsListed();
    void failingStepsAreReportedAndTheClickGoesOn();
    void refusedFoldersAreLeftOutSilently();

private:
    // Clicks with the answer and the folder, as the user would give them.
    void click(const QString& answer, const QString& folder);

    ScriptedDialogs dialogs;
    JobListModel* jobs = nullptr;
    QAbstractItemModelTester* tester = nullptr;
    QWidget* window = nullptr;
    WindowPointer* pointer = nullptr;
    QString lastFolder;
};

void AddFolderTest::init() {
    Fixtures::ClearSettings();
    dialogs = ScriptedDialogs();
    jobs = new JobListModel;
    tester =
        new QAbstractItemModelTester(jobs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    window = new QWidget;
    pointer = new WindowPointer(window);
    lastFolder.clear();
}

void AddFolderTest::cleanup() {
    delete pointer;
    delete window;
    delete tester;
    delete jobs;
}

void AddFolderTest::click(const QString& answer, const QString& folder) {
    dialogs.promptAnswers.enqueue(answer);
    dialogs.folderAnswers.enqueue(folder);
    PushButton3_Click(*jobs, dialogs, *pointer, lastFolder);
}

void AddFolderTest::extensionPatterns_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("every file") << "*" << QStringList{"/a.flv",     "/b.FLV",     "/c.txt",
                                                      "/d..flv",    "/e.mp3.flv", "/noext",
                                                      "/sub/f.flv", "/sub/g.Flv", "/sub/h.doc"};
    QTest::newRow("flv in any letter case")
        << "flv"
        << QStringList{"/a.flv", "/b.FLV", "/d..flv", "/e.mp3.flv", "/sub/f.flv", "/sub/g.Flv"};
    QTest::newRow("leading dot used as typed") << ".flv" << QStringList{"/d..flv"};
    QTest::newRow("another extension") << "doc" << QStringList{"/sub/h.doc"};
    QTest::newRow("nothing matches") << "wav" << QStringList{};
}

void AddFolderTest::extensionPatterns() {
    QFETCH(QString, answer);
    QFETCH(QStringList, rows);
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"a.flv", "b.FLV", "c.txt", "d..flv", "e.mp3.flv", "noext",
                                   "~skip.flv", "sub/f.flv", "sub/g.Flv", "sub/h.doc"}));
    click(answer, root.path());
    QCOMPARE(RowsBelow(*jobs, root.path()), rows);
    QCOMPARE(dialogs.shown.size(), 2);
}

void AddFolderTest::fileRules() {
    QTemporaryDir root;
    const auto removeRawNames = qScopeGuard([&] { RemoveTree(root.path()); });
    QVERIFY(MakeTree(root.path(), {"a.flv", ".hidden.flv", ".readonly.flv", "~tilde.flv",
                                   "sub/~x.flv", "sub/ok.flv", ".hiddenfolder/x.flv"}));
    QVERIFY(QFile::setPermissions(root.filePath(".readonly.flv"),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QCOMPARE(::mkfifo(QFile::encodeName(root.filePath("pipe.flv")).constData(), 0644), 0);
    QVERIFY(MakeLink(root.filePath("a.flv"), root.filePath("link.flv")));
    QVERIFY(!MakeRawFolder(root.path(), "undecodable\xff").isEmpty());
    QVERIFY(!MakeRawFolder(root.path(), "control\x02").isEmpty());

    click("flv", root.path());
    // A hidden regular file reads 34 and stays out; hidden and read-only reads 35. Names
    // starting with "~", a pipe and the folders with bad names and all below them stay out.
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList({"/.readonly.flv", "/a.flv", "/link.flv",
                                                         "/.hiddenfolder/x.flv", "/sub/ok.flv"}));
    QCOMPARE(dialogs.shown.size(), 2);
}

void AddFolderTest::rowsComeInLevelOrder() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"z.flv", "b/b.flv", "b/bb/deep.flv", "a/aa/y.flv", "a/a.flv",
                                   "a/aa/aaa/x.flv", "c/"}));
    click("flv", root.path());
    QCOMPARE(RowsBelow(*jobs, root.path()),
             QStringList({"/z.flv", "/a/a.flv", "/b/b.flv", "/a/aa/y.flv", "/b/bb/deep.flv",
                          "/a/aa/aaa/x.flv"}));
}

void AddFolderTest::promptAndSettings() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"x.txt", "y.flv"}));
    click("txt", root.path());

    QCOMPARE(dialogs.shown.size(), 2);
    const ScriptedDialogs::Shown prompt = dialogs.shown.at(0);
    QCOMPARE(prompt.kind, ScriptedDialogs::Kind::Prompt);
    QCOMPARE(prompt.text, "Enter file extension to load:\r\r(* for all files, txt for all txt "
                          "files, doc for all doc files, etc.)");
    QCOMPARE(prompt.details, "flv");
    const ScriptedDialogs::Shown folderDialog = dialogs.shown.at(1);
    QCOMPARE(folderDialog.kind, ScriptedDialogs::Kind::ChooseFolder);
    QCOMPARE(folderDialog.text, "Please select folder:");
    QCOMPARE(folderDialog.details, QString());
    QCOMPARE(Setting(SettingKey::Extension), "txt");
    QCOMPARE(Setting(SettingKey::LastFolder), root.path());
    QCOMPARE(lastFolder, root.path());
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList{"/x.txt"});

    // The next click offers what was stored, read afresh from the store.
    Save(SettingKey::LastFolder, root.filePath("elsewhere"));
    click("flv", root.path());
    QCOMPARE(dialogs.shown.at(2).details, "txt");
    QCOMPARE(dialogs.shown.at(3).details, root.filePath("elsewhere"));
    QCOMPARE(Setting(SettingKey::Extension), "flv");
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList({"/x.txt", "/y.flv"}));
}

void AddFolderTest::cancelAtPrompt_data() {
    QTest::addColumn<bool>("cleared");
    QTest::newRow("cancel") << false;
    QTest::newRow("answer cleared") << true;
}

void AddFolderTest::cancelAtPrompt() {
    QFETCH(bool, cleared);
    Save(SettingKey::Extension, "doc");
    Save(SettingKey::LastFolder, "/somewhere");
    if (cleared)
        dialogs.promptAnswers.enqueue(QString(""));
    PushButton3_Click(*jobs, dialogs, *pointer, lastFolder);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().details, "doc");
    QCOMPARE(Setting(SettingKey::Extension), "doc");
    QCOMPARE(Setting(SettingKey::LastFolder), "/somewhere");
    QCOMPARE(jobs->JobCount(), 0);
    QCOMPARE(pointer->value(), WindowPointer::Default);
}

void AddFolderTest::cancelAtFolderDialog() {
    Save(SettingKey::Extension, "doc");
    Save(SettingKey::LastFolder, "/somewhere");
    lastFolder = "/earlier";
    dialogs.promptAnswers.enqueue("txt");
    PushButton3_Click(*jobs, dialogs, *pointer, lastFolder);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown.at(1).details, "/somewhere");
    QCOMPARE(Setting(SettingKey::Extension), "txt");
    QCOMPARE(Setting(SettingKey::LastFolder), "/somewhere");
    QCOMPARE(lastFolder, "/somewhere");
    QCOMPARE(jobs->JobCount(), 0);
    QCOMPARE(pointer->value(), WindowPointer::Default);

    // Without a stored folder, nothing is stored by a cancel either.
    Fixtures::ClearSettings();
    dialogs.promptAnswers.enqueue("txt");
    PushButton3_Click(*jobs, dialogs, *pointer, lastFolder);
    QCOMPARE(dialogs.shown.at(3).details, QString());
    QCOMPARE(Setting(SettingKey::LastFolder), "<absent>");
}

void AddFolderTest::busyPointerDuringTheWalk() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"a/x.flv", "b/c/y.flv"}));
    QList<int> seen;
    EventLoopProbe probe;
    probe.onTurn = [&](int) { seen.append(pointer->value()); };
    probe.start();
    click("flv", root.path());
    probe.stop();
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen, QList<int>(seen.size(), WindowPointer::Busy));
    QCOMPARE(pointer->value(), WindowPointer::Default);
    QCOMPARE(jobs->JobCount(), 2);
}

void AddFolderTest::chosenFolderEndingInSeparator() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"x.flv", "sub/y.flv"}));
    click("flv", root.path() + "/");
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList({"/x.flv", "/sub/y.flv"}));
    QCOMPARE(Setting(SettingKey::LastFolder), root.path() + "/");
}

void AddFolderTest::addsAgainWhatIsListed() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"x.flv"}));
    click("flv", root.path());
    click("flv", root.path());
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList({"/x.flv", "/x.flv"}));
}

void AddFolderTest::failingStepsAreReportedAndTheClickGoesOn() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"x.flv", "sub/y.flv"}));
    // A folder where the settings file should be makes every write fail.
    const QString store = Fixtures::SettingsFilePath();
    QFile::remove(store);
    QVERIFY(QDir().mkpath(store));
    const auto restoreStore = qScopeGuard([&] { QDir(store).removeRecursively(); });

    click("flv", root.path());
    const QStringList reports = dialogs.errorReports();
    QCOMPARE(reports.size(), 3);
    for (int i = 0; i < reports.size(); ++i) {
        const int line = QList<int>{100, 104, 334}.at(i);
        QVERIFY2(reports.at(i).contains(LocationLabel::AddFolder + "at line " +
                                        QString::number(line) + "\r\r"),
                 qPrintable(reports.at(i)));
    }
    QCOMPARE(lastFolder, root.path());
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList({"/x.flv", "/sub/y.flv"}));
    QCOMPARE(pointer->value(), WindowPointer::Default);
}

void AddFolderTest::refusedFoldersAreLeftOutSilently() {
    // The tests run as root, who may open every folder: the walk runs in a copy of this
    // program as an unprivileged user, on a tree that everybody may read but two folders
    // and one file.
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"a/a.flv", "a/secret.flv", "denied1/inner/x.flv",
                                   "denied1/x.flv", "denied2/y.flv", "z/z.flv", "z/deeper/d.flv"}));
    QVERIFY(
        QFile::setPermissions(root.filePath("a/secret.flv"), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
    for (const char* denied : {"denied1", "denied2"})
        QCOMPARE(::chmod(QFile::encodeName(root.filePath(denied)).constData(), 0), 0);
    const auto restore = qScopeGuard([&] {
        for (const char* denied : {"denied1", "denied2"})
            ::chmod(QFile::encodeName(root.filePath(denied)).constData(), 0755);
    });

    qputenv(kUnprivilegedWalkVariable, QFile::encodeName(root.path()));
    QByteArray output;
    const int exitCode =
        Fixtures::RunUnprivileged(QCoreApplication::applicationFilePath(), {}, &output);
    qunsetenv(kUnprivilegedWalkVariable);
    QCOMPARE(exitCode, 0);

    QStringList printed;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("folder ") || line.startsWith("row ") || line.startsWith("shown "))
            printed.append(QString::fromUtf8(line));
    QCOMPARE(printed,
             QStringList({"folder /", "folder /a/", "folder /z/", "folder /z/deeper/",
                          "row /a/a.flv", "row /z/z.flv", "row /z/deeper/d.flv",
                          "shown " + kExtensionPromptText, "shown Please select folder:"}));
}

QUILLMERE_TEST_MAIN(AddFolderTest)
#include "tst_addfolder.moc"
