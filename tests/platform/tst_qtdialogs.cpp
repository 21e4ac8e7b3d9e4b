/*
 * Tests the message, error report, yes/no question and prompt of QtDialogs by opening each real
 * modal dialog and reading it the way a user would. Read sets a zero-delay timer before running
 * the action. The timer fires inside the dialog's own event loop, records what the active modal
 * widget shows into Seen, and then clicks the named button or fills in and accepts the prompt so
 * that the action can return. The expected texts show that markup is shown as typed and that a
 * bare CR, or a CR LF pair, becomes one paragraph break.
 */
#include "TestMain.h"
#include "platform/QtDialogs.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// What a message box or a prompt showed while it was up.
struct Seen {
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // This is true only when the icon label exists and actually carries a pixmap, which is
    // separate from the icon value the box reports.
    bool iconShown = false;
    // Holds the button texts with their '&' mnemonic marks removed, sorted so the check does not
    // depend on the platform's button order.
    QStringList buttons;
    QString defaultButton;
    // The text as the user can select and copy it: markup would be gone, and each line
    // break is a paragraph separator.
    QString shownText;
    // Holds the prompt's preset answer, read before the test replaces it.
    QString defaultAnswer;
};

// Makes the label selectable and selects its whole text, so that selectedText returns what a user
// would copy.
QString SelectedText(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSelection(0, int(label->text().size()));
    return label->selectedText();
}

// Reads the box that the action opens, through the active modal widget as a user meets it,
// then answers it with the button of that text (or the prompt with the answer).
Seen Read(const std::function<void()>& open, const QString& press) {
    Seen seen;
    // The timer can only run once an event loop turns, and the first one to turn is the dialog's
    // loop started by open(). If no modal widget is found, nothing is pressed and the dialog stays
    // open.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen.title = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.icon = box->icon();
            auto* iconLabel = box->findChild<QLabel*>(u"qt_msgboxex_icon_label"_s);
            // The icon counts as shown only if the box's icon label exists and has a non-null
            // pixmap.
            seen.iconShown = iconLabel && !iconLabel->pixmap().isNull();
            for (QAbstractButton* button : box->buttons())
                seen.buttons << button->text().remove(u'&');
            seen.buttons.sort();
            if (box->defaultButton())
                seen.defaultButton = box->defaultButton()->text().remove(u'&');
            seen.shownText = SelectedText(box->findChild<QLabel*>(u"qt_msgbox_label"_s));
            // The button is clicked only after everything has been read, because the click closes
            // the box.
            for (QAbstractButton* button : box->buttons())
                if (button->text().remove(u'&') == press)
                    button->click();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            // The prompt's text is read from the first QLabel child of the input dialog.
            seen.shownText = SelectedText(input->findChild<QLabel*>());
            seen.defaultAnswer = input->textValue();
            // For a prompt, the press argument is used as the typed answer, and the dialog is then
            // accepted.
            input->setTextValue(press);
            input->accept();
        }
    });
    open();
    return seen;
}

// Inside the selected text of a label, each line break shows up as this paragraph separator.
const QChar kBreak = QChar::ParagraphSeparator;

} // namespace

class QtDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // This title is used by the message, question and prompt tests. The error report shows a title
    // of its own.
    void initTestCase() { dialogs.setApplicationTitle(u"Quillmere"_s); }
    void message_data();
    void message();
    void errorReport();
    void question_data();
    void question();
    void prompt();

private:
    QtDialogs dialogs;
};

void QtDialogsTest::message_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Angle brackets stay in the shown text, so the message is shown as plain text and not as
    // markup.
    QTest::newRow("markup in a path stays as typed")
        << u"Failed to convert /v/<b>x</b>.flv."_s << u"Failed to convert /v/<b>x</b>.flv."_s;
    // "\r\r" becomes two paragraph breaks, which leaves an empty line between the sentences.
    QTest::newRow("bare CRs are line breaks")
        << u"You've selected too many files to add.\r\rPlease try adding via the \"Add All\" "
           u"button."_s
        << u"You've selected too many files to add."_s + kBreak + kBreak +
               u"Please try adding via the \"Add All\" button."_s;
    // CR LF must give one break and not two, even right after a closing tag.
    QTest::newRow("CR LF is one line break, also beside markup")
        << u"<i>a</i>\r\nb"_s << u"<i>a</i>"_s + kBreak + u"b"_s;
}

void QtDialogsTest::message() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const Seen seen = Read([&] { dialogs.message(text); }, u"OK"_s);
    QCOMPARE(seen.title, u"Quillmere"_s);
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QVERIFY(!seen.iconShown);
    QCOMPARE(seen.buttons, QStringList{u"OK"_s});
    QCOMPARE(seen.defaultButton, u"OK"_s);
    QCOMPARE(seen.shownText, shown);
}

void QtDialogsTest::errorReport() {
    const QString text = u"Permission denied: /v/<b>x</b>.flv\r\nin Tarnwick2021/08/31.Form1."_s
                         u"PushButton1_Click at line 140\r\rPlease email screenshot"_s;
    // This text mixes a CR LF pair with a bare CR pair; the expected output below gives one break
    // and then two breaks.
    const Seen seen = Read([&] { dialogs.errorReport(text); }, u"OK"_s);
    // The error report uses the fixed title "Application Error" instead of the application title,
    // and it has a warning icon that is really drawn.
    QCOMPARE(seen.title, u"Application Error"_s);
    QCOMPARE(seen.icon, QMessageBox::Warning);
    QVERIFY(seen.iconShown);
    QCOMPARE(seen.buttons, QStringList{u"OK"_s});
    QCOMPARE(seen.defaultButton, u"OK"_s);
    QCOMPARE(seen.shownText, u"Permission denied: /v/<b>x</b>.flv"_s + kBreak +
                                 u"in Tarnwick2021/08/31.Form1.PushButton1_Click at line 140"_s +
                                 kBreak + kBreak + u"Please email screenshot"_s);
}

void QtDialogsTest::question_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes") << "Yes" << true;
    QTest::newRow("No") << "No" << false;
}

void QtDialogsTest::question() {
    QFETCH(QString, press);
    QFETCH(bool, answer);
    // given starts as the opposite of the expected answer, so the comparison proves that askYesNo
    // set it.
    bool given = !answer;
    const Seen seen =
        Read([&] { given = dialogs.askYesNo(u"Open the folder <u>Samples</u>?"_s); }, press);
    QCOMPARE(given, answer);
    QCOMPARE(seen.title, u"Quillmere"_s);
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QVERIFY(!seen.iconShown);
    QCOMPARE(seen.buttons, QStringList({u"No"_s, u"Yes"_s}));
    // Yes is the default button, so pressing Enter answers yes.
    QCOMPARE(seen.defaultButton, u"Yes"_s);
    QCOMPARE(seen.shownText, u"Open the folder <u>Samples</u>?"_s);
}

void QtDialogsTest::prompt() {
    QString answer;
    const Seen seen = Read(
        [&] {
            // The prompt is preset to "flv", and Read replaces that with "mp4" before accepting.
            answer =
                dialogs.prompt(u"Enter <b>file</b> extension:\r\r(* for all files)"_s, u"flv"_s);
        },
        u"mp4"_s);
    QCOMPARE(answer, u"mp4"_s);
    QCOMPARE(seen.title, u"Quillmere"_s);
    QCOMPARE(seen.defaultAnswer, u"flv"_s);
    QCOMPARE(seen.shownText,
             u"Enter <b>file</b> extension:"_s + kBreak + kBreak + u"(* for all files)"_s);
}

QUILLMERE_TEST_MAIN(QtDialogsTest)
#include "tst_qtdialogs.moc"
