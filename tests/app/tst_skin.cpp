/*
 * Checks how ApplySkin colours the main window from a skin file in the program folder and drives a
 * skin engine, and checks the SkinEngine class on its own. Colours are read from grabbed pictures
 * of the window at the points BackgroundPoint picks. The controls the skin must leave alone are
 * compared by their palette colours and fill flag, before and after. The engine calls made by
 * ApplySkin are compared through the journal of the form's SkinFramework1, which records each call
 * as a line of text. Each test gets a fresh temporary root holding a program folder and a fresh
 * Form1, built on one ScriptedDialogs object kept for the whole run.
 */
#include "Fixtures.h"
#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "app/LightPalette.h"
#include "app/Skin.h"
#include "app/SkinEngine.h"
#include "joblist/JobListView.h"
#include "platform/Failure.h"
#include "widgets/TextProgressBar.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// A point of the control's own background, clear of its border, its text and its
// controls: for the group box the strip beside its title, above the frame that the style
// draws.
QPoint BackgroundPoint(const QWidget* control) {
    // Frame1 is sampled 4 pixels in from its right edge and 3 down, beside the title; Frame2 8
    // pixels in from its lower right corner, inside the frame; each option on its top row, halfway
    // across; anything else 2 pixels in from the top left corner.
    const QByteArray name = control->objectName().toLatin1();
    if (name == "Frame1")
        return {control->width() - 4, 3};
    if (name == "Frame2")
        return {control->width() - 8, control->height() - 8};
    if (name == "Option1" || name == "Option2")
        return {control->width() / 2, 0};
    return {2, 2};
}

// The colour that the user sees behind the control, read from the painted window.
QColor Background(const QWidget* control) {
    // The whole window is grabbed, so whatever the parents paint behind a control is included; a
    // control's point is mapped into window coordinates unless the control is the window itself.
    QWidget* window = control->window();
    const QImage painted = window->grab().toImage();
    const QPoint point = control == window ? BackgroundPoint(control)
                                           : control->mapTo(window, BackgroundPoint(control));
    return painted.pixelColor(point);
}

// A skin that leaves the window, the frames and the options to their background colours.
const QByteArray kButtonsOnlySkin = "QPushButton { color: #101010; }";

// What the controls that the skin leaves alone paint their backgrounds with: text fields and
// lists the base colour, buttons the button colour; none fills in the window colour that
// each inherits from the window.
QString OwnColours(const QWidget* control) {
    // Joins the base colour name, the button colour name and the fill flag into one string, so a
    // change to any of the three shows up as a differing entry.
    return u"%1 %2 %3"_s
        .arg(control->palette().color(QPalette::Base).name(),
             control->palette().color(QPalette::Button).name())
        .arg(control->autoFillBackground());
}

// The window's own button face, whatever the desktop's palette.
QColor ButtonFace() {
    return LightPalette().color(QPalette::Button);
}

// The path is found relative to the test's sources; a file that cannot be opened yields an empty
// array, which initTestCase rejects.
QByteArray ExampleSkin() {
    QFile file(QFINDTESTDATA("../../resources/skins/example.cjs"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SkinTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void initTestCase();
    void withoutSkinFileNothingChanges_data();
    void withoutSkinFileNothingChanges();
    void skinFileColoursAndEngineCalls_data();
    void skinFileColoursAndEngineCalls();
    void otherOptionFlagsAreKept();
    void coloursChangeBeforeTheEngineLoads();
    void controlOrderOfTheWindow();
    void exampleSkinShows();
    void engineMainSwitch();
    void engineFlagsReachTheWindow();
    void engineFailures_data();
    void engineFailures();

private:
    QString skinFile() const { return SkinFilePath(programFolder()); }
    QString programFolder() const { return root_->filePath(u"program"_s); }
    QList<QWidget*> untouchedControls() const;
    // The colours of the controls the skin must leave alone, to compare before and after.
    QStringList untouchedColours() const;

    // Held by pointer so that init can give every test a new, empty folder.
    std::unique_ptr<QTemporaryDir> root_;
    ScriptedDialogs dialogs_;
    // Built on dialogs_, which is declared earlier and so outlives it.
    std::unique_ptr<Form1> window_;
};

// Every skinned check compares against ButtonFace while unskinned ones expect white, so the two
// must differ or the checks could not tell the cases apart.
void SkinTest::initTestCase() {
    QVERIFY(!ExampleSkin().isEmpty());
    // The test needs the button face to differ from the window's own white.
    QVERIFY(ButtonFace() != QColor(Qt::white));
}

// The window is not shown here; grab still paints it, and only exampleSkinShows shows it.
void SkinTest::init() {
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(programFolder()));
    window_ = std::make_unique<Form1>(dialogs_);
}

QStringList SkinTest::untouchedColours() const {
    QStringList colours;
    for (QWidget* control : untouchedControls())
        colours << OwnColours(control);
    return colours;
}

// Frame1, Frame2, the options and the window are left out because the skin does change their
// backgrounds.
QList<QWidget*> SkinTest::untouchedControls() const {
    return {window_->ListView1,   window_->ProgressBar1, window_->PushButton1,
            window_->PushButton2, window_->PushButton3,  window_->PushButton4,
            window_->PushButton7, window_->PushButton8,  window_->Text1};
}

// No folder x; x without the skin file; a folder, a named pipe or a link to nothing where the file
// belongs.
void SkinTest::withoutSkinFileNothingChanges_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("no folder x") << "";
    QTest::newRow("folder x without the file") << "folder x";
    QTest::newRow("folder named o.cjs") << "folder o.cjs";
    QTest::newRow("pipe named o.cjs") << "pipe";
    QTest::newRow("link to nothing") << "dangling link";
}

void SkinTest::withoutSkinFileNothingChanges() {
    QFETCH(QString, what);
    const QString x = programFolder() + u"/x"_s;
    // Every non-empty row creates x first, since the skin path's own folder must exist before
    // anything can be made at it.
    if (!what.isEmpty())
        QVERIFY(QDir().mkpath(x));
    if (what == u"folder o.cjs"_s)
        QVERIFY(QDir().mkpath(skinFile()));
    if (what == u"pipe"_s)
        QCOMPARE(::mkfifo(QFile::encodeName(skinFile()).constData(), 0644), 0);
    if (what == u"dangling link"_s)
        QVERIFY(QFile::link(x + u"/gone.cjs"_s, skinFile()));

    const QStringList before = untouchedColours();
    ApplySkin(*window_, programFolder(), window_->SkinFramework1);

    // The window, the frames and the options all stay white, the engine is never called and no
    // style sheet is set.
    for (const QWidget* widget : std::initializer_list<const QWidget*>{
             window_.get(), window_->Frame1, window_->Frame2, window_->Option1, window_->Option2})
        QCOMPARE(Background(widget), QColor(Qt::white));
    QCOMPARE(untouchedColours(), before);
    QVERIFY(window_->SkinFramework1.journal().isEmpty());
    QVERIFY(window_->styleSheet().isEmpty());
}

void SkinTest::skinFileColoursAndEngineCalls_data() {
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("plain file") << false;
    QTest::newRow("link to a plain file") << true;
}

void SkinTest::skinFileColoursAndEngineCalls() {
    QFETCH(bool, throughLink);
    // The sheet styles only buttons, so the window, frames and options turning to the button face
    // below comes from ApplySkin's own colouring, not from the sheet.
    const QByteArray sheet = kButtonsOnlySkin;
    if (throughLink) {
        QVERIFY(Fixtures::WriteFile(root_->filePath(u"skins/blue.qss"_s), sheet));
        QVERIFY(QDir().mkpath(programFolder() + u"/x"_s));
        QVERIFY(QFile::link(root_->filePath(u"skins/blue.qss"_s), skinFile()));
    } else {
        QVERIFY(Fixtures::WriteFile(skinFile(), sheet));
    }
    const QStringList before = untouchedColours();

    ApplySkin(*window_, programFolder(), window_->SkinFramework1);

    for (const QWidget* widget : std::initializer_list<const QWidget*>{
             window_.get(), window_->Frame1, window_->Frame2, window_->Option1, window_->Option2})
        QCOMPARE(Background(widget), ButtonFace());
    QCOMPARE(untouchedColours(), before);

    // The engine loads the file with an empty variant, has options read (0) and set to 1, is
    // enabled with styled controls, and is then applied to the window, whose style sheet ends up
    // equal to the file text.
    QCOMPARE(window_->SkinFramework1.journal(),
             (QStringList{u"loadSkin("_s + skinFile() + u", )"_s, u"options -> 0"_s,
                          u"setOptions(1)"_s, u"setEnabled(true)"_s, u"setStyledControls(true)"_s,
                          u"applyWindow(Form1)"_s}));
    QCOMPARE(window_->styleSheet(), QString::fromUtf8(sheet));
}

// Options preset to 6 become 7, so the flag 1 is added to those already set (6 | 1 = 7); mid(1, 4)
// skips the journal's first entry, the test's own setOptions(6).
void SkinTest::otherOptionFlagsAreKept() {
    QVERIFY(Fixtures::WriteFile(skinFile(), ExampleSkin()));
    window_->SkinFramework1.setOptions(6);
    ApplySkin(*window_, programFolder(), window_->SkinFramework1);
    const QStringList journal = window_->SkinFramework1.journal();
    QCOMPARE(journal.mid(1, 4),
             (QStringList{u"loadSkin("_s + skinFile() + u", )"_s, u"options -> 6"_s,
                          u"setOptions(7)"_s, u"setEnabled(true)"_s}));
}

// The colouring happens before the engine is called, so it stays even though loadSkin throws, and
// the journal holds that one call and nothing after it.
void SkinTest::coloursChangeBeforeTheEngineLoads() {
    // The engine refuses this file, so it fails at its first call.
    QVERIFY(Fixtures::WriteFile(skinFile(), QByteArray("QWidget { color: red } \xff\xfe")));
    QVERIFY_THROWS_EXCEPTION(Failure,
                             ApplySkin(*window_, programFolder(), window_->SkinFramework1));
    for (const QWidget* widget : std::initializer_list<const QWidget*>{
             window_.get(), window_->Frame1, window_->Frame2, window_->Option1, window_->Option2})
        QCOMPARE(Background(widget), ButtonFace());
    QCOMPARE(window_->SkinFramework1.journal(),
             QStringList{u"loadSkin("_s + skinFile() + u", )"_s});
    QVERIFY(window_->styleSheet().isEmpty());
}

// The expected order puts PushButton3 before PushButton2.
void SkinTest::controlOrderOfTheWindow() {
    QStringList names;
    for (const QWidget* control : WindowControls(*window_))
        names << control->objectName();
    // No parts of composite controls (the list's scroll bars and header, say).
    QCOMPARE(names,
             (QStringList{u"ListView1"_s, u"ProgressBar1"_s, u"PushButton1"_s, u"PushButton3"_s,
                          u"PushButton2"_s, u"PushButton7"_s, u"PushButton8"_s, u"Frame1"_s,
                          u"Frame2"_s, u"Text1"_s, u"PushButton4"_s, u"Option1"_s, u"Option2"_s}));
}

// Any Qt warning mentioning a style sheet, in any case and with or without the space, fails the
// test, so a sheet Qt cannot parse is caught here.
void SkinTest::exampleSkinShows() {
    QTest::failOnWarning(
        QRegularExpression(u"style ?sheet"_s, QRegularExpression::CaseInsensitiveOption));
    QVERIFY(Fixtures::WriteFile(skinFile(), ExampleSkin()));
    ApplySkin(*window_, programFolder(), window_->SkinFramework1);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    // Sampled 6 pixels in from the left, halfway down the button.
    const QImage button = window_->PushButton1->grab().toImage();
    QCOMPARE(button.pixelColor(6, button.height() / 2), QColor(0x3c, 0x6e, 0x9f));
    const QImage window = window_->grab().toImage();
    QCOMPARE(window.pixelColor(2, 2), QColor(0xdf, 0xe6, 0xee));
    // The frames' inner surfaces and the options take the skin's own colour.
    QCOMPARE(
        window.pixelColor(window_->Frame1->mapTo(
            window_.get(), QPoint(window_->Frame1->width() - 8, window_->Frame1->height() - 8))),
        QColor(0xee, 0xf2, 0xf6));
    for (const QWidget* control :
         std::initializer_list<const QWidget*>{window_->Frame2, window_->Option1, window_->Option2})
        QCOMPARE(Background(control), QColor(0xee, 0xf2, 0xf6));
}

// Loading alone does not style the window: applyWindow sets the sheet only after setEnabled(true).
void SkinTest::engineMainSwitch() {
    QVERIFY(Fixtures::WriteFile(skinFile(), ExampleSkin()));
    SkinEngine engine;
    engine.loadSkin(skinFile(), QString());
    engine.applyWindow(*window_);
    QVERIFY(window_->styleSheet().isEmpty());
    engine.setEnabled(true);
    engine.applyWindow(*window_);
    QCOMPARE(window_->styleSheet(), QString::fromUtf8(ExampleSkin()));
}

// Enabling alone sets WA_StyledBackground on neither the window nor Frame2; both have it once the
// StyledWindowBackground option and styled controls are turned on.
void SkinTest::engineFlagsReachTheWindow() {
    QVERIFY(Fixtures::WriteFile(skinFile(), ExampleSkin()));
    SkinEngine engine;
    engine.loadSkin(skinFile(), QString());
    engine.setEnabled(true);
    engine.applyWindow(*window_);
    QVERIFY(!window_->testAttribute(Qt::WA_StyledBackground));
    QVERIFY(!window_->Frame2->testAttribute(Qt::WA_StyledBackground));
    engine.setOptions(SkinEngine::StyledWindowBackground);
    engine.setStyledControls(true);
    engine.applyWindow(*window_);
    QVERIFY(window_->testAttribute(Qt::WA_StyledBackground));
    QVERIFY(window_->Frame2->testAttribute(Qt::WA_StyledBackground));
}

// A missing path and a folder give PathFileAccessError; the file in latin1.cjs, which the row
// calls not UTF-8, gives InvalidCall, as does a non-empty variant.
void SkinTest::engineFailures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<FailureNumber>("number");
    QTest::newRow("missing file") << "missing.cjs"
                                  << "" << FailureNumber::PathFileAccessError;
    QTest::newRow("folder") << "x"
                            << "" << FailureNumber::PathFileAccessError;
    QTest::newRow("not UTF-8") << "latin1.cjs"
                               << "" << FailureNumber::InvalidCall;
    // The file itself exists and is valid, since it is written before every row, so the failure
    // comes from the variant alone.
    QTest::newRow("a variant") << "x/o.cjs"
                               << "Dark.ini" << FailureNumber::InvalidCall;
}

// After a failed load, enabling the engine and applying it must still throw and leave the window
// without a style sheet.
void SkinTest::engineFailures() {
    QFETCH(QString, file);
    QFETCH(QString, variant);
    QFETCH(FailureNumber, number);
    QVERIFY(Fixtures::WriteFile(skinFile(), ExampleSkin()));
    QVERIFY(
        Fixtures::WriteFile(programFolder() + u"/latin1.cjs"_s, "QLabel { color: #f\xe9\xe9 }"));
    SkinEngine engine;
    try {
        engine.loadSkin(programFolder() + u'/' + file, variant);
        QFAIL("the engine took a skin it cannot load");
    } catch (const Failure& failure) {
        QCOMPARE(failure.number(), number);
    }
    engine.setEnabled(true);
    QVERIFY_THROWS_EXCEPTION(Failure, engine.applyWindow(*window_));
    QVERIFY(window_->styleSheet().isEmpty());
}

QUILLMERE_TEST_MAIN(SkinTest)
#include "tst_skin.moc"
