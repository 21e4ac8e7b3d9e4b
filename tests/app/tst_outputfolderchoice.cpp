/*
 * Drives the main window's output folder controls (the two options, the text box and its browse
 * button) with real clicks and key presses, then checks what the form shows and what lands in the
 * settings file. Each test starts from cleared settings and a fresh Form1 built on a
 * ScriptedDialogs object. That object answers folder choosers from a queue and records every
 * dialog shown, so tests can check both the prompts and the reports. The free BrowseForFolder
 * helper is also checked alone against the same scripted dialogs. Two tests put a folder where the
 * settings file belongs, to see which write failures are reported and how often.
 */
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "app/OutputFolderChoice.h"
#include "core/LocationLabels.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

// Default handed to GetSetting, so a key that was never written can be told apart from one stored
// as empty text.
const QString kAbsent = u"<absent>"_s;

// Reads from the same application and section the form writes to, giving kAbsent when the key is
// missing.
QString Stored(const QString& key) {
    return GetSetting(kSettingsApplication, kSettingsSection, key, kAbsent);
}

// Seeds a value the form will read on its next click.
void Store(const QString& key, const QString& value) {
    SaveSetting(kSettingsApplication, kSettingsSection, key, value);
}

} // namespace

// The output folder controls on the real main window, with the real settings file.
class OutputFolderChoiceTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void selectingAnOptionStoresBothAndSetsFrame2();
    void optionSelectedByTheProgramIsStoredToo();
    void typingStoresTheWholeTextEveryTime();
    // Each row below runs browseButton once, with one queued chooser answer and the box text and
    // last folder expected after the click.
    void browseButton_data();
    void browseButton();
    void browseStartsWhereTheButtonEndedLastTime();
    void browseForFolder_data();
    void browseForFolder();
    void storeThatCannotBeWritten();
    void typingIntoAStoreThatCannotBeWrittenIsToldOnce();

private:
    std::unique_ptr<ScriptedDialogs> dialogs;
    // The form is built on a reference to *dialogs, so it must be destroyed first; cleanup resets
    // it before dialogs.
    std::unique_ptr<Form1> form;
};

// Settings are cleared before the form is built, so it reads nothing left by an earlier test;
// waiting for exposure lets the mouse clicks reach the controls.
void OutputFolderChoiceTest::init() {
    Fixtures::ClearSettings();
    dialogs = std::make_unique<ScriptedDialogs>();
    form = std::make_unique<Form1>(*dialogs);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
}

// The form goes first because it still refers to the dialogs object.
void OutputFolderChoiceTest::cleanup() {
    form.reset();
    dialogs.reset();
}

// With empty settings Option1 starts checked. A click on Option2 stores both options as the text
// "False" and "True" and disables Frame2, the box and its button, yet keeps the box text; clicking
// back reverses each step, and no dialog appears.
void OutputFolderChoiceTest::selectingAnOptionStoresBothAndSetsFrame2() {
    form->Text1->setText(u"/kept/"_s);
    QVERIFY(form->Option1->isChecked());
    QVERIFY(form->Frame2->isEnabled());

    QTest::mouseClick(form->Option2, Qt::LeftButton);
    QVERIFY(form->Option2->isChecked());
    QCOMPARE(Stored(SettingKey::Option1), u"False"_s);
    QCOMPARE(Stored(SettingKey::Option2), u"True"_s);
    QVERIFY(!form->Frame2->isEnabled());
    QVERIFY(!form->Text1->isEnabled());
    QVERIFY(!form->PushButton4->isEnabled());
    QCOMPARE(form->Text1->text(), u"/kept/"_s);

    QTest::mouseClick(form->Option1, Qt::LeftButton);
    QCOMPARE(Stored(SettingKey::Option1), u"True"_s);
    QCOMPARE(Stored(SettingKey::Option2), u"False"_s);
    QVERIFY(form->Text1->isEnabled());
    QVERIFY(form->PushButton4->isEnabled());
    QCOMPARE(form->Text1->text(), u"/kept/"_s);
    QVERIFY(dialogs->shown.isEmpty());
}

// A setChecked call with no click must still write both keys and disable Frame2; before it Option2
// has never been stored.
void OutputFolderChoiceTest::optionSelectedByTheProgramIsStoredToo() {
    QCOMPARE(Stored(SettingKey::Option2), kAbsent);
    form->Option2->setChecked(true);
    QCOMPARE(Stored(SettingKey::Option1), u"False"_s);
    QCOMPARE(Stored(SettingKey::Option2), u"True"_s);
    QVERIFY(!form->Frame2->isEnabled());
}

// After every key the stored value equals the whole box, so after "/m" the store holds "/m", not
// "m"; Backspace stores "/mp3", and clear() stores an empty string rather than removing the key.
void OutputFolderChoiceTest::typingStoresTheWholeTextEveryTime() {
    form->Text1->setFocus();
    QCOMPARE(Stored(SettingKey::OutputFolder), kAbsent);
    for (const QChar character : u"/mp3s"_s) {
        // toLatin1 is enough here because every typed character is ASCII.
        QTest::keyClick(form->Text1, character.toLatin1());
        QCOMPARE(Stored(SettingKey::OutputFolder), form->Text1->text());
    }
    QCOMPARE(form->Text1->text(), u"/mp3s"_s);
    QTest::keyClick(form->Text1, Qt::Key_Backspace);
    QCOMPARE(Stored(SettingKey::OutputFolder), u"/mp3"_s);
    form->Text1->clear();
    QCOMPARE(Stored(SettingKey::OutputFolder), u""_s);
}

// A chosen folder gains a trailing separator in the box ("/data/music" shows as "/data/music/")
// but is remembered without one; the root stays "/"; an answer that already ends in a separator is
// not doubled; cancel leaves "/before/" and "/start" untouched.
void OutputFolderChoiceTest::browseButton_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lastFolder");
    QTest::newRow("a folder") << "/data/music"
                              << "/data/music/"
                              << "/data/music";
    QTest::newRow("the root") << "/"
                              << "/"
                              << "/";
    QTest::newRow("a folder given with its separator") << "/data/music/"
                                                       << "/data/music/"
                                                       << "/data/music";
    QTest::newRow("cancel") << ""
                            << "/before/"
                            << "/start";
}

// The chooser must open exactly once, with the fixed prompt, starting at the stored LastFolderDot,
// and must raise no error report.
void OutputFolderChoiceTest::browseButton() {
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QFETCH(QString, lastFolder);
    form->Text1->setText(u"/before/"_s);
    Store(SettingKey::LastFolderDot, u"/start"_s);
    dialogs->folderAnswers.enqueue(answer);

    QTest::mouseClick(form->PushButton4, Qt::LeftButton);

    const auto asked = dialogs->ofKind(ScriptedDialogs::Kind::ChooseFolder);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, u"Please select folder:"_s);
    QCOMPARE(asked[0].details, u"/start"_s);
    QCOMPARE(form->Text1->text(), text);
    QCOMPARE(Stored(SettingKey::OutputFolder), text);
    QCOMPARE(Stored(SettingKey::LastFolderDot), lastFolder);
    QVERIFY(dialogs->errorReports().isEmpty());
}

// The answers are "/first", then cancel, then "/third". The first chooser starts empty because
// LastFolderDot is absent; LastFolder, which is kept for adding files, is not used and stays
// unchanged. The cancel leaves "/first" in place, so the third chooser also starts there.
void OutputFolderChoiceTest::browseStartsWhereTheButtonEndedLastTime() {
    Store(SettingKey::LastFolder, u"/kept/for/adding/files/"_s);
    dialogs->folderAnswers << u"/first"_s << u""_s << u"/third"_s;
    for (int click = 0; click < 3; ++click)
        QTest::mouseClick(form->PushButton4, Qt::LeftButton);
    const auto asked = dialogs->ofKind(ScriptedDialogs::Kind::ChooseFolder);
    QCOMPARE(asked.size(), 3);
    QCOMPARE(asked[0].details, u""_s);
    QCOMPARE(asked[1].details, u"/first"_s);
    QCOMPARE(asked[2].details, u"/first"_s);
    QCOMPARE(form->Text1->text(), u"/third/"_s);
    QCOMPARE(Stored(SettingKey::LastFolder), u"/kept/for/adding/files/"_s);
}

// Trailing separators are stripped ("/a/b//" gives "/a/b"), but the root keeps its single
// separator, and a cancel gives an empty string.
void OutputFolderChoiceTest::browseForFolder_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    QTest::newRow("plain") << "/a/b"
                           << "/a/b";
    QTest::newRow("trailing separators") << "/a/b//"
                                         << "/a/b";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("cancel") << ""
                            << "";
}

// No form is involved: the title and start folder passed in must arrive as the text and details of
// the one dialog shown.
void OutputFolderChoiceTest::browseForFolder() {
    QFETCH(QString, answer);
    QFETCH(QString, result);
    ScriptedDialogs scripted;
    scripted.folderAnswers.enqueue(answer);
    QCOMPARE(BrowseForFolder(scripted, u"Title:"_s, u"/from/here"_s), result);
    QCOMPARE(scripted.shown.size(), 1);
    QCOMPARE(scripted.shown[0].text, u"Title:"_s);
    QCOMPARE(scripted.shown[0].details, u"/from/here"_s);
}

void OutputFolderChoiceTest::storeThatCannotBeWritten() {
    // A store of its own, which this run has not failed to write before: the first failure
    // of a store is the one that is told.
    const Fixtures::StoreOfItsOwn own;
    // A folder where the settings file belongs: nothing can be stored, even by root.
    const QString file = Fixtures::SettingsFilePath();
    // With a folder at the settings file's path, every read and write of the store fails.
    QVERIFY(QDir().mkpath(file));
    dialogs->folderAnswers.enqueue(u"/chosen"_s);

    // The browse, the typing and the option click all run while the store is broken.
    QTest::mouseClick(form->PushButton4, Qt::LeftButton);
    QTest::keyClicks(form->Text1, u"ab"_s);
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    // rmdir succeeds only on an empty folder, so this also shows that nothing was created inside
    // it.
    QVERIFY(QDir().rmdir(file));

    // The browse button reports its failing steps (the read of the last folder and the
    // write) and still fills the box. The box's writes at each key and the option's writes
    // fail as well, but the store's failure has been told: they say nothing more, and the
    // controls keep working.
    const QStringList reports = dialogs->errorReports();
    // Both reports come from the browse button: first the read of the last folder, then the write,
    // each naming the browse location label.
    QCOMPARE(reports.size(), 2);
    QVERIFY2(reports[0].contains(u"cannot be read\r\n"_s + LocationLabel::BrowseOutputFolder +
                                 u"at line 100\r\r"_s),
             qPrintable(reports[0]));
    QVERIFY2(reports[1].contains(u"cannot be written\r\n"_s + LocationLabel::BrowseOutputFolder +
                                 u"at line 104\r\r"_s),
             qPrintable(reports[1]));
    // The chosen folder, given its separator, is followed by the typed "ab".
    QCOMPARE(form->Text1->text(), u"/chosen/ab"_s);
    // The later failed writes add no plain message either.
    QCOMPARE(dialogs->messages(), QStringList());
    // The option click still took effect although its writes failed.
    QVERIFY(!form->Frame2->isEnabled());
}

// The first failure to write the store is told by the box's own handler, in a plain message,
// whichever key of the typing it comes at; the option's writes after it say nothing more.
void OutputFolderChoiceTest::typingIntoAStoreThatCannotBeWrittenIsToldOnce() {
    // A fresh store, so this first failure is the one that is told.
    const Fixtures::StoreOfItsOwn own;
    form->Text1->setText(u"/out/"_s);
    // The write works while the file is still a file; it is then removed and replaced by a folder.
    QCOMPARE(Stored(SettingKey::OutputFolder), u"/out/"_s);
    const QString file = Fixtures::SettingsFilePath();
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file));
    // Removes the folder even when a check fails, so the settings path is no longer blocked after
    // this test.
    const auto restore = qScopeGuard([&] { QDir(file).removeRecursively(); });

    // The write at "a" fails and is told; the writes at "b", "c" and both option clicks stay
    // silent.
    QTest::keyClicks(form->Text1, u"abc"_s);
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    QTest::mouseClick(form->Option1, Qt::LeftButton);

    const QStringList messages = dialogs->messages();
    // The box's handler reports through a plain message naming the file, not through an error
    // report.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0], u"The settings file "_s + file + u" cannot be written"_s);
    QCOMPARE(dialogs->errorReports(), QStringList());
    QCOMPARE(form->Text1->text(), u"/out/abc"_s);
    // Option1 was clicked last, so Frame2 is enabled again despite the failed writes.
    QVERIFY(form->Frame2->isEnabled());
}

QUILLMERE_TEST_MAIN(OutputFolderChoiceTest)
#include "tst_outputfolderchoice.moc"
