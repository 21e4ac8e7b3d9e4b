#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "WalkFixtures.h"
#include "core/Settings.h"
#include "joblist/DropFiles.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <memory>

using namespace WalkFixtures;

namespace {

std::unique_ptr<QMimeData> FileData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> TextData(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

} // namespace

class DropFilesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pathsOfTheDragData_data();
    void pathsOfTheDragData();
    void filesAreAddedUnchangedInDropOrder();
    void foldersAndFilesMixed();
    void twoFolders();
    void folderDroppedWithTrailingSeparator();
    void listRefusesDataWithoutFiles_data();
    void listRefusesDataWithoutFiles();

private:
    QStringList rows() const;

    ScriptedDialogs dialogs;
    JobListModel* jobs = nullptr;
    QAbstractItemModelTester* tester = nullptr;
};

void DropFilesTest::init() {
    Fixtures::ClearSettings();
    dialogs = ScriptedDialogs();
    jobs = new JobListModel;
    tester =
        new QAbstractItemModelTester(jobs, QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void DropFilesTest::cleanup() {
    delete tester;
    delete jobs;
}

QStringList DropFilesTest::rows() const {
    QStringList texts;
    for (int position = 1; position <= jobs->JobCount(); ++position)
        texts.append(jobs->JobPath(position));
    return texts;
}

void DropFilesTest::pathsOfTheDragData_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("files and a folder, in order")
        << QList<QUrl>{QUrl::fromLocalFile("/v/b.flv"), QUrl::fromLocalFile("/v/a b.txt"),
                       QUrl::fromLocalFile("/v/folder")}
        << QString() << QStringList{"/v/b.flv", "/v/a b.txt", "/v/folder"};
    QTest::newRow("plain text") << QList<QUrl>{} << "/v/b.flv" << QStringList{};
    QTest::newRow("web address") << QList<QUrl>{QUrl("https://example.invalid/a.flv")} << QString()
                                 << QStringList{};
    QTest::newRow("web address beside a file")
        << QList<QUrl>{QUrl("https://example.invalid/a.flv"), QUrl::fromLocalFile("/v/c.flv")}
        << QString() << QStringList{"/v/c.flv"};
}

void DropFilesTest::pathsOfTheDragData() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    QCOMPARE(DroppedFilePaths(&data), paths);
}

void DropFilesTest::filesAreAddedUnchangedInDropOrder() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"c.txt", "a.flv", "b.mp3", "~tilde.flv", ".hidden.flv"}));
    jobs->AddJob(root.filePath("a.flv"));
    const QStringList dropped{root.filePath("c.txt"),       root.filePath("a.flv"),
                              root.path() + "//b.mp3",      root.filePath("~tilde.flv"),
                              root.filePath(".hidden.flv"), root.filePath("not there.wav")};
    ListView1_OLEDragDrop(*jobs, dialogs, dropped);
    QCOMPARE(rows(), QStringList{root.filePath("a.flv")} + dropped);
    QVERIFY(dialogs.shown.isEmpty());
    // A drop stores nothing.
    QCOMPARE(GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, "<absent>"),
             "<absent>");
}

void DropFilesTest::foldersAndFilesMixed() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"one.txt", "two.flv", "dir/x.doc", "dir/noext", "dir/~skip.flv",
                                   "dir/.hidden", "dir/.readonly", "dir/sub/y.FLV",
                                   "dir/.hiddenfolder/z.mp3", "dir/a/deeper/w.flv"}));
    QVERIFY(QFile::setPermissions(root.filePath("dir/.readonly"), QFile::ReadOwner));
    ListView1_OLEDragDrop(
        *jobs, dialogs, {root.filePath("two.flv"), root.filePath("dir"), root.filePath("one.txt")});
    const QString dir = root.filePath("dir");
    QCOMPARE(rows(), QStringList({root.filePath("two.flv"), dir + "/.readonly", dir + "/noext",
                                  dir + "/x.doc", dir + "/.hiddenfolder/z.mp3", dir + "/sub/y.FLV",
                                  dir + "/a/deeper/w.flv", root.filePath("one.txt")}));
    QVERIFY(dialogs.shown.isEmpty());
}

void DropFilesTest::twoFolders() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"b/1.flv", "b/in/2.flv", "a/3.flv"}));
    ListView1_OLEDragDrop(*jobs, dialogs, {root.filePath("b"), root.filePath("a")});
    QCOMPARE(rows(), QStringList({root.filePath("b/1.flv"), root.filePath("b/in/2.flv"),
                                  root.filePath("a/3.flv")}));
}

void DropFilesTest::folderDroppedWithTrailingSeparator() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {"d/x.flv", "d/s/y.flv"}));
    ListView1_OLEDragDrop(*jobs, dialogs, {root.filePath("d/")});
    QCOMPARE(rows(), QStringList({root.filePath("d/x.flv"), root.filePath("d/s/y.flv")}));
}

void DropFilesTest::listRefusesDataWithoutFiles_data() {
    QTest::addColumn<bool>("files");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("files") << true << Qt::KeyboardModifiers();
    // The list only reads the paths: a source asked to move could delete the files.
    QTest::newRow("files the user moves") << true << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("text") << false << Qt::KeyboardModifiers();
}

void DropFilesTest::listRefusesDataWithoutFiles() {
    QFETCH(bool, files);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    JobListView view;
    view.setModel(jobs);
    view.resize(300, 200);
    QSignalSpy dropped(&view, &JobListView::filesDropped);
    const std::unique_ptr<QMimeData> data =
        files ? FileData({"/v/a.flv", "/v/b"}) : TextData("/v/a.flv");
    QWidget* target = view.viewport();
    const QPoint point(10, 10);

    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          modifiers);
    if (modifiers & Qt::ShiftModifier)
        QCOMPARE(enter.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), files);
    QCOMPARE(enter.dropAction(), files ? Qt::CopyAction : Qt::IgnoreAction);

    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        modifiers);
    QApplication::sendEvent(target, &move);
    QCOMPARE(move.isAccepted(), files);
    if (files)
        QCOMPARE(move.dropAction(), Qt::CopyAction);

    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, modifiers);
    QApplication::sendEvent(target, &drop);
    QCOMPARE(drop.isAccepted(), files);
    if (files)
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QCOMPARE(dropped.count(), files ? 1 : 0);
    if (files)
        QCOMPARE(dropped.first().first().toStringList(), QStringList({"/v/a.flv", "/v/b"}));
}

QUILLMERE_TEST_MAIN(DropFilesTest)
#include "tst_dropfiles.moc"
