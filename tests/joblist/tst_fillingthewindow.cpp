/*
 * Drives the real main window, Form1, through each way of filling the job list: the Add Files
 * button, the add-folder button with its walk, and drops on the list. Dialogs are answered from
 * queues in ScriptedDialogs, and ListFixture reads the rows from the form's model. EventLoopProbe
 * runs a callback on each turn of the event loop. PaintCounter counts viewport repaints. Together
 * they show that long work lets the window turn and repaint, and what the window reports during
 * that work.
 */
#include "Fixtures.h"
#include "ListFixture.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "WalkFixtures.h"
#include "app/Form1.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"

#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <optional>
#include <variant>

using namespace Qt::StringLiterals;

using namespace WalkFixtures;

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    // Reset by each test just before the action it measures, so paints from showing the window are
    // not counted.
    int paints = 0;

protected:
    // Counts Paint events and then returns the base result, so the viewport still receives and
    // draws them.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The ways of filling the list, driven through the real main window.
class FillingTheWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addFilesButton();
    void addFolderButtonKeepsTheWindowAlive();
    void dropOnTheList();
    void dropKeepsTheWindowAlive();

private:
    QStringList rows() const { return jobList->rows(); }

    ScriptedDialogs dialogs;
    // Created in init and deleted in cleanup, after jobList is reset, because the fixture reads
    // the form's model.
    Form1* form = nullptr;
    std::optional<ListFixture> jobList;
};

// The form borrows dialogs. Waiting until it is exposed makes the viewport able to paint and take
// drag events.
void FillingTheWindowTest::init() {
    Fixtures::ClearSettings();
    dialogs = ScriptedDialogs();
    form = new Form1(dialogs);
    jobList.emplace(form->jobs);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void FillingTheWindowTest::cleanup() {
    jobList.reset();
    delete form;
}

// The answer is the folder followed by the file names, joined by NUL characters. The rows keep the
// answer's order, b before a, each name joined onto the folder.
void FillingTheWindowTest::addFilesButton() {
    // Made in place: GCC at -O3 takes a copied variant's text for uninitialised.
    dialogs.openFilesAnswers.emplace_back(
        std::in_place_type<QString>,
        QStringList({u"/v"_s, u"b.flv"_s, u"a.flv"_s}).join(QChar(u'\0')));
    // Exactly one open-files dialog must be asked for, and it must consume the queued answer.
    QTest::mouseClick(form->PushButton1, Qt::LeftButton);
    QCOMPARE(rows(), QStringList({u"/v/b.flv"_s, u"/v/a.flv"_s}));
    QCOMPARE(dialogs.ofKind(ScriptedDialogs::Kind::OpenFiles).size(), 1);
}

void FillingTheWindowTest::addFolderButtonKeepsTheWindowAlive() {
    QTemporaryDir root;
    QStringList tree;
    // Fifty folders, each with a single file one level down, make the walk long enough to span
    // many loop turns.
    for (int folder = 0; folder < 50; ++folder)
        tree << u"f%1/sub/x.flv"_s.arg(folder);
    QVERIFY(MakeTree(root.path(), tree));

    PaintCounter painted;
    form->ListView1->viewport()->installEventFilter(&painted);
    QList<int> pointerDuringWalk;
    EventLoopProbe probe;
    // Records the window's pointer value on every turn. On turn 1 it asks for a repaint, which can
    // only be delivered if the loop keeps turning during the walk.
    probe.onTurn = [&](int turn) {
        pointerDuringWalk.append(form->pointer().value());
        if (turn == 1)
            form->ListView1->viewport()->update();
    };
    // The walk asks for an extension first and then a folder; each answer sits in the queue for
    // its own dialog kind.
    dialogs.promptAnswers.enqueue(u"flv"_s);
    dialogs.folderAnswers.enqueue(root.path());
    painted.paints = 0;
    probe.start();
    QTest::mouseClick(form->PushButton3, Qt::LeftButton);
    probe.stop();

    // The list repainted while the walk was under way, under the busy pointer.
    QVERIFY(painted.paints > 0);
    // More than 100 turns passed during the click. The pointer read 11 at every one of them and 0
    // once the walk ended.
    QVERIFY(pointerDuringWalk.size() > 100);
    QCOMPARE(pointerDuringWalk, QList<int>(pointerDuringWalk.size(), 11));
    QCOMPARE(form->pointer().value(), 0);
    // One row per folder, with f0 first and f49 last bounding the order the walk produced.
    QCOMPARE(rows().size(), 50);
    QCOMPARE(rows().first(), root.filePath(u"f0/sub/x.flv"_s));
    QCOMPARE(rows().last(), root.filePath(u"f49/sub/x.flv"_s));
}

// A text drag is refused. A drag of a folder and a file is accepted at enter, move and drop, and
// the folder's file comes first, in drop order.
void FillingTheWindowTest::dropOnTheList() {
    QTemporaryDir root;
    QVERIFY(MakeTree(root.path(), {u"clip.flv"_s, u"folder/inside.txt"_s}));
    QWidget* list = form->ListView1->viewport();
    const QPoint point = list->rect().center();

    QMimeData text;
    text.setText(root.filePath(u"clip.flv"_s));
    QDragEnterEvent refused(point, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &refused);
    QVERIFY(!refused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(root.filePath(u"folder"_s)),
                   QUrl::fromLocalFile(root.filePath(u"clip.flv"_s))});
    QDragEnterEvent enter(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &drop);
    QVERIFY(drop.isAccepted());
    // The drop itself ends at once; the rows follow from the event loop.
    QCOMPARE(form->jobs->JobCount(), 0);
    QTRY_COMPARE(
        rows(), QStringList({root.filePath(u"folder/inside.txt"_s), root.filePath(u"clip.flv"_s)}));
    QVERIFY(dialogs.shown.isEmpty());
}

void FillingTheWindowTest::dropKeepsTheWindowAlive() {
    // Enough files that adding them takes several of the window's turns.
    QTemporaryDir root;
    // 40 folders of 500 files, 20000 in all, so adding them spans several loop turns.
    for (int folder = 0; folder < 40; ++folder)
        for (int file = 0; file < 500; ++file)
            QVERIFY(Fixtures::WriteFile(root.filePath(u"f%1/clip %2.flv"_s.arg(folder).arg(file))));
    constexpr int kFiles = 40 * 500;

    PaintCounter painted;
    form->ListView1->viewport()->installEventFilter(&painted);
    // The rows the list held at each turn of the event loop, and whether closing the window
    // then would end the program.
    QList<int> rowsAtTurn;
    QList<bool> closingEndsAtTurn;
    EventLoopProbe probe;
    // Records, each turn, how many rows exist and whether the form reports a long action, and
    // requests a repaint each time.
    probe.onTurn = [&](int) {
        rowsAtTurn.append(form->jobs->JobCount());
        closingEndsAtTurn.append(form->longActionUnderWay());
        form->ListView1->viewport()->update();
    };
    QMimeData files;
    // Only the root is dropped, so all 20000 rows come from expanding it.
    files.setUrls({QUrl::fromLocalFile(root.path())});
    QWidget* list = form->ListView1->viewport();
    const QPoint point = list->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &enter);
    QDropEvent drop(point, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &drop);
    QVERIFY(drop.isAccepted());
    // Paints are counted only from here, while the rows are being added.
    painted.paints = 0;
    probe.start();
    QTRY_COMPARE(form->jobs->JobCount(), kFiles);
    probe.stop();

    // The window turned, and repainted the list, while the rows were being added; a close
    // then ends the program.
    const qsizetype whileAdding = std::count_if(rowsAtTurn.cbegin(), rowsAtTurn.cend(),
                                                [](int rows) { return rows > 0 && rows < kFiles; });
    QVERIFY2(whileAdding >= 2, qPrintable(QString::number(whileAdding)));
    QVERIFY(painted.paints > 0);
    // Every turn before the list was complete must have reported a long action under way.
    for (qsizetype turn = 0; turn < rowsAtTurn.size(); ++turn)
        if (rowsAtTurn.at(turn) < kFiles)
            QVERIFY2(closingEndsAtTurn.at(turn), qPrintable(QString::number(turn)));
    // Once all rows are in, no long action may remain reported.
    QVERIFY(!form->longActionUnderWay());
    QCOMPARE(rows().first(), root.filePath(u"f0/clip 0.flv"_s));
    QCOMPARE(rows().last(), root.filePath(u"f39/clip 499.flv"_s));
}

QUILLMERE_TEST_MAIN(FillingTheWindowTest)
#include "tst_fillingthewindow.moc"
