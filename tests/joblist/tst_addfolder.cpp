/*
 * Tests PushButton3_Click, which prompts for an extension, then for a folder, stores both answers
 * as settings, walks the folder tree and adds every matching file as a row, with the window
 * pointer busy during the walk. click queues one answer for each dialog, and init clears the
 * settings store, so each test starts with no stored extension or folder. The same program also
 * serves as its own unprivileged helper: when the environment variable is set, the test object's
 * constructor runs WalkAndPrint and exits before any test runs. refusedFoldersAreLeftOutSilently
 * starts that copy with RunUnprivileged and compares the lines it prints.
 */
#include "Fixtures.h"
#include "ListFixture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "WalkFixtures.h"
#include "core/LocationLabels.h"
#include "core/Settings.h"
#include "joblist/AddFolder.h"
#include "joblist/JobListModel.h"
#include "search/FolderWalk.h"
#include "widgets/WindowPointer.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

using namespace WalkFixtures;

namespace {

// Set in the copy of this program that runs without privileges: the tree to walk.
const char* const kUnprivilegedWalkVariable = "QUILLMERE_TEST_UNPRIVILEGED_WALK";

// Returns "<absent>" for a key that is not stored, so that tests can tell a missing setting from
// an empty one.
QString Setting(const QString& key) {
    return GetSetting(kSettingsApplication, kSettingsSection, key, u"<absent>"_s);
}

void Save(const QString& key, const QString& value) {
    SaveSetting(kSettingsApplication, kSettingsSection, key, value);
}

// Strips the root from each row and keeps rows outside it whole, e.g. root "/tmp/r" turns
// "/tmp/r/sub/a.flv" into "/sub/a.flv".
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
    // The walk starts from the root with a trailing separator and extends this list in place; with
    // the root removed, the folders print as "/", "/a/" and so on.
    QStringList folders{root + QLatin1Char('/')};
    GetSubDirectories2016(folders, true, dialogs);
    for (const QString& folder : folders)
        std::printf("folder %s\n", qPrintable(folder.mid(root.size())));

    JobListModel jobs;
    QWidget window;
    WindowPointer pointer(&window);
    QString lastFolder;
    // The answer "*" takes every file, so only permissions decide which rows appear.
    dialogs.promptAnswers.enqueue(u"*"_s);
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
    // Runs before any test slot, so the unprivileged copy walks, prints and exits without running
    // the tests.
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
    void failingStepsAreReportedAndTheClickGoesOn_data();
    void failingStepsAreReportedAndTheClickGoesOn();
    void refusedFoldersAreLeftOutSilently();

private:
    // Clicks with the answer and the folder, as the user would give them.
    void click(const QString& answer, const QString& folder);

    ScriptedDialogs dialogs;
    std::optional<ListFixture> jobList;
    JobListModel* jobs = nullptr;
    // Created in init and deleted in cleanup, so each test starts with a pointer in its default
    // shape.
    QWidget* window = nullptr;
    WindowPointer* pointer = nullptr;
    QString lastFolder;
};

void AddFolderTest::init() {
    Fixtures::ClearSettings();
    dialogs = ScriptedDialogs();
    jobs = &jobList.emplace().jobs();
    window = new QWidget;
    pointer = new WindowPointer(window);
    lastFolder.clear();
}

void AddFolderTest::cleanup() {
    // The pointer is deleted before the window it was built on.
    delete pointer;
    delete window;
    jobList.reset();
}

void AddFolderTest::click(const QString& answer, const QString& folder) {
    dialogs.promptAnswers.enqueue(answer);
    dialogs.folderAnswers.enqueue(folder);
    PushButton3_Click(*jobs, dialogs, *pointer, lastFolder);
}

void AddFolderTest::extensionPatterns_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("rows");
    // "*" takes files with any extension or none, but never the name starting with "~".
    QTest::newRow("every file") << u"*"_s
                                << QStringList{u"/a.flv"_s,     u"/b.FLV"_s,     u"/c.txt"_s,
                                               u"/d..flv"_s,    u"/e.mp3.flv"_s, u"/noext"_s,
                                               u"/sub/f.flv"_s, u"/sub/g.Flv"_s, u"/sub/h.doc"_s};
    // The extension is compared without regard to letter case and only against the last dot, so
    // "e.mp3.flv" and "d..flv" both match.
    QTest::newRow("flv in any letter case")
        << "flv" << QStringList{u"/a.flv"_s,     u"/b.FLV"_s,     u"/d..flv"_s,
                                u"/e.mp3.flv"_s, u"/sub/f.flv"_s, u"/sub/g.Flv"_s};
    // The answer's dot is kept, so only a name ending in "..flv" matches.
    QTest::newRow("leading dot used as typed") << u".flv"_s << QStringList{u"/d..flv"_s};
    QTest::newRow("another extension") << u"doc"_s << QStringList{u"/sub/h.doc"_s};
    QTest::newRow("nothing matches") << "wav" << QStringList{};
}

void AddFolderTest::extensionPatterns() {
    QFETCH(QString, answer);
    QFETCH(QStringList, rows);
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(),
                     {u"a.flv"_s, u"b.FLV"_s, u"c.txt"_s, u"d..flv"_s, u"e.mp3.flv"_s, u"noext"_s,
                      u"~skip.flv"_s, u"sub/f.flv"_s, u"sub/g.Flv"_s, u"sub/h.doc"_s}));
    click(answer, root.path());
    QCOMPARE(RowsBelow(*jobs, root.path()), rows);
    // Only the prompt and the folder dialog are shown: no message or report.
    QCOMPARE(dialogs.shown.size(), 2);
}

void AddFolderTest::fileRules() {
    QTemporaryDir root;
    // Declared after root, so the tree, folders with raw byte names included, is removed before
    // the QTemporaryDir is destroyed.
    const auto removeRawNames = qScopeGuard([&] { RemoveTree(root.path()); });
    QVERIFY(
        MakeTree(root.path(), {u"a.flv"_s, u".hidden.flv"_s, u".readonly.flv"_s, u"~tilde.flv"_s,
                               u"sub/~x.flv"_s, u"sub/ok.flv"_s, u".hiddenfolder/x.flv"_s}));
    QVERIFY(QFile::setPermissions(root.filePath(u".readonly.flv"_s),
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // A named pipe with a matching name, which must not become a row.
    QCOMPARE(::mkfifo(QFile::encodeName(root.filePath(u"pipe.flv"_s)).constData(), 0644), 0);
    // The link to a.flv is listed as a row of its own.
    QVERIFY(MakeLink(root.filePath(u"a.flv"_s), root.filePath(u"link.flv"_s)));
    QVERIFY(!MakeRawFolder(root.path(), "undecodable\xff").isEmpty());
    QVERIFY(!MakeRawFolder(root.path(), "control\x02").isEmpty());

    click(u"flv"_s, root.path());
    // A hidden regular file reads 34 and stays out; hidden and read-only reads 35. Names
    // starting with "~", a pipe and the folders with bad names and all below them stay out.
    QCOMPARE(RowsBelow(*jobs, root.path()),
             QStringList({u"/.readonly.flv"_s, u"/a.flv"_s, u"/link.flv"_s,
                          u"/.hiddenfolder/x.flv"_s, u"/sub/ok.flv"_s}));
    QCOMPARE(dialogs.shown.size(), 2);
}

// The entry "c/" adds no row; the rest checks the order of rows across levels.
void AddFolderTest::rowsComeInLevelOrder() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"z.flv"_s, u"b/b.flv"_s, u"b/bb/deep.flv"_s, u"a/aa/y.flv"_s,
                                   u"a/a.flv"_s, u"a/aa/aaa/x.flv"_s, u"c/"_s}));
    click(u"flv"_s, root.path());
    // The files of each level come before any deeper level, folders of a level in name order:
    // z.flv, then a/ and b/, then a/aa/ and b/bb/, then a/aa/aaa/.
    QCOMPARE(RowsBelow(*jobs, root.path()),
             QStringList({u"/z.flv"_s, u"/a/a.flv"_s, u"/b/b.flv"_s, u"/a/aa/y.flv"_s,
                          u"/b/bb/deep.flv"_s, u"/a/aa/aaa/x.flv"_s}));
}

void AddFolderTest::promptAndSettings() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"x.txt"_s, u"y.flv"_s}));
    click(u"txt"_s, root.path());

    QCOMPARE(dialogs.shown.size(), 2);
    const ScriptedDialogs::Shown prompt = dialogs.shown.at(0);
    QCOMPARE(prompt.kind, ScriptedDialogs::Kind::Prompt);
    QCOMPARE(prompt.text, u"Enter file extension to load:\r\r(* for all files, txt for all txt "_s
                          "files, doc for all doc files, etc.)");
    // With an empty store the prompt offers "flv".
    QCOMPARE(prompt.details, u"flv"_s);
    const ScriptedDialogs::Shown folderDialog = dialogs.shown.at(1);
    QCOMPARE(folderDialog.kind, ScriptedDialogs::Kind::ChooseFolder);
    QCOMPARE(folderDialog.text, u"Please select folder:"_s);
    // With no stored folder the folder dialog starts from no folder.
    QCOMPARE(folderDialog.details, QString());
    QCOMPARE(Setting(SettingKey::Extension), u"txt"_s);
    QCOMPARE(Setting(SettingKey::LastFolder), root.path());
    // The caller's lastFolder is updated as well as the store.
    QCOMPARE(lastFolder, root.path());
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList{u"/x.txt"_s});

    // The next click offers what was stored, read afresh from the store.
    Save(SettingKey::LastFolder, root.filePath(u"elsewhere"_s));
    click(u"flv"_s, root.path());
    // Entries 2 and 3 are the second click's prompt and folder dialog.
    QCOMPARE(dialogs.shown.at(2).details, u"txt"_s);
    QCOMPARE(dialogs.shown.at(3).details, root.filePath(u"elsewhere"_s));
    QCOMPARE(Setting(SettingKey::Extension), u"flv"_s);
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList({u"/x.txt"_s, u"/y.flv"_s}));
}

void AddFolderTest::cancelAtPrompt_data() {
    QTest::addColumn<bool>("cleared");
    QTest::newRow("cancel") << false;
    QTest::newRow("answer cleared") << true;
}

void AddFolderTest::cancelAtPrompt() {
    QFETCH(bool, cleared);
    Save(SettingKey::Extension, u"doc"_s);
    Save(SettingKey::LastFolder, u"/somewhere"_s);
    // In the "cancel" row nothing is queued; in the other, an empty answer is. Both must end the
    // click at the prompt.
    if (cleared)
        dialogs.promptAnswers.enqueue(QString(u""_s));
    PushButton3_Click(*jobs, dialogs, *pointer, lastFolder);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().details, u"doc"_s);
    QCOMPARE(Setting(SettingKey::Extension), u"doc"_s);
    QCOMPARE(Setting(SettingKey::LastFolder), u"/somewhere"_s);
    QCOMPARE(jobs->JobCount(), 0);
    QCOMPARE(pointer->value(), WindowPointer::Default);
}

void AddFolderTest::cancelAtFolderDialog() {
    Save(SettingKey::Extension, u"doc"_s);
    Save(SettingKey::LastFolder, u"/somewhere"_s);
    // Overwritten by the stored folder even though the folder dialog is then cancelled.
    lastFolder = u"/earlier"_s;
    // No folder answer is queued, so the folder dialog is cancelled.
    dialogs.promptAnswers.enqueue(u"txt"_s);
    PushButton3_Click(*jobs, dialogs, *pointer, lastFolder);
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown.at(1).details, u"/somewhere"_s);
    // The extension is stored once the prompt is answered, before the folder dialog, so a cancel
    // there keeps it.
    QCOMPARE(Setting(SettingKey::Extension), u"txt"_s);
    QCOMPARE(Setting(SettingKey::LastFolder), u"/somewhere"_s);
    QCOMPARE(lastFolder, u"/somewhere"_s);
    QCOMPARE(jobs->JobCount(), 0);
    QCOMPARE(pointer->value(), WindowPointer::Default);

    // Without a stored folder, nothing is stored by a cancel either.
    Fixtures::ClearSettings();
    dialogs.promptAnswers.enqueue(u"txt"_s);
    PushButton3_Click(*jobs, dialogs, *pointer, lastFolder);
    // Entries 2 and 3 are the second click's dialogs; the folder dialog starts from no folder.
    QCOMPARE(dialogs.shown.at(3).details, QString());
    QCOMPARE(Setting(SettingKey::LastFolder), u"<absent>"_s);
}

void AddFolderTest::busyPointerDuringTheWalk() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"a/x.flv"_s, u"b/c/y.flv"_s}));
    QList<WindowPointer::Shape> seen;
    // onTurn runs on each event loop turn while the probe is started, recording the pointer shape
    // at that moment.
    EventLoopProbe probe;
    probe.onTurn = [&](int) { seen.append(pointer->value()); };
    probe.start();
    click(u"flv"_s, root.path());
    probe.stop();
    QVERIFY(!seen.isEmpty());
    // At least one turn happened and every one of them saw the busy pointer.
    QCOMPARE(seen, QList<WindowPointer::Shape>(seen.size(), WindowPointer::Busy));
    QCOMPARE(pointer->value(), WindowPointer::Default);
    QCOMPARE(jobs->JobCount(), 2);
}

void AddFolderTest::chosenFolderEndingInSeparator() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"x.flv"_s, u"sub/y.flv"_s}));
    // The trailing separator gives no doubled separator in the rows and is stored exactly as
    // given.
    click(u"flv"_s, root.path() + u"/"_s);
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList({u"/x.flv"_s, u"/sub/y.flv"_s}));
    QCOMPARE(Setting(SettingKey::LastFolder), root.path() + u"/"_s);
}

void AddFolderTest::addsAgainWhatIsListed() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"x.flv"_s}));
    click(u"flv"_s, root.path());
    // A second walk adds the same file again rather than skipping rows already listed.
    click(u"flv"_s, root.path());
    QCOMPARE(RowsBelow(*jobs, root.path()), QStringList({u"/x.flv"_s, u"/x.flv"_s}));
}

void AddFolderTest::failingStepsAreReportedAndTheClickGoesOn_data() {
    QTest::addColumn<bool>("brokenBeforeTheClick");
    // The line numbers each error report must name, in the order the reports were made.
    QTest::addColumn<QList<int>>("lines");
    QTest::addColumn<QStringList>("rows");
    // The extension is read as the prompt is shown: without it there is no prompt, no
    // answer, and the click ends.
    QTest::newRow("store unreadable from the start") << true << QList<int>{100} << QStringList();
    // The prompt was answered; the two writes of the extension, the read of the last folder
    // and its write fail, and the folder is still walked. The store's failure to write is
    // told at the first write only; the read is told as well.
    QTest::newRow("store broken while the prompt is open")
        << false << QList<int>{100, 106} << QStringList({u"/x.flv"_s, u"/sub/y.flv"_s});
}

void AddFolderTest::failingStepsAreReportedAndTheClickGoesOn() {
    QFETCH(bool, brokenBeforeTheClick);
    QFETCH(QList<int>, lines);
    QFETCH(QStringList, rows);
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"x.flv"_s, u"sub/y.flv"_s}));
    // A store that this run has not failed to write before.
    const Fixtures::StoreOfItsOwn own;
    // A folder where the settings file should be makes every read and write fail.
    const QString store = Fixtures::SettingsFilePath();
    // Replacing the settings file with a folder makes it unreadable and unwritable.
    const auto breakStore = [&] {
        QFile::remove(store);
        QDir().mkpath(store);
    };
    // Removes the folder left in the file's place when the test ends.
    const auto restoreStore = qScopeGuard([&] { QDir(store).removeRecursively(); });
    if (brokenBeforeTheClick)
        breakStore();
    else
        dialogs.whileShown = [&](const ScriptedDialogs::Shown& shown) {
            if (shown.kind == ScriptedDialogs::Kind::Prompt)
                breakStore();
        };

    click(u"flv"_s, root.path());
    const QStringList reports = dialogs.errorReports();
    QCOMPARE(reports.size(), lines.size());
    for (int i = 0; i < reports.size(); ++i) {
        // Each report must name the add-folder location label with the expected line, followed by
        // a blank line.
        QVERIFY2(reports.at(i).contains(LocationLabel::AddFolder + u"at line "_s +
                                        QString::number(lines.at(i)) + u"\r\r"_s),
                 qPrintable(reports.at(i)));
    }
    // With the store broken from the start, neither dialog is shown.
    QCOMPARE(dialogs.ofKind(ScriptedDialogs::Kind::Prompt).size(), brokenBeforeTheClick ? 0 : 1);
    QCOMPARE(dialogs.ofKind(ScriptedDialogs::Kind::ChooseFolder).size(),
             brokenBeforeTheClick ? 0 : 1);
    // lastFolder stays empty only when the click ended before the folder dialog; otherwise it
    // takes the chosen folder even though the store cannot keep it.
    QCOMPARE(lastFolder, brokenBeforeTheClick ? QString() : root.path());
    QCOMPARE(RowsBelow(*jobs, root.path()), rows);
    // Every way the click ends leaves the pointer in its default shape.
    QCOMPARE(pointer->value(), WindowPointer::Default);
}

void AddFolderTest::refusedFoldersAreLeftOutSilently() {
    // The tests run as root, who may open every folder: the walk runs in a copy of this
    // program as an unprivileged user, on a tree that everybody may read but two folders
    // and one file.
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(),
                     {u"a/a.flv"_s, u"a/secret.flv"_s, u"denied1/inner/x.flv"_s, u"denied1/x.flv"_s,
                      u"denied2/y.flv"_s, u"z/z.flv"_s, u"z/deeper/d.flv"_s}));
    // Readable by its owner only, so the unprivileged walk must leave it out.
    QVERIFY(QFile::setPermissions(root.filePath(u"a/secret.flv"_s),
                                  QFile::ReadOwner | QFile::WriteOwner));
    // The root may be read and entered by others, so only the denied folders and the secret file
    // are refused.
    QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner | QFile::ReadOther |
                                                   QFile::ExeOther));
    for (const QString& denied : {u"denied1"_s, u"denied2"_s})
        QCOMPARE(::chmod(QFile::encodeName(root.filePath(denied)).constData(), 0), 0);
    // Gives the two folders their permissions back when the test ends.
    const auto restore = qScopeGuard([&] {
        for (const QString& denied : {u"denied1"_s, u"denied2"_s})
            ::chmod(QFile::encodeName(root.filePath(denied)).constData(), 0755);
    });

    // Set only around the run, so the child copy walks this root, and later runs do not inherit
    // the variable.
    qputenv(kUnprivilegedWalkVariable, QFile::encodeName(root.path()));
    QByteArray output;
    // Runs this same program, whose constructor sees the variable and does the walk.
    const int exitCode =
        Fixtures::RunUnprivileged(QCoreApplication::applicationFilePath(), {}, &output);
    qunsetenv(kUnprivilegedWalkVariable);
    QCOMPARE(exitCode, 0);

    QStringList printed;
    // Only the helper's own lines are kept; anything else the copy prints is ignored.
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith("folder ") || line.startsWith("row ") || line.startsWith("shown "))
            printed.append(QString::fromUtf8(line));
    // The refused folders and the secret file are missing without a trace: no message or report is
    // shown besides the prompt and the folder dialog.
    QCOMPARE(printed,
             QStringList({u"folder /"_s, u"folder /a/"_s, u"folder /z/"_s, u"folder /z/deeper/"_s,
                          u"row /a/a.flv"_s, u"row /z/z.flv"_s, u"row /z/deeper/d.flv"_s,
                          u"shown "_s + kExtensionPromptText, u"shown Please select folder:"_s}));
}

QUILLMERE_TEST_MAIN(AddFolderTest)
#include "tst_addfolder.moc"
