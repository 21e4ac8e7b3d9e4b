/*
 * Tests row dragging in the job list by sending synthetic mouse and key events to the list's
 * viewport in a shown Form1. A press enters drag mode and, when it lands on a row, makes that row
 * the moving row. Each move onto a different row exchanges the moving row's text with that row's,
 * and the moving row and the selection follow it; a release leaves drag mode. The press, dragTo
 * and release helpers share lastPoint, so a release always happens where the pointer last was.
 * Positions count from 1, and 0 means no row, as hitTest and movingPosition report it.
 */
#include "ListFixture.h"
#include "ListGestures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "joblist/RowDrag.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <optional>

using namespace Qt::StringLiterals;

using ListGestures::BelowLastRow;
using ListGestures::HoverTo;
using ListGestures::RowPoint;

// Each test slot runs between init and cleanup, so every test gets a new form, job list and
// program folder.
class RowDragTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noRowClickedChangesNothing();
    void movingOnExchangesWithEachRowInTurn_data();
    void movingOnExchangesWithEachRowInTurn();
    void jumpExchangesOnlyTheTwoRows();
    void equalTextsAreNeverExchanged_data();
    void equalTextsAreNeverExchanged();
    void belowTheLastRowChangesNothing();
    void movingWithoutDragModeChangesNothing();
    void nextDragContinuesFromTheMovingRow();
    void dragAlsoWorksWhileBusy();
    void hoverFeedback_data();
    void hoverFeedback();
    void dragPointerFromIconFile();
    void unusableIconKeepsTheListPointer_data();
    void unusableIconKeepsTheListPointer();
    void listNeverStartsADragOfItsRows();
    void scrollAssistance_data();
    void scrollAssistance();
    void scrollAssistanceReadsThePointerScreenPosition();
    void removedMovingRowIsForgotten();
    void emptiedListForgetsTheMovingRow();
    void movingRowFollowsItsRowWhenOthersGo();

private:
    JobListView& list() { return *form->ListView1; }
    // Mouse events go to the viewport rather than to the list, since an item view receives its
    // mouse input on its viewport.
    QWidget* viewport() { return form->ListView1->viewport(); }
    void press(int position, Qt::MouseButton button = Qt::LeftButton);
    // A pointer move with the pressed button held.
    void dragTo(const QPoint& point);
    void dragTo(int position) { dragTo(RowPoint(list(), position)); }
    void release(Qt::MouseButton button = Qt::LeftButton);
    void writeDragIcon(const QColor& colour);
    // Lets the list show exactly one row, so that scrolling a neighbour into view shows.
    void showOneRowAtATime();
    // Position of the row under a point just inside the viewport's top-left corner, that is the
    // row scrolled to the top, or 0 if no row is there.
    int topRow() { return list().hitTest(QPoint(5, 1)); }

    ScriptedDialogs* dialogs = nullptr;
    Form1* form = nullptr;
    // Built on form->jobs in init and reset in cleanup before the form is deleted, so it never
    // outlives the jobs it was given.
    std::optional<ListFixture> jobList;
    // A fresh folder for each test, given to the row drag as its program folder; writeDragIcon
    // puts drag.ico there.
    QTemporaryDir* programFolder = nullptr;
    // Where the last press or move went; release sends its event to the same point.
    QPoint lastPoint;
};

void RowDragTest::init() {
    programFolder = new QTemporaryDir;
    QVERIFY(programFolder->isValid());
    dialogs = new ScriptedDialogs;
    form = new Form1(*dialogs);
    // Set before any test writes drag.ico, so the row drag looks for the icon in this test's own
    // folder.
    form->rowDrag().setProgramFolder(programFolder->path());
    jobList.emplace(form->jobs);
    form->show();
    // Row geometry and mouse hits need a shown, exposed window.
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void RowDragTest::cleanup() {
    // A test that failed while a button was held must not leave it held for the next.
    if (form) {
        release(Qt::LeftButton);
        release(Qt::RightButton);
    }
    // Reset first, while form->jobs still exists.
    jobList.reset();
    delete form;
    delete dialogs;
    delete programFolder;
    form = nullptr;
    dialogs = nullptr;
    programFolder = nullptr;
}

void RowDragTest::press(int position, Qt::MouseButton button) {
    // A positive position aims at that row's point; 0 aims below the last row, so press(0) presses
    // inside the list without hitting a row.
    lastPoint = position > 0 ? RowPoint(list(), position) : BelowLastRow(list());
    QTest::mousePress(viewport(), button, {}, lastPoint);
}

void RowDragTest::dragTo(const QPoint& point) {
    lastPoint = point;
    QTest::mouseMove(viewport(), point);
}

void RowDragTest::release(Qt::MouseButton button) {
    QTest::mouseRelease(viewport(), button, {}, lastPoint);
}

void RowDragTest::writeDragIcon(const QColor& colour) {
    // A solid 32 by 32 picture in one colour, so any pixel of the drag pointer can be checked
    // against it.
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(colour);
    // Saved in ICO format under the name the row drag reads from its program folder.
    QVERIFY(picture.save(programFolder->filePath(u"drag.ico"_s), "ICO"));
}

void RowDragTest::showOneRowAtATime() {
    // Height of the first row, which becomes the height of the whole viewport.
    const int rowHeight = list().visualRect(form->jobs->index(0, 0)).height();
    QVERIFY(rowHeight > 0);
    // A horizontal scroll bar would take viewport height away and leave less than one row showing.
    list().setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list's height less its viewport's is what the frame takes; adding one row height leaves
    // room for exactly one row, e.g. a 200 high list with a 196 high viewport and 20 high rows
    // becomes 24 high.
    list().setFixedHeight(list().height() - viewport()->height() + rowHeight);
    // Waits for the layout to apply the new height.
    QTRY_COMPARE(viewport()->height(), rowHeight);
}

// Pressing below the rows enters drag mode with no moving row, so moving over every row exchanges
// nothing.
void RowDragTest::noRowClickedChangesNothing() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s});
    press(0);
    QVERIFY(form->rowDrag().dragMode());
    dragTo(1);
    dragTo(2);
    dragTo(3);
    release();
    QCOMPARE(Rows(*form->jobs), QStringList({u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(form->rowDrag().movingPosition(), 0);
}

// Both buttons start a drag.
void RowDragTest::movingOnExchangesWithEachRowInTurn_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::newRow("left button") << Qt::LeftButton;
    QTest::newRow("right button") << Qt::RightButton;
}

void RowDragTest::movingOnExchangesWithEachRowInTurn() {
    QFETCH(Qt::MouseButton, button);
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s});
    // Picks up row 1, holding A.
    press(1, button);
    QVERIFY(form->rowDrag().dragMode());
    QCOMPARE(form->rowDrag().movingPosition(), 1);
    // A and B exchange; the moving row is now row 2, and the selection goes with it.
    dragTo(2);
    QCOMPARE(Rows(*form->jobs), QStringList({u"B"_s, u"A"_s, u"C"_s}));
    QCOMPARE(list().selectedPosition(), 2);
    // Moving within the row it now sits in changes nothing more.
    dragTo(RowPoint(list(), 2) + QPoint(20, 1));
    QCOMPARE(Rows(*form->jobs), QStringList({u"B"_s, u"A"_s, u"C"_s}));
    // The moving A exchanges with C; B, no longer the moving row, stays in row 1.
    dragTo(3);
    QCOMPARE(Rows(*form->jobs), QStringList({u"B"_s, u"C"_s, u"A"_s}));
    QCOMPARE(list().selectedPosition(), 3);
    QCOMPARE(form->rowDrag().movingPosition(), 3);
    release(button);
    // Releasing the same button ends drag mode.
    QVERIFY(!form->rowDrag().dragMode());
}

// A move straight from row 1 to row 3 exchanges A with C and leaves B in row 2 in place.
void RowDragTest::jumpExchangesOnlyTheTwoRows() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s});
    press(1);
    dragTo(3);
    QCOMPARE(Rows(*form->jobs), QStringList({u"C"_s, u"B"_s, u"A"_s}));
    QCOMPARE(list().selectedPosition(), 3);
    release();
}

void RowDragTest::equalTextsAreNeverExchanged_data() {
    // The same left and right button rows.
    movingOnExchangesWithEachRowInTurn_data();
}

void RowDragTest::equalTextsAreNeverExchanged() {
    QFETCH(Qt::MouseButton, button);
    form->jobs->AddJobs({u"/x.flv"_s, u"/x.flv"_s, u"/X.flv"_s});
    press(1, button);
    // Row 2 holds the same text as the moving row 1, so nothing is exchanged and the moving row
    // and the selection stay at 1.
    dragTo(2);
    QCOMPARE(Rows(*form->jobs), QStringList({u"/x.flv"_s, u"/x.flv"_s, u"/X.flv"_s}));
    QCOMPARE(list().selectedPosition(), 1);
    QCOMPARE(form->rowDrag().movingPosition(), 1);
    // Texts that differ only in letter case are different rows.
    dragTo(3);
    // Rows 1 and 3 exchange, skipping row 2, as in a jump.
    QCOMPARE(Rows(*form->jobs), QStringList({u"/X.flv"_s, u"/x.flv"_s, u"/x.flv"_s}));
    QCOMPARE(list().selectedPosition(), 3);
    release(button);
}

void RowDragTest::belowTheLastRowChangesNothing() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s});
    press(2);
    // A point in the viewport below all rows, where hitTest finds no row.
    const QPoint empty = BelowLastRow(list());
    QCOMPARE(list().hitTest(empty), 0);
    dragTo(empty);
    QCOMPARE(Rows(*form->jobs), QStringList({u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(list().selectedPosition(), 2);
    release();
}

// After the release, moving the pointer with no button held exchanges no rows and leaves the
// selection where it was.
void RowDragTest::movingWithoutDragModeChangesNothing() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s});
    press(1);
    release();
    // Hovers over rows in both directions, ending away from the selected row.
    for (int position : {2, 3, 1, 3})
        HoverTo(list(), RowPoint(list(), position));
    QCOMPARE(Rows(*form->jobs), QStringList({u"A"_s, u"B"_s, u"C"_s}));
    QCOMPARE(list().selectedPosition(), 1);
}

void RowDragTest::nextDragContinuesFromTheMovingRow() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s});
    press(1);
    dragTo(2);
    // The moving row is now row 2, holding A, and stays so after the release.
    release();
    // A press beside the rows starts drag mode without picking up another row.
    press(0);
    // The moving A in row 2 exchanges with C in row 3.
    dragTo(3);
    QCOMPARE(Rows(*form->jobs), QStringList({u"B"_s, u"C"_s, u"A"_s}));
    release();
}

void RowDragTest::dragAlsoWorksWhileBusy() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s});
    // A busy pointer set before the drag starts.
    form->pointer().set(WindowPointer::Busy);
    press(1);
    dragTo(2);
    QCOMPARE(Rows(*form->jobs), QStringList({u"B"_s, u"A"_s, u"C"_s}));
    // The drag leaves the busy pointer as it was.
    QCOMPARE(form->pointer().value(), WindowPointer::Busy);
    release();
}

void RowDragTest::hoverFeedback_data() {
    QTest::addColumn<WindowPointer::Shape>("before");
    QTest::addColumn<bool>("dragMode");
    QTest::addColumn<WindowPointer::Shape>("after");
    // Whether after a hover or after a drag that moves no row, a Custom pointer becomes Default
    // and a Busy one stays Busy.
    QTest::newRow("hand, drag mode off")
        << WindowPointer::Custom << false << WindowPointer::Default;
    QTest::newRow("hand, drag mode on") << WindowPointer::Custom << true << WindowPointer::Default;
    QTest::newRow("busy, drag mode off") << WindowPointer::Busy << false << WindowPointer::Busy;
    QTest::newRow("busy, drag mode on") << WindowPointer::Busy << true << WindowPointer::Busy;
}

void RowDragTest::hoverFeedback() {
    QFETCH(WindowPointer::Shape, before);
    QFETCH(bool, dragMode);
    QFETCH(WindowPointer::Shape, after);
    form->jobs->AddJobs({u"A"_s, u"B"_s});
    form->pointer().set(before);
    if (dragMode) {
        // A press below the rows, so the drag picks up no row and exchanges nothing.
        press(0);
        dragTo(1);
        release();
    } else {
        // A plain hover with no button held.
        HoverTo(list(), RowPoint(list(), 1));
    }
    QCOMPARE(form->pointer().value(), after);
}

void RowDragTest::dragPointerFromIconFile() {
    // Written before the press, so the icon exists when the drag sets its pointer.
    writeDragIcon(QColor(200, 30, 40));
    form->jobs->AddJobs({u"A"_s, u"B"_s});
    press(1);
    // The list's own pointer while the button is held after a press on a row.
    const QCursor dragging = list().cursor();
    QCOMPARE(dragging.shape(), Qt::BitmapCursor);
    const QImage picture = dragging.pixmap().toImage();
    QCOMPARE(picture.size(), QSize(32, 32));
    // The centre pixel holds the written colour, so the pointer is the picture from drag.ico.
    QCOMPARE(picture.pixelColor(16, 16), QColor(200, 30, 40));
    dragTo(2);
    QCOMPARE(list().cursor().shape(), Qt::BitmapCursor);
    release();
    // The release puts back the arrow.
    QCOMPARE(list().cursor().shape(), Qt::ArrowCursor);
}

void RowDragTest::unusableIconKeepsTheListPointer_data() {
    QTest::addColumn<QString>("kind");
    // Each kind leaves drag.ico unusable: not written, text bytes, zero bytes, or a folder at that
    // path.
    QTest::newRow("missing") << "missing";
    QTest::newRow("not a picture") << "garbage";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("a folder") << "folder";
}

void RowDragTest::unusableIconKeepsTheListPointer() {
    QFETCH(QString, kind);
    // The path the row drag reads; the missing kind leaves nothing there.
    const QString icon = programFolder->filePath(u"drag.ico"_s);
    if (kind == u"garbage"_s) {
        QFile file(icon);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no icon at all");
    } else if (kind == u"empty"_s) {
        QFile file(icon);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == u"folder"_s) {
        // mkpath makes a folder named drag.ico.
        QVERIFY(QDir().mkpath(icon));
    }
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s});
    // Before any release the list shows its own default pointer, the arrow.
    press(1);
    QCOMPARE(list().cursor().shape(), Qt::ArrowCursor);
    dragTo(2);
    // Dragging still exchanges rows without a usable icon.
    QCOMPARE(Rows(*form->jobs), QStringList({u"B"_s, u"A"_s, u"C"_s}));
    release();
    QCOMPARE(list().cursor().shape(), Qt::ArrowCursor);
    // After a release it keeps the arrow.
    press(3);
    QCOMPARE(list().cursor().shape(), Qt::ArrowCursor);
    // Row 3 holds C; the jump to row 1 exchanges it with B.
    dragTo(1);
    QCOMPARE(Rows(*form->jobs), QStringList({u"C"_s, u"A"_s, u"B"_s}));
    release();
}

void RowDragTest::listNeverStartsADragOfItsRows() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s, u"D"_s});
    // Even a list set up to drag its rows out stops doing so at the first row click.
    list().setDragEnabled(true);
    press(1);
    QVERIFY(!list().dragEnabled());
    // Along the path: the move within row 1 changes nothing, row 3 exchanges A with C, below the
    // last row changes nothing, and row 4 exchanges A with D.
    const QList<QPoint> path{RowPoint(list(), 1) + QPoint(30, 0), RowPoint(list(), 3),
                             BelowLastRow(list()), RowPoint(list(), 4)};
    for (const QPoint& point : path)
        dragTo(point);
    release();
    QCOMPARE(Rows(*form->jobs), QStringList({u"C"_s, u"B"_s, u"D"_s, u"A"_s}));
    QCOMPARE(list().selectedPosition(), 4);
}

void RowDragTest::scrollAssistance_data() {
    QTest::addColumn<int>("screenHeight");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("topRowAfter");
    // With the pointer over the middle of the one shown row, a screen height of 304 scrolls the
    // list up by one row, 305 to 364 leave it, and 365 scrolls it down by one; the first row
    // cannot scroll higher and the last cannot scroll lower.
    QTest::newRow("304, first") << 304 << 1 << 1;
    QTest::newRow("304, middle") << 304 << 3 << 2;
    QTest::newRow("304, last") << 304 << 5 << 4;
    QTest::newRow("305, first") << 305 << 1 << 1;
    QTest::newRow("305, middle") << 305 << 3 << 3;
    QTest::newRow("305, last") << 305 << 5 << 5;
    QTest::newRow("364, first") << 364 << 1 << 1;
    QTest::newRow("364, middle") << 364 << 3 << 3;
    QTest::newRow("364, last") << 364 << 5 << 5;
    QTest::newRow("365, first") << 365 << 1 << 2;
    QTest::newRow("365, middle") << 365 << 3 << 4;
    QTest::newRow("365, last") << 365 << 5 << 5;
}

void RowDragTest::scrollAssistance() {
    QFETCH(int, screenHeight);
    QFETCH(int, position);
    QFETCH(int, topRowAfter);
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s});
    // One visible row, so each scroll by one row changes topRow.
    showOneRowAtATime();
    // The row picked up sits next to the target: the one above it, or row 2 when the target is row
    // 1, e.g. target 3 picks up row 2.
    const int pickedUp = position == 1 ? 2 : position - 1;
    list().scrollTo(form->jobs->index(pickedUp - 1, 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(topRow(), pickedUp);
    press(pickedUp);
    QCOMPARE(form->rowDrag().movingPosition(), pickedUp);
    // Scrolls the target to the top while the button stays held, so the next move lands on it.
    list().scrollTo(form->jobs->index(position - 1, 0), QAbstractItemView::PositionAtTop);
    QCOMPARE(topRow(), position);
    // Gives the drag a fixed screen height in place of the real one, set after the press and the
    // scroll so that only the coming move reads it.
    form->rowDrag().setScreenHeightSource([screenHeight] { return screenHeight; });
    // Middle of the viewport, over the target row.
    dragTo(QPoint(5, viewport()->height() / 2));
    // The move exchanges the moving row into the target's position; topRowAfter then shows what
    // scrolling the move caused.
    QCOMPARE(form->rowDrag().movingPosition(), position);
    QCOMPARE(topRow(), topRowAfter);
    release();
}

void RowDragTest::scrollAssistanceReadsThePointerScreenPosition() {
    // The window low on the screen: its rows lie below screen height 364, while the
    // pointer's height within the list stays small.
    form->move(0, 400);
    // Waits until the moved window's viewport top lies below screen height 364.
    QTRY_VERIFY(viewport()->mapToGlobal(QPoint(0, 0)).y() > 364);
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s});
    showOneRowAtATime();
    list().scrollTo(form->jobs->index(1, 0), QAbstractItemView::PositionAtTop);
    // Picks up row 2, B, scrolled to the top.
    press(2);
    // Shows row 4, D, in the one visible row.
    list().scrollTo(form->jobs->index(3, 0), QAbstractItemView::PositionAtTop);
    const QPoint over4(5, viewport()->height() / 2);
    // Puts the real screen pointer over the same point, since the drag reads the pointer's place
    // on the screen and not just the event's point in the list.
    QCursor::setPos(viewport()->mapToGlobal(over4));
    dragTo(over4);
    // B and D exchange, and the list scrolls down by one row, from row 4 to row 5.
    QCOMPARE(Rows(*form->jobs), QStringList({u"A"_s, u"D"_s, u"C"_s, u"B"_s, u"E"_s}));
    QCOMPARE(topRow(), 5);
    release();
}

void RowDragTest::removedMovingRowIsForgotten() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s, u"D"_s});
    // Row 2, B, becomes the moving and selected row.
    press(2);
    // The Delete key during the drag removes the selected row, which is the moving row.
    QTest::keyClick(&list(), Qt::Key_Delete);
    QCOMPARE(Rows(*form->jobs), QStringList({u"A"_s, u"C"_s, u"D"_s}));
    // With its row gone, the row drag has no moving row.
    QCOMPARE(form->rowDrag().movingPosition(), 0);
    // Later moves over every row exchange nothing.
    dragTo(1);
    dragTo(2);
    dragTo(3);
    release();
    QCOMPARE(Rows(*form->jobs), QStringList({u"A"_s, u"C"_s, u"D"_s}));
}

void RowDragTest::emptiedListForgetsTheMovingRow() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s});
    press(3);
    // PushButton7 empties the job list while the button is still held after the press on row 3.
    QTest::mouseClick(form->PushButton7, Qt::LeftButton);
    QCOMPARE(form->jobs->JobCount(), 0);
    // A move in the emptied list.
    dragTo(QPoint(5, 5));
    // New rows in the emptied list are not the forgotten row.
    form->jobs->AddJobs({u"P"_s, u"Q"_s, u"R"_s});
    dragTo(1);
    dragTo(3);
    release();
    QCOMPARE(Rows(*form->jobs), QStringList({u"P"_s, u"Q"_s, u"R"_s}));
    QCOMPARE(form->rowDrag().movingPosition(), 0);
}

void RowDragTest::movingRowFollowsItsRowWhenOthersGo() {
    form->jobs->AddJobs({u"A"_s, u"B"_s, u"C"_s, u"D"_s});
    // Picks up row 3, C.
    press(3);
    // Removing row 1, A, moves C up to row 2, and the moving position follows it.
    form->jobs->RemoveJob(1);
    QCOMPARE(form->rowDrag().movingPosition(), 2);
    // E is added at the end as row 4 and leaves the moving row alone.
    form->jobs->AddJob(u"E"_s);
    dragTo(3);
    // The moving C, now in row 2, exchanges with D in row 3.
    QCOMPARE(Rows(*form->jobs), QStringList({u"B"_s, u"D"_s, u"C"_s, u"E"_s}));
    release();
}

QUILLMERE_TEST_MAIN(RowDragTest)
#include "tst_rowdrag.moc"
