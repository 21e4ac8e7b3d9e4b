/*
 * Tests the window's pointer feedback: the pointer state the window reports (Default, Custom or
 * Busy) and the cursor shape it shows as the mouse passes over buttons, plain surfaces, the list,
 * the progress bar and greyed controls. Each test function gets a freshly shown Form1 from init,
 * which cleanup destroys, so no pointer state carries over between tests. The data functions name
 * controls, which control resolves. hover puts the pointer on a point of the control's own surface
 * and waits for that move to reach the application's event filter before the test compares the
 * state.
 */
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "app/PointerFiles.h"
#include "joblist/JobListView.h"
#include "widgets/TextProgressBar.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

namespace {

// A point of the widget's own surface, not covered by one of its child controls.
QPoint OwnSurfacePoint(const QWidget* widget) {
    // The centre is tried first. It only counts if no child control covers it there.
    const QPoint centre = widget->rect().center();
    if (!widget->childAt(centre))
        return centre;
    // Otherwise a 2-pixel grid is scanned row by row, kept 2 pixels in from each edge. For a 20×10
    // widget that means x in 2..16 and y in 2..6.
    for (int y = 2; y < widget->height() - 2; y += 2) {
        for (int x = 2; x < widget->width() - 2; x += 2) {
            if (!widget->childAt(x, y))
                return {x, y};
        }
    }
    // When every grid point is covered, the widget's top-left corner, the default QPoint, is used.
    return {};
}

// Notes when a pointer move to a point of the screen reaches any widget.
class MoveArrival : public QObject {
public:
    // The filter is installed on the application, so it sees moves sent to any widget. The
    // destructor removes it again when the object leaves scope.
    explicit MoveArrival(const QPoint& global) : global_(global) { qApp->installEventFilter(this); }
    ~MoveArrival() override { qApp->removeEventFilter(this); }
    bool arrived() const { return arrived_; }

protected:
    // The event's global position is rounded to whole pixels before it is compared with the target
    // point.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove &&
            static_cast<QMouseEvent*>(event)->globalPosition().toPoint() == global_)
            arrived_ = true;
        // The base filter's result is passed on, so the move still reaches the widget and can
        // change the pointer.
        return QObject::eventFilter(watched, event);
    }

private:
    QPoint global_;
    bool arrived_ = false;
};

} // namespace

class HoverFeedbackTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void handOverPushButtons_data();
    void handOverPushButtons();
    void defaultOverPlainSurfaces_data();
    void defaultOverPlainSurfaces();
    void busyPointerStays_data();
    void busyPointerStays();
    void handAfterALongAction();
    void listKeepsItsOwnPointer();
    void withoutTheCursorFileTheHandIsTheArrow();
    void progressBarKeepsTheLastPointer_data();
    void progressBarKeepsTheLastPointer();
    void disabledControlsDoNotReact_data();
    void disabledControlsDoNotReact();

private:
    QWidget* control(const QByteArray& name) const;
    // Moves the pointer onto the control's own surface.
    void hover(QWidget* target);

    ScriptedDialogs dialogs_;
    // The window is held by pointer so that init can build a new one for every test and cleanup
    // can destroy it.
    std::unique_ptr<Form1> window_;
};

void HoverFeedbackTest::init() {
    window_ = std::make_unique<Form1>(dialogs_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void HoverFeedbackTest::cleanup() {
    window_.reset();
}

// findChild searches only descendants, so the window's own name is matched here. Any other unknown
// name gives nullptr, which the tests check.
QWidget* HoverFeedbackTest::control(const QByteArray& name) const {
    if (name == "Form1")
        return window_.get();
    return window_->findChild<QWidget*>(QString::fromLatin1(name));
}

void HoverFeedbackTest::hover(QWidget* target) {
    const QPoint point = OwnSurfacePoint(target);
    // The watcher exists before the move is sent, so a move the offscreen platform delivers at
    // once is not missed.
    const MoveArrival move(target->mapToGlobal(point));
    QTest::mouseMove(target, point);
    // On an X display the pointer is moved for real and its move comes back from the server
    // a little later; the offscreen platform delivers it at once. A pointer that is already
    // there sends none.
    if (!QTest::qWaitFor([&] { return move.arrived(); }, 1000))
        qInfo("No pointer move came back for %s", qPrintable(target->objectName()));
}

void HoverFeedbackTest::handOverPushButtons_data() {
    QTest::addColumn<QByteArray>("name");
    for (const char* name :
         {"PushButton1", "PushButton2", "PushButton3", "PushButton4", "PushButton7", "PushButton8"})
        QTest::newRow(name) << QByteArray(name);
}

void HoverFeedbackTest::handOverPushButtons() {
    QFETCH(QByteArray, name);
    QWidget* button = control(name);
    QVERIFY(button);
    // Hovering the bare window first sets the state to Default. The later Custom can then only
    // come from the button.
    hover(window_.get());
    QCOMPARE(window_->pointer().value(), WindowPointer::Default);
    hover(button);
    QCOMPARE(window_->pointer().value(), WindowPointer::Custom);
}

void HoverFeedbackTest::defaultOverPlainSurfaces_data() {
    QTest::addColumn<QByteArray>("name");
    for (const char* name : {"Form1", "Frame1", "Frame2", "Option1", "Option2", "Text1"})
        QTest::newRow(name) << QByteArray(name);
}

void HoverFeedbackTest::defaultOverPlainSurfaces() {
    QFETCH(QByteArray, name);
    QWidget* surface = control(name);
    QVERIFY(surface);
    // Starting from a button makes Custom the state that the plain surface has to undo.
    hover(window_->PushButton2);
    QCOMPARE(window_->pointer().value(), WindowPointer::Custom);
    hover(surface);
    QCOMPARE(window_->pointer().value(), WindowPointer::Default);
    QCOMPARE(window_->cursor().shape(), Qt::ArrowCursor);
    // The text box shows its own text cursor again.
    QCOMPARE(window_->Text1->cursor().shape(), Qt::IBeamCursor);
}

void HoverFeedbackTest::busyPointerStays_data() {
    // Reuses the name column and the six button rows, then adds the six plain surfaces, twelve
    // rows in all.
    handOverPushButtons_data();
    for (const char* name : {"Form1", "Frame1", "Frame2", "Option1", "Option2", "Text1"})
        QTest::newRow(name) << QByteArray(name);
}

void HoverFeedbackTest::busyPointerStays() {
    QFETCH(QByteArray, name);
    // Busy is set before the move. A hover over any of the twelve controls must leave it, and the
    // wait cursor, in place.
    window_->pointer().set(WindowPointer::Busy);
    hover(control(name));
    QCOMPARE(window_->pointer().value(), WindowPointer::Busy);
    QCOMPARE(window_->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(window_->Text1->cursor().shape(), Qt::WaitCursor);
}

void HoverFeedbackTest::listKeepsItsOwnPointer() {
    // During a long action the hourglass shows everywhere but over the list.
    window_->pointer().set(WindowPointer::Busy);
    QCOMPARE(window_->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(window_->ListView1->viewport()->cursor().shape(), Qt::ArrowCursor);
}

void HoverFeedbackTest::handAfterALongAction() {
    // With the hand cursor loaded from the program folder, Custom shows as a 32×32 bitmap cursor
    // once Busy has ended.
    QVERIFY(LoadHandCursor(window_->pointer(), Fixtures::ProgramFolder()));
    window_->pointer().set(WindowPointer::Busy); // a conversion run starts
    hover(window_->PushButton1);
    QCOMPARE(window_->pointer().value(), WindowPointer::Busy);
    window_->pointer().set(WindowPointer::Default); // and ends
    hover(window_->PushButton7);
    QCOMPARE(window_->pointer().value(), WindowPointer::Custom);
    QCOMPARE(window_->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(window_->cursor().pixmap().size(), QSize(32, 32));
}

void HoverFeedbackTest::withoutTheCursorFileTheHandIsTheArrow() {
    QTemporaryDir emptyProgramFolder;
    // Loading from an empty folder fails. The state still becomes Custom, but the shape stays the
    // arrow.
    QVERIFY(!LoadHandCursor(window_->pointer(), emptyProgramFolder.path()));
    hover(window_->PushButton8);
    QCOMPARE(window_->pointer().value(), WindowPointer::Custom);
    QCOMPARE(window_->cursor().shape(), Qt::ArrowCursor);
}

void HoverFeedbackTest::progressBarKeepsTheLastPointer_data() {
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("value");
    // With tracking on, the bar passes the move on to the window, which must not take it.
    QTest::newRow("after a button") << false << QByteArray("PushButton2") << 99;
    QTest::newRow("after a button, tracking on") << true << QByteArray("PushButton2") << 99;
    QTest::newRow("after the window") << false << QByteArray("Form1") << 0;
    QTest::newRow("after the window, tracking on") << true << QByteArray("Form1") << 0;
}

void HoverFeedbackTest::progressBarKeepsTheLastPointer() {
    QFETCH(bool, tracking);
    QFETCH(QByteArray, before);
    QFETCH(int, value);
    // Tracking is set before any move, so the bar receives the hover under the chosen setting.
    window_->ProgressBar1->setMouseTracking(tracking);
    hover(control(before));
    QCOMPARE(window_->pointer().value(), value);
    hover(window_->ProgressBar1);
    QCOMPARE(window_->pointer().value(), value);
}

void HoverFeedbackTest::disabledControlsDoNotReact_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("the greyed browse button") << QByteArray("PushButton4");
    QTest::newRow("the greyed text box") << QByteArray("Text1");
}

void HoverFeedbackTest::disabledControlsDoNotReact() {
    QFETCH(QByteArray, name);
    // The second option greys the output folder's frame with its text box and button.
    QTest::mouseClick(window_->Option2, Qt::LeftButton);
    QVERIFY(!window_->Frame2->isEnabled());
    hover(window_->PushButton2);
    QCOMPARE(window_->pointer().value(), WindowPointer::Custom);
    // Over a greyed control the pointer shows what the frame around it shows.
    hover(control(name));
    QCOMPARE(window_->pointer().value(), WindowPointer::Default);
    QCOMPARE(window_->cursor().shape(), Qt::ArrowCursor);
}

QUILLMERE_TEST_MAIN(HoverFeedbackTest)
#include "tst_hoverfeedback.moc"
