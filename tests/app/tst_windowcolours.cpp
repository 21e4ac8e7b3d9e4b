#include "ScriptedDialogs.h"
#include "TestMain.h"
#include "app/Form1.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
#include "widgets/TextProgressBar.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The colours a dark desktop theme gives every application: light text on dark surfaces.
QPalette DarkPalette() {
    const QColor surface(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor text(0xee, 0xee, 0xee);
    const QColor disabled(0x80, 0x80, 0x80);
    QPalette palette(text, surface, surface.lighter(150), surface.darker(150), surface.darker(120),
                     text, Qt::white, base, surface);
    palette.setColor(QPalette::ButtonText, text);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabled);
    return palette;
}

// Relative luminance of an sRGB colour, 0 for black to 1 for white.
double Luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The contrast ratio of two colours, 1 (none) to 21 (black on white).
double Contrast(const QColor& one, const QColor& other) {
    const double a = Luminance(one) + 0.05;
    const double b = Luminance(other) + 0.05;
    return a > b ? a / b : b / a;
}

// A caption as the painted window shows it: the pixels that change when it is shown, the
// strongest of them, and what lies behind it.
struct PaintedCaption {
    int pixels = 0;
    QColor text;
    QColor background;
};

PaintedCaption ReadCaption(QWidget& window, const QWidget& control,
                           const std::function<void(bool)>& showCaption) {
    showCaption(false);
    const QImage without = window.grab().toImage();
    showCaption(true);
    const QImage with = window.grab().toImage();
    const QRect area(control.mapTo(&window, QPoint(0, 0)), control.size());
    PaintedCaption caption;
    double strongest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor shown = with.pixelColor(x, y);
            const QColor behind = without.pixelColor(x, y);
            if (shown == behind)
                continue;
            ++caption.pixels;
            const double contrast = Contrast(shown, behind);
            if (contrast > strongest) {
                strongest = contrast;
                caption.text = shown;
                caption.background = behind;
            }
        }
    }
    return caption;
}

// The pixels in the area of the image that are not white, with the first of them.
QString NotWhite(const QImage& image, const QRect& area) {
    int count = 0;
    QString first;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour == QColor(Qt::white))
                continue;
            if (count++ == 0)
                first = u" (first %1 at %2,%3)"_s.arg(colour.name()).arg(x).arg(y);
        }
    }
    return count == 0 ? QString() : QString::number(count) + u" not white"_s + first;
}

} // namespace

// The window's captions under a dark desktop palette: its white surfaces keep dark text, and
// every other control stays readable.
class WindowColoursTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void captionsAreDarkOnLight_data();
    void captionsAreDarkOnLight();
    void saveOptionFrameIsWhite_data();
    void saveOptionFrameIsWhite();

private:
    ScriptedDialogs* dialogs_ = nullptr;
    Form1* window_ = nullptr;
};

void WindowColoursTest::initTestCase() {
    // As a dark theme sets it, before any window is built.
    QApplication::setPalette(DarkPalette());
}

void WindowColoursTest::init() {
    dialogs_ = new ScriptedDialogs;
    window_ = new Form1(*dialogs_);
    window_->jobs->setColumnHeader(u"FLV File(s)"_s);
    window_->Text1->setText(u"/home/user/Music/"_s);
    window_->ProgressBar1->setBarText(u"Progress Bar"_s);
}

void WindowColoursTest::cleanup() {
    delete window_;
    delete dialogs_;
}

void WindowColoursTest::captionsAreDarkOnLight_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("onWhite");
    QTest::addColumn<bool>("disabled");
    QTest::newRow("Frame1") << u"Frame1"_s << true << false;
    QTest::newRow("Option1") << u"Option1"_s << true << false;
    QTest::newRow("Option2") << u"Option2"_s << true << false;
    for (const char* button :
         {"PushButton1", "PushButton2", "PushButton3", "PushButton4", "PushButton7", "PushButton8"})
        QTest::newRow(button) << QString::fromLatin1(button) << false << false;
    QTest::newRow("Text1") << u"Text1"_s << true << false;
    QTest::newRow("ListView1's header") << u"header"_s << false << false;
    QTest::newRow("ListView1's row") << u"row"_s << true << false;
    QTest::newRow("ProgressBar1") << u"ProgressBar1"_s << false << false;
    // "Save results in folder of original file" disables the folder's controls.
    QTest::newRow("Text1 disabled") << u"Text1"_s << false << true;
    QTest::newRow("PushButton4 disabled") << u"PushButton4"_s << false << true;
}

void WindowColoursTest::captionsAreDarkOnLight() {
    QFETCH(QString, caption);
    QFETCH(bool, onWhite);
    QFETCH(bool, disabled);
    QVERIFY(Luminance(QApplication::palette().color(QPalette::WindowText)) > 0.7);
    if (disabled) {
        window_->Option2->setChecked(true);
        QVERIFY(!window_->Frame2->isEnabled());
    }

    QWidget* control = window_->findChild<QWidget*>(caption);
    std::function<void(bool)> show;
    if (caption == u"Frame1"_s) {
        // A title of one space keeps the frame's border where the real title puts it.
        show = [this](bool shown) { window_->Frame1->setTitle(shown ? u"Save Option"_s : u" "_s); };
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        const QString text = button->text();
        show = [button, text](bool shown) { button->setText(shown ? text : QString()); };
    } else if (caption == u"Text1"_s) {
        const QString text = window_->Text1->text();
        show = [this, text](bool shown) { window_->Text1->setText(shown ? text : QString()); };
    } else if (caption == u"header"_s) {
        control = window_->ListView1->header();
        show = [this](bool shown) {
            window_->jobs->setColumnHeader(shown ? u"FLV File(s)"_s : QString());
        };
    } else if (caption == u"row"_s) {
        control = window_->ListView1->viewport();
        show = [this](bool shown) {
            if (shown)
                window_->jobs->AddJob(u"/home/user/Videos/clip.flv"_s);
            else
                window_->jobs->ClearJobs();
        };
    } else {
        show = [this](bool shown) {
            window_->ProgressBar1->setBarText(shown ? u"Progress Bar"_s : QString());
        };
    }
    QVERIFY(control);

    const PaintedCaption painted = ReadCaption(*window_, *control, show);
    const QString seen = u"%1 pixels, %2 on %3"_s.arg(painted.pixels)
                             .arg(painted.text.name(), painted.background.name());
    QVERIFY2(painted.pixels > 20, qPrintable(seen));
    QVERIFY2(Luminance(painted.text) < 0.2, qPrintable(seen));
    QVERIFY2(Luminance(painted.background) > 0.75, qPrintable(seen));
    QVERIFY2(Contrast(painted.text, painted.background) >= 4.5, qPrintable(seen));
    if (onWhite)
        QCOMPARE(painted.background, QColor(Qt::white));
}

// "Save Option" is a white panel inside its line, as the frame within it and the options on
// it are: no tint of the style's own, which would leave pale boxes around the options'
// captions. Whatever the desktop's colours.
void WindowColoursTest::saveOptionFrameIsWhite_data() {
    QTest::addColumn<bool>("darkDesktop");
    QTest::newRow("light desktop") << false;
    QTest::newRow("dark desktop") << true;
}

void WindowColoursTest::saveOptionFrameIsWhite() {
    QFETCH(bool, darkDesktop);
    QApplication::setPalette(darkDesktop ? DarkPalette()
                                         : QApplication::style()->standardPalette());
    const auto restore = qScopeGuard([] { QApplication::setPalette(DarkPalette()); });
    ScriptedDialogs dialogs;
    Form1 window(dialogs);
    const QRect frame(window.Frame1->mapTo(&window, QPoint(0, 0)), window.Frame1->size());
    // Inside the frame's line, below its caption.
    const QRect panel = frame.adjusted(3, window.Frame1->fontMetrics().height() + 3, -3, -3);

    // Around each option: the panel just outside it, against its own white.
    const QImage shown = window.grab().toImage();
    for (const QWidget* option : {window.Option1, window.Option2}) {
        const QRect around =
            QRect(option->mapTo(&window, QPoint(0, 0)), option->size()).adjusted(-2, -2, 2, 2);
        // Frame2 lies over the first option's lower edge.
        const QRect frame2(window.Frame2->mapTo(&window, QPoint(0, 0)), window.Frame2->size());
        const QRegion ring =
            QRegion(around) - QRegion(around.adjusted(2, 2, -2, -2)) - QRegion(frame2);
        for (const QRect& strip : ring)
            QVERIFY2(NotWhite(shown, strip).isEmpty(),
                     qPrintable(option->objectName() + u": "_s + NotWhite(shown, strip)));
    }

    // The whole panel, with what lies on it taken away.
    for (QWidget* onIt :
         std::initializer_list<QWidget*>{window.Frame2, window.Option1, window.Option2})
        onIt->hide();
    const QImage bare = window.grab().toImage();
    QVERIFY2(NotWhite(bare, panel).isEmpty(), qPrintable(NotWhite(bare, panel)));
    // The frame still shows its line and its caption.
    QVERIFY(
        !NotWhite(bare, QRect(frame.topLeft(), QSize(frame.width(), 1 + panel.top() - frame.top())))
             .isEmpty());
    QVERIFY(!NotWhite(bare, QRect(frame.left(), panel.bottom() + 1, frame.width(),
                                  frame.bottom() - panel.bottom()))
                 .isEmpty());
}

QUILLMERE_TEST_MAIN(WindowColoursTest)
#include "tst_windowcolours.moc"
