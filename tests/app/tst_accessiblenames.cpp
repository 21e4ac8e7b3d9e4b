/*
 * Checks what the accessibility layer reports for the started main window: the name of each listed
 * control, the folder box's value as text is typed into it, and the progress bar's name as its
 * text changes. Each test function gets cleared settings, a fresh scripted dialogs object and a
 * freshly loaded, shown window, and all of them are deleted after it.
 */
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "app/StartUp.h"
#include "joblist/JobListView.h"
#include "widgets/TextProgressBar.h"

#include <QAccessible>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// What a screen reader reads of the widget: its name and its value.
QString Spoken(QWidget* widget, QAccessible::Text text) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // When a widget has no accessible interface, the marker text makes the comparison fail with a
    // readable difference instead of dereferencing a null interface.
    return accessible ? accessible->text(text) : u"<no accessible interface>"_s;
}

} // namespace

// What a screen reader says for each control of the started window.
class AccessibleNamesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyControlHasAName_data();
    void everyControlHasAName();
    void folderBoxSpeaksItsFolder();
    void barSpeaksWhatItShows();

private:
    ScriptedDialogs* dialogs_ = nullptr;
    Form1* window_ = nullptr;
};

// Settings are cleared before the window is built, so that each test starts from the same stored
// state.
void AccessibleNamesTest::init() {
    Fixtures::ClearSettings();
    dialogs_ = new ScriptedDialogs;
    window_ = new Form1(*dialogs_);
    Form_Load(*window_, StartUpEnvironment{{}, [] { return 0.5; }, [] {}});
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
}

void AccessibleNamesTest::cleanup() {
    // The window is deleted first, as it was built on the dialogs object.
    delete window_;
    delete dialogs_;
}

void AccessibleNamesTest::everyControlHasAName_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("ListView1") << u"ListView1"_s << u"FLV File(s)"_s;
    QTest::newRow("ProgressBar1") << u"ProgressBar1"_s << u"Progress Bar"_s;
    QTest::newRow("PushButton1") << u"PushButton1"_s << u"Add FLV File(s)"_s;
    QTest::newRow("PushButton3") << u"PushButton3"_s << u"Add All FLV File(s) In Folder"_s;
    QTest::newRow("PushButton2") << u"PushButton2"_s << u"Start Converting"_s;
    QTest::newRow("PushButton7") << u"PushButton7"_s << u"Clear List"_s;
    QTest::newRow("PushButton8") << u"PushButton8"_s << u"Load Sample/Example Files"_s;
    QTest::newRow("Frame1") << u"Frame1"_s << u"Save Option"_s;
    // Text1 and Option1 are expected to share one name.
    QTest::newRow("Text1") << u"Text1"_s << u"Save results to this folder:"_s;
    QTest::newRow("PushButton4") << u"PushButton4"_s << u"Choose output folder"_s;
    QTest::newRow("Option1") << u"Option1"_s << u"Save results to this folder:"_s;
    QTest::newRow("Option2") << u"Option2"_s << u"Save results in folder of original file"_s;
    QTest::newRow("the window") << u"Form1"_s << u"Quillmere"_s;
}

void AccessibleNamesTest::everyControlHasAName() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    // Form1 names the window itself, which findChild would not find, since it searches only the
    // window's descendants.
    QWidget* widget = control == u"Form1"_s ? window_ : window_->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(Spoken(widget, QAccessible::Name), name);
}

void AccessibleNamesTest::folderBoxSpeaksItsFolder() {
    // Start-up put the desktop folder there; the user then types another.
    QVERIFY(!window_->Text1->text().isEmpty());
    QCOMPARE(Spoken(window_->Text1, QAccessible::Value), window_->Text1->text());
    // Selecting everything first makes the typed keys replace the start-up folder rather than add
    // to it.
    window_->Text1->selectAll();
    QTest::keyClicks(window_->Text1, u"/srv/music/"_s);
    QCOMPARE(Spoken(window_->Text1, QAccessible::Value), u"/srv/music/"_s);
    // Typing changes only the value; the name stays the box's label.
    QCOMPARE(Spoken(window_->Text1, QAccessible::Name), u"Save results to this folder:"_s);
}

void AccessibleNamesTest::barSpeaksWhatItShows() {
    window_->ProgressBar1->setBarText(u"Processing: clip.flv"_s);
    QCOMPARE(Spoken(window_->ProgressBar1, QAccessible::Name), u"Processing: clip.flv"_s);
    // Setting the bar back to its start text checks that the name follows each change, not only
    // the first one.
    window_->ProgressBar1->setBarText(u"Progress Bar"_s);
    QCOMPARE(Spoken(window_->ProgressBar1, QAccessible::Name), u"Progress Bar"_s);
}

QUILLMERE_TEST_MAIN(AccessibleNamesTest)
#include "tst_accessiblenames.moc"
