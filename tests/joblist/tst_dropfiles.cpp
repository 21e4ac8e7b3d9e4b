/*
 * Tests how drag data turns into job rows. DroppedFilePaths only pulls local file paths out of
 * QMimeData and touches no disk. ListView1_OLEDragDrop appends those paths to the model and
 * expands each folder into the files beneath it. JobListView decides whether to accept a drag and
 * emits filesDropped with the paths. Every test function starts from cleared settings, a fresh
 * ScriptedDialogs and a new ListFixture built in init; cleanup destroys the fixture, which leaves
 * jobs dangling until the next init.
 */
#include "Fixtures.h"
#include "ListFixture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "WalkFixtures.h"
#include "core/Settings.h"
#include "joblist/DropFiles.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"

#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrl>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

using namespace WalkFixtures;

namespace {

// Builds drag data whose URL list holds the given paths as local-file URLs, in the given order.
// The caller owns it, so drag events can borrow a pointer that outlives them.
std::unique_ptr<QMimeData> FileData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Builds drag data with text only and no URL list, to stand for a drag that carries no files.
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
    void namesThatAreNotUtf8AreLeftOut();
    void listRefusesDataWithoutFiles_data();
    void listRefusesDataWithoutFiles();

private:
    // Valid only between init and cleanup, while jobList holds a fixture.
    QStringList rows() const { return jobList->rows(); }

    // Records every dialog the code under test opens; the tests expect shown to stay empty.
    ScriptedDialogs dialogs;
    // Held in an optional so each test function gets its own fixture, emplaced in init and reset
    // in cleanup.
    std::optional<ListFixture> jobList;
    // Points at the model owned by jobList, so it must be re-taken after each emplace.
    JobListModel* jobs = nullptr;
};

// Settings are cleared so the later Extension check cannot see a value stored by an earlier test.
void DropFilesTest::init() {
    Fixtures::ClearSettings();
    dialogs = ScriptedDialogs();
    jobs = &jobList.emplace().jobs();
}

void DropFilesTest::cleanup() {
    jobList.reset();
}

// Each row gives the URLs and text put on the drag, and the paths expected back. A folder path
// comes back as it is, with no expansion. Text on its own yields nothing. A web address is skipped
// while a local file beside it is kept.
void DropFilesTest::pathsOfTheDragData_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("files and a folder, in order")
        << QList<QUrl>{QUrl::fromLocalFile(u"/v/b.flv"_s), QUrl::fromLocalFile(u"/v/a b.txt"_s),
                       QUrl::fromLocalFile(u"/v/folder"_s)}
        << QString() << QStringList{u"/v/b.flv"_s, u"/v/a b.txt"_s, u"/v/folder"_s};
    QTest::newRow("plain text") << QList<QUrl>{} << "/v/b.flv" << QStringList{};
    QTest::newRow("web address") << QList<QUrl>{QUrl(u"https://example.invalid/a.flv"_s)}
                                 << QString() << QStringList{};
    QTest::newRow("web address beside a file")
        << QList<QUrl>{QUrl(u"https://example.invalid/a.flv"_s), QUrl::fromLocalFile(u"/v/c.flv"_s)}
        << QString() << QStringList{u"/v/c.flv"_s};
}

// Only the non-empty columns are set, so the "plain text" row carries no URL list at all.
void DropFilesTest::pathsOfTheDragData() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QFETCH(QStringList, paths);
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    // The /v paths need not exist, because the extraction reads the data alone.
    QCOMPARE(DroppedFilePaths(&data), paths);
}

// Dropped file paths are appended verbatim, with no dedupe, no extension filter and no existence
// check. A duplicate, a doubled separator, tilde and dot names, a text file and a missing file all
// become rows.
void DropFilesTest::filesAreAddedUnchangedInDropOrder() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(),
                     {u"c.txt"_s, u"a.flv"_s, u"b.mp3"_s, u"~tilde.flv"_s, u".hidden.flv"_s}));
    // A row already present shows that a drop appends after it rather than replacing it or
    // skipping the duplicate a.flv.
    jobs->AddJob(root.filePath(u"a.flv"_s));
    // The doubled separator before b.mp3 must survive into the row unchanged.
    const QStringList dropped{root.filePath(u"c.txt"_s),       root.filePath(u"a.flv"_s),
                              root.path() + u"//b.mp3"_s,      root.filePath(u"~tilde.flv"_s),
                              root.filePath(u".hidden.flv"_s), root.filePath(u"not there.wav"_s)};
    // The expected rows are the earlier a.flv followed by all six dropped paths, in drop order.
    ListView1_OLEDragDrop(*jobs, dialogs, dropped);
    QCOMPARE(rows(), QStringList{root.filePath(u"a.flv"_s)} + dropped);
    QVERIFY(dialogs.shown.isEmpty());
    // A drop stores nothing.
    QCOMPARE(
        GetSetting(kSettingsApplication, kSettingsSection, SettingKey::Extension, u"<absent>"_s),
        u"<absent>"_s);
}

// A folder dropped between two files is expanded in place, so its files sit between those two
// rows. Inside dir, ~skip.flv and .hidden are left out. The read-only .readonly and the file
// inside .hiddenfolder are kept. Files directly in dir come before those in subfolders, and
// a/deeper comes after sub.
void DropFilesTest::foldersAndFilesMixed() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(),
                     {u"one.txt"_s, u"two.flv"_s, u"dir/x.doc"_s, u"dir/noext"_s,
                      u"dir/~skip.flv"_s, u"dir/.hidden"_s, u"dir/.readonly"_s, u"dir/sub/y.FLV"_s,
                      u"dir/.hiddenfolder/z.mp3"_s, u"dir/a/deeper/w.flv"_s}));
    // The read-only permission is what the expectation for .readonly rests on.
    QVERIFY(QFile::setPermissions(root.filePath(u"dir/.readonly"_s), QFile::ReadOwner));
    ListView1_OLEDragDrop(
        *jobs, dialogs,
        {root.filePath(u"two.flv"_s), root.filePath(u"dir"_s), root.filePath(u"one.txt"_s)});
    const QString dir = root.filePath(u"dir"_s);
    // y.FLV and noext show that folder expansion applies no extension or letter-case filter.
    QCOMPARE(rows(),
             QStringList({root.filePath(u"two.flv"_s), dir + u"/.readonly"_s, dir + u"/noext"_s,
                          dir + u"/x.doc"_s, dir + u"/.hiddenfolder/z.mp3"_s, dir + u"/sub/y.FLV"_s,
                          dir + u"/a/deeper/w.flv"_s, root.filePath(u"one.txt"_s)}));
    QVERIFY(dialogs.shown.isEmpty());
}

// Each folder is expanded completely in drop order: all of b, including b/in, comes before a, even
// though a sorts first.
void DropFilesTest::twoFolders() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"b/1.flv"_s, u"b/in/2.flv"_s, u"a/3.flv"_s}));
    ListView1_OLEDragDrop(*jobs, dialogs, {root.filePath(u"b"_s), root.filePath(u"a"_s)});
    QCOMPARE(rows(), QStringList({root.filePath(u"b/1.flv"_s), root.filePath(u"b/in/2.flv"_s),
                                  root.filePath(u"a/3.flv"_s)}));
}

// A trailing separator on the dropped folder must not leave a doubled separator in the rows, which
// are compared to plain filePath results.
void DropFilesTest::folderDroppedWithTrailingSeparator() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"d/x.flv"_s, u"d/s/y.flv"_s}));
    ListView1_OLEDragDrop(*jobs, dialogs, {root.filePath(u"d/"_s)});
    QCOMPARE(rows(), QStringList({root.filePath(u"d/x.flv"_s), root.filePath(u"d/s/y.flv"_s)}));
}

// Names with a byte that is not UTF-8 are dropped silently and are not mangled into some other
// path.
void DropFilesTest::namesThatAreNotUtf8AreLeftOut() {
    QTemporaryDir root;
    // The guard removes the tree by its raw names on every exit, including a failed QVERIFY.
    const auto removeRawNames = qScopeGuard([&] { RemoveTree(root.path()); });
    // The root's own path in the system's byte encoding, onto which the raw names are appended.
    const QByteArray native = QFile::encodeName(root.path());
    // A file whose name is not UTF-8, and beside it the file that its name would decode into
    // (U+FFFD in place of the bad byte); a folder whose name is not UTF-8; a plain file.
    QVERIFY(Fixtures::WriteFile(QFile::decodeName(native + "/a\xef\xbf\xbd"
                                                           "b.flv")));
    // Kept as bytes because the name cannot pass through a QString unchanged.
    const QByteArray rawFile = native + "/a\xff"
                                        "b.flv";
    // Created with fopen on the raw bytes so the file really exists under its non-UTF-8 name.
    FILE* stream = ::fopen(rawFile.constData(), "w");
    QVERIFY(stream);
    ::fclose(stream);
    // An empty result means the raw-named folder could not be made.
    QVERIFY(!MakeRawFolder(root.path(), "folder\xfe").isEmpty());
    QVERIFY(MakeTree(root.path(), {u"plain.flv"_s}));

    // The drag data as a file manager writes it: each path's bytes, percent-encoded.
    QMimeData data;
    // Written as text/uri-list bytes instead of setUrls, so the raw bytes reach the view exactly
    // as a file manager would send them.
    QByteArray uriList;
    // The separator is left unescaped, and every other byte outside the unreserved set is
    // percent-encoded.
    for (const QByteArray& path : {rawFile, native + "/folder\xfe", native + "/plain.flv"})
        uriList += "file://" + path.toPercentEncoding("/") + "\r\n";
    data.setData(u"text/uri-list"_s, uriList);

    // The drop goes through a real view and its viewport, so the view's own URL decoding is
    // exercised.
    JobListView view;
    view.setModel(jobs);
    // This connection stands in for the window's wiring: filesDropped feeds the paths to the drop
    // handler.
    QObject::connect(&view, &JobListView::filesDropped, jobs, [&](const QStringList& paths) {
        ListView1_OLEDragDrop(*jobs, dialogs, paths);
    });
    const QPoint point(10, 10);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    // The drag is accepted because at least one entry is a usable local file.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);

    // Only the plain file: no row names the file beside the one dropped, or a folder that
    // is not there.
    QCOMPARE(rows(), QStringList{root.filePath(u"plain.flv"_s)});
    QVERIFY(dialogs.shown.isEmpty());
}

// Rows are a file drag, the same drag with Shift held, and a text drag.
void DropFilesTest::listRefusesDataWithoutFiles_data() {
    QTest::addColumn<bool>("files");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("files") << true << Qt::KeyboardModifiers();
    // The list only reads the paths: a source asked to move could delete the files.
    QTest::newRow("files the user moves") << true << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("text") << false << Qt::KeyboardModifiers();
}

// The view must accept only drags that carry files. It must answer every step with Copy, even when
// the source proposes Move, and emit filesDropped once with the paths.
void DropFilesTest::listRefusesDataWithoutFiles() {
    QFETCH(bool, files);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    JobListView view;
    view.setModel(jobs);
    view.resize(300, 200);
    QSignalSpy dropped(&view, &JobListView::filesDropped);
    const std::unique_ptr<QMimeData> data =
        files ? FileData({u"/v/a.flv"_s, u"/v/b"_s}) : TextData(u"/v/a.flv"_s);
    QWidget* target = view.viewport();
    const QPoint point(10, 10);

    // Both copy and move are offered, so the view has to choose Copy itself.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          modifiers);
    // Confirms that the Shift row really makes the event propose Move before the view sees it.
    if (modifiers & Qt::ShiftModifier)
        QCOMPARE(enter.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(target, &enter);
    QCOMPARE(enter.isAccepted(), files);
    // A refused drag reports IgnoreAction; an accepted one is turned to Copy whatever was
    // proposed.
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
    // The signal carries the paths as read, so /v/b needn't exist and is not expanded here.
    QCOMPARE(dropped.count(), files ? 1 : 0);
    if (files)
        QCOMPARE(dropped.first().first().toStringList(), QStringList({u"/v/a.flv"_s, u"/v/b"_s}));
}

QUILLMERE_TEST_MAIN(DropFilesTest)
#include "tst_dropfiles.moc"
