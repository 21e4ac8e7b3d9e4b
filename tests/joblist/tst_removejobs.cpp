/*
 * Drives Form1 to check how rows leave the job list: the Delete key and a double-click each remove
 * one row, and the Clear List button empties the list. Every way of removing is refused while the
 * window's pointer is Busy and allowed with the other shapes. A removal on an empty list or with
 * no selection shows nothing. A failure raised during Clear List reaches the error report with its
 * location text. ScriptedDialogs is heap-allocated so it can outlive the form that borrows it.
 */
#include "ListFixture.h"
#include "ListGestures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "core/LocationLabels.h"
#include "platform/Failure.h"

#include <QPushButton>
#include <optional>

using namespace Qt::StringLiterals;

using ListGestures::RowPoint;

namespace {

// The three ways of removing rows that perform can replay.
enum class Gesture { DeleteKey, DoubleClick, ClearList };

} // namespace

class RemoveJobsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deleteKeyRemovesTheSelectedRow_data();
    void deleteKeyRemovesTheSelectedRow();
    void otherKeysRemoveNothing_data();
    void otherKeysRemoveNothing();
    void doubleClickRemovesThatRow();
    void rowsBelowMoveUp();
    void noSelectedRowRemovesNothing();
    void emptyListStaysEmptyWithoutNotice_data();
    void emptyListStaysEmptyWithoutNotice();
    void refusedOnlyWhileBusy_data();
    void refusedOnlyWhileBusy();
    void clearListFailureIsReported();

private:
    void clickRow(int position);
    void doubleClickRow(int position);
    void perform(Gesture gesture);

    // Deleted in cleanup only after the form, which holds a reference to it.
    ScriptedDialogs* dialogs = nullptr;
    Form1* form = nullptr;
    std::optional<ListFixture> jobList;
};

void RemoveJobsTest::init() {
    dialogs = new ScriptedDialogs;
    form = new Form1(*dialogs);
    jobList.emplace(form->jobs);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

// The order matters: the fixture reads the form's model, and the form uses the dialogs.
void RemoveJobsTest::cleanup() {
    jobList.reset();
    delete form;
    delete dialogs;
}

// Clicking on a row selects it, which is how each test chooses the row to remove.
void RemoveJobsTest::clickRow(int position) {
    QTest::mouseClick(form->ListView1->viewport(), Qt::LeftButton, {},
                      RowPoint(*form->ListView1, position));
}

// mouseDClick alone sends only the double-click, so a press and release are sent first to match a
// real double-click.
void RemoveJobsTest::doubleClickRow(int position) {
    QWidget* viewport = form->ListView1->viewport();
    const QPoint point = RowPoint(*form->ListView1, position);
    // The sequence a double-click delivers: press, release, double-click, release.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
}

// The double-click gesture targets whichever row is selected at the time.
void RemoveJobsTest::perform(Gesture gesture) {
    switch (gesture) {
    case Gesture::DeleteKey:
        QTest::keyClick(form->ListView1, Qt::Key_Delete);
        break;
    case Gesture::DoubleClick:
        doubleClickRow(form->ListView1->selectedPosition());
        break;
    case Gesture::ClearList:
        QTest::mouseClick(form->PushButton7, Qt::LeftButton);
        break;
    }
}

// Delete removes the selected row whatever modifiers are held, including the keypad flag.
void RemoveJobsTest::deleteKeyRemovesTheSelectedRow_data() {
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("plain") << Qt::KeyboardModifiers();
    QTest::newRow("Shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("Alt") << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Shift+Ctrl+Alt") << (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QTest::newRow("keypad") << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void RemoveJobsTest::deleteKeyRemovesTheSelectedRow() {
    QFETCH(Qt::KeyboardModifiers, modifiers);
    form->jobs->AddJobs({u"/v/a.flv"_s, u"/v/b.flv"_s, u"/v/c.flv"_s});
    clickRow(2);
    QCOMPARE(form->ListView1->selectedPosition(), 2);
    QTest::keyClick(form->ListView1, Qt::Key_Delete, modifiers);
    QCOMPARE(Rows(*form->jobs), QStringList({u"/v/a.flv"_s, u"/v/c.flv"_s}));
    QVERIFY(dialogs->shown.isEmpty());
}

void RemoveJobsTest::otherKeysRemoveNothing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    // The full stop shares its key code with the Delete key of another platform.
    QTest::newRow("full stop") << int(Qt::Key_Period);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("letter D") << int(Qt::Key_D);
    QTest::newRow("Insert") << int(Qt::Key_Insert);
}

// Each key is tried both plain and with Ctrl; neither may remove a row.
void RemoveJobsTest::otherKeysRemoveNothing() {
    QFETCH(int, key);
    form->jobs->AddJobs({u"/v/a.flv"_s, u"/v/b.flv"_s, u"/v/c.flv"_s});
    clickRow(2);
    QTest::keyClick(form->ListView1, Qt::Key(key));
    QTest::keyClick(form->ListView1, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(Rows(*form->jobs), QStringList({u"/v/a.flv"_s, u"/v/b.flv"_s, u"/v/c.flv"_s}));
}

void RemoveJobsTest::doubleClickRemovesThatRow() {
    form->jobs->AddJobs({u"/v/a.flv"_s, u"/v/b.flv"_s, u"/v/c.flv"_s});
    doubleClickRow(2);
    QCOMPARE(Rows(*form->jobs), QStringList({u"/v/a.flv"_s, u"/v/c.flv"_s}));
    QVERIFY(dialogs->shown.isEmpty());
}

// With duplicates present, double-clicking position 3 removes only the second /2. Delete on
// position 1 then removes the first row. Position 3 of the three rows left is /4, so the last
// Delete removes it.
void RemoveJobsTest::rowsBelowMoveUp() {
    form->jobs->AddJobs({u"/1"_s, u"/2"_s, u"/2"_s, u"/3"_s, u"/4"_s});
    doubleClickRow(3);
    QCOMPARE(Rows(*form->jobs), QStringList({u"/1"_s, u"/2"_s, u"/3"_s, u"/4"_s}));
    clickRow(1);
    QTest::keyClick(form->ListView1, Qt::Key_Delete);
    QCOMPARE(Rows(*form->jobs), QStringList({u"/2"_s, u"/3"_s, u"/4"_s}));
    clickRow(3);
    QTest::keyClick(form->ListView1, Qt::Key_Delete);
    QCOMPARE(Rows(*form->jobs), QStringList({u"/2"_s, u"/3"_s}));
}

void RemoveJobsTest::noSelectedRowRemovesNothing() {
    form->jobs->AddJobs({u"/v/a.flv"_s, u"/v/b.flv"_s, u"/v/c.flv"_s});
    // Nothing is selected yet, so Delete has no row to act on.
    QCOMPARE(form->ListView1->selectedPosition(), 0);
    QTest::keyClick(form->ListView1, Qt::Key_Delete);
    QWidget* viewport = form->ListView1->viewport();
    const QPoint empty = ListGestures::BelowLastRow(*form->ListView1);
    // The point below the last row must hit no row, so the click and the double-click there remove
    // nothing.
    QCOMPARE(form->ListView1->hitTest(empty), 0);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, empty);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, empty);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, empty);
    QCOMPARE(Rows(*form->jobs), QStringList({u"/v/a.flv"_s, u"/v/b.flv"_s, u"/v/c.flv"_s}));
    QVERIFY(dialogs->shown.isEmpty());
}

void RemoveJobsTest::emptyListStaysEmptyWithoutNotice_data() {
    QTest::addColumn<Gesture>("gesture");
    QTest::newRow("Delete key") << Gesture::DeleteKey;
    QTest::newRow("double-click") << Gesture::DoubleClick;
    QTest::newRow("Clear List") << Gesture::ClearList;
}

void RemoveJobsTest::emptyListStaysEmptyWithoutNotice() {
    QFETCH(Gesture, gesture);
    // The double-click goes to a fixed point, because an empty list has no row to aim at.
    if (gesture == Gesture::DoubleClick) {
        QWidget* viewport = form->ListView1->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(10, 10));
    } else {
        perform(gesture);
    }
    QCOMPARE(form->jobs->JobCount(), 0);
    QVERIFY(dialogs->shown.isEmpty());
}

void RemoveJobsTest::refusedOnlyWhileBusy_data() {
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<WindowPointer::Shape>("pointer");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{u"/v/a.flv"_s, u"/v/b.flv"_s, u"/v/c.flv"_s};
    const QStringList withoutSecond{u"/v/a.flv"_s, u"/v/c.flv"_s};
    const struct {
        const char* name;
        Gesture gesture;
    } gestures[] = {{"Delete key", Gesture::DeleteKey},
                    {"double-click", Gesture::DoubleClick},
                    {"Clear List", Gesture::ClearList}};
    // Each gesture is tried under three pointer shapes. Only Busy keeps every row; Clear List
    // otherwise empties the list, and the other gestures remove row 2.
    for (const auto& g : gestures) {
        const QStringList done = g.gesture == Gesture::ClearList ? QStringList() : withoutSecond;
        QTest::addRow("%s, default pointer", g.name) << g.gesture << WindowPointer::Default << done;
        QTest::addRow("%s, busy pointer", g.name) << g.gesture << WindowPointer::Busy << all;
        QTest::addRow("%s, hand pointer", g.name) << g.gesture << WindowPointer::Custom << done;
    }
}

void RemoveJobsTest::refusedOnlyWhileBusy() {
    QFETCH(Gesture, gesture);
    QFETCH(WindowPointer::Shape, pointer);
    QFETCH(QStringList, expected);
    form->jobs->AddJobs({u"/v/a.flv"_s, u"/v/b.flv"_s, u"/v/c.flv"_s});
    clickRow(2);
    // The pointer is set after the selection, so selecting happens under the default pointer.
    form->pointer().set(pointer);
    perform(gesture);
    QCOMPARE(Rows(*form->jobs), expected);
    // The gesture must leave the pointer shape as it found it, whether or not it acted.
    QCOMPARE(form->pointer().value(), pointer);
    QVERIFY(dialogs->shown.isEmpty());
}

void RemoveJobsTest::clearListFailureIsReported() {
    form->jobs->AddJobs({u"/v/a.flv"_s, u"/v/b.flv"_s});
    // A failure raised while the list is being emptied, after its rows are gone.
    connect(form->jobs, &QAbstractItemModel::modelReset, form,
            [] { throw Failure(FailureNumber::PermissionDenied, u"Permission denied"_s); });
    QTest::mouseClick(form->PushButton7, Qt::LeftButton);
    // Exactly one report is expected. It begins with the failure's text, then CRLF, the Clear List
    // location label and its location text.
    const QStringList reports = dialogs->errorReports();
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports[0].startsWith(u"Permission denied\r\n"_s + LocationLabel::ClearList +
                                  u"at line 100\r\r"_s));
    QCOMPARE(form->jobs->JobCount(), 0);
    // The failure is reported without closing the window, and the list stays empty.
    QVERIFY(form->isVisible());
}

QUILLMERE_TEST_MAIN(RemoveJobsTest)
#include "tst_removejobs.moc"
