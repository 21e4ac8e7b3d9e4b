/*
 * Checks Form1 against a design given in twips at 96 dots per inch. For each named control it
 * checks class, parent, caption, pixel geometry, bold Arial size, tool tip and the control that
 * Tab moves to. For the window it checks a fixed size and the title-bar buttons. init shows a
 * fresh window on scripted dialogs and requires 96 logical dpi so that Pixels matches the screen,
 * and cleanup deletes the window before its dialogs. Each data row's tag is the object name of the
 * control it checks.
 */
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <QtMath>

using namespace Qt::StringLiterals;

namespace {

// A twip is 1/1440 inch: 15 twips make one pixel at 96 dots per inch.
int Pixels(int twips) {
    // Rounds to the nearest pixel: 6280 twips is 418.67 and becomes 419, while 7800 divides
    // exactly to 520.
    return qRound(twips / 15.0);
}

// Converts each of the four values on its own, so every edge is rounded independently.
QRect PixelRect(int left, int top, int width, int height) {
    return QRect(Pixels(left), Pixels(top), Pixels(width), Pixels(height));
}

// What the control shows as its caption: a button's or option's text, a frame's title, a
// text box's text; nothing for the other kinds.
QString Caption(const QWidget* control) {
    // QAbstractButton covers both push buttons and radio buttons, so both report their text
    // through this one branch.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(control))
        return frame->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return {};
}

// Expected only as ListView1's tool tip; every other control must have none.
const QString kListToolTip = u"Drag and drop files here. Double-click item to remove it. Move | "
                             u"line to right and out of window to reveal full names."_s;

} // namespace

class WindowDesignTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controls_data();
    void controls();
    void windowHasAFixedSizeAndNoMaximizeButton();

private:
    // Created in init and deleted in cleanup, so each test function and row gets a new window.
    ScriptedDialogs* dialogs_ = nullptr;
    Form1* window_ = nullptr;
};

void WindowDesignTest::init() {
    dialogs_ = new ScriptedDialogs;
    window_ = new Form1(*dialogs_);
    window_->show();
    // The window must be active before the Tab checks, because focus moves only within the active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(window_));
    // The design is given at 96 dots per inch.
    QCOMPARE(window_->logicalDpiY(), 96);
    QCOMPARE(window_->logicalDpiX(), 96);
}

void WindowDesignTest::cleanup() {
    delete window_;
    window_ = nullptr;
    delete dialogs_;
    dialogs_ = nullptr;
}

void WindowDesignTest::controls_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<double>("pointSize");
    QTest::addColumn<QString>("toolTip");
    // The control that the Tab key moves on to from this one; empty for a control that the
    // Tab key never stops at.
    QTest::addColumn<QString>("nextByTab");

    // Geometry in twips (left, top, width, height), relative to the control's container.
    QTest::newRow("ListView1") << u"JobListView"_s << u"Form1"_s << QString()
                               << PixelRect(120, 120, 7800, 2625) << 9.0 << kListToolTip
                               << u"PushButton1"_s;
    QTest::newRow("ProgressBar1") << u"TextProgressBar"_s << u"Form1"_s << QString()
                                  << PixelRect(120, 6280, 7800, 405) << 9.0 << QString()
                                  << QString();
    QTest::newRow("PushButton1") << u"QPushButton"_s << u"Form1"_s << u"Add FLV File(s)"_s
                                 << PixelRect(120, 2850, 3840, 405) << 11.25 << QString()
                                 << u"PushButton3"_s;
    QTest::newRow("PushButton3") << u"QPushButton"_s << u"Form1"_s
                                 << u"Add All FLV File(s) In Folder"_s
                                 << PixelRect(4080, 2850, 3840, 405) << 11.25 << QString()
                                 << u"PushButton2"_s;
    QTest::newRow("PushButton2") << u"QPushButton"_s << u"Form1"_s << u"Start Converting"_s
                                 << PixelRect(120, 5760, 7800, 405) << 11.25 << QString()
                                 << u"PushButton7"_s;
    QTest::newRow("PushButton7") << u"QPushButton"_s << u"Form1"_s << u"Clear List"_s
                                 << PixelRect(120, 3360, 3840, 405) << 11.25 << QString()
                                 << u"PushButton8"_s;
    QTest::newRow("PushButton8") << u"QPushButton"_s << u"Form1"_s << u"Load Sample/Example Files"_s
                                 << PixelRect(4080, 3360, 3840, 405) << 11.25 << QString()
                                 << u"Text1"_s;
    QTest::newRow("Frame1") << u"QGroupBox"_s << u"Form1"_s << u"Save Option"_s
                            << PixelRect(120, 3820, 7800, 1815) << 9.0 << QString() << QString();
    QTest::newRow("Frame2") << u"QFrame"_s << u"Frame1"_s << QString()
                            << PixelRect(480, 510, 6840, 810) << 9.0 << QString() << QString();
    QTest::newRow("Text1") << u"QLineEdit"_s << u"Frame2"_s << QString()
                           << PixelRect(240, 300, 5670, 345) << 9.0 << QString()
                           << u"PushButton4"_s;
    QTest::newRow("PushButton4") << u"QPushButton"_s << u"Frame2"_s << u"..."_s
                                 << PixelRect(6000, 300, 600, 345) << 11.25 << QString()
                                 << u"Option1"_s;
    // Both options name ListView1, so Tab leaves the Save Option group from whichever option holds
    // focus.
    QTest::newRow("Option1") << u"QRadioButton"_s << u"Frame1"_s
                             << u"Save results to this folder:"_s << PixelRect(240, 300, 3615, 255)
                             << 9.0 << QString() << u"ListView1"_s;
    QTest::newRow("Option2") << u"QRadioButton"_s << u"Frame1"_s
                             << u"Save results in folder of original file"_s
                             << PixelRect(240, 1410, 3615, 255) << 9.0 << QString()
                             << u"ListView1"_s;
}

void WindowDesignTest::controls() {
    QFETCH(QString, className);
    QFETCH(QString, container);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);
    QFETCH(double, pointSize);
    QFETCH(QString, toolTip);
    QFETCH(QString, nextByTab);

    // Exactly one child must carry the tag's name, so a duplicate object name fails here instead
    // of testing the wrong control.
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const QList<QWidget*> named = window_->findChildren<QWidget*>(name);
    QCOMPARE(named.size(), 1);
    QWidget* control = named.first();

    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    QVERIFY(control->parentWidget());
    QCOMPARE(control->parentWidget()->objectName(), container);
    QCOMPARE(Caption(control), caption);
    // Geometry is relative to the parent checked just above, matching the twips that were given
    // relative to the container.
    QCOMPARE(control->geometry(), geometry);
    QVERIFY(control->isVisible());
    QCOMPARE(control->font().family(), u"Arial"_s);
    QCOMPARE(control->font().pointSizeF(), pointSize);
    QVERIFY(control->font().bold());
    QCOMPARE(control->toolTip(), toolTip);

    // A control left out of the Tab order must not have TabFocus in its policy.
    if (nextByTab.isEmpty()) {
        QVERIFY(!(control->focusPolicy() & Qt::TabFocus));
        return;
    }
    // Focus can arrive through the event loop, so the check waits until it settles before pressing
    // Tab.
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);
    QTest::keyClick(control, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), nextByTab);
}

void WindowDesignTest::windowHasAFixedSizeAndNoMaximizeButton() {
    QCOMPARE(window_->objectName(), u"Form1"_s);
    // The client area: 8040 by 6795 twips.
    const QSize client(Pixels(8040), Pixels(6795));
    QCOMPARE(window_->size(), client);
    QCOMPARE(window_->minimumSize(), client);
    QCOMPARE(window_->maximumSize(), client);
    const Qt::WindowFlags flags = window_->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Together with the missing maximize hint, this asks the window system for a window of fixed
    // size.
    QVERIFY(flags.testFlag(Qt::MSWindowsFixedSizeDialogHint));
    QCOMPARE(window_->font().family(), u"Arial"_s);
    QCOMPARE(window_->font().pointSizeF(), 9.0);
    QVERIFY(window_->font().bold());
}

QUILLMERE_TEST_MAIN(WindowDesignTest)

#include "tst_windowdesign.moc"
