#include "app/Form1.h"

#include "app/DesktopNotices.h"
#include "app/HoverFeedback.h"
#include "app/LightPalette.h"
#include "app/OutputFolderChoice.h"
#include "app/Skin.h"
#include "convert/ConversionRun.h"
#include "core/SharedTexts.h"
#include "joblist/AddFiles.h"
#include "joblist/AddFolder.h"
#include "joblist/DropFiles.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
#include "joblist/RemoveJobs.h"
#include "joblist/RowDrag.h"
#include "platform/ProgramFolder.h"
#include "samples/SampleFiles.h"
#include "widgets/TextProgressBar.h"
#include "widgets/Twips.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <cstdlib>

namespace {

// The window's client area in twips.
constexpr int kClientWidth = 8040;
constexpr int kClientHeight = 6795;

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    button->setFont(font);
    button->setMouseTracking(true);
    return button;
}

void SetWhiteBackground(QWidget* widget) {
    SetBackgroundColour(*widget, Qt::white);
}

// A frame with a caption whose inside is its own background colour: a plain line with the
// caption on its top edge, as the window is designed. The style's group frame would lay a
// tint of its own over that colour, and the white options on it would show as pale boxes.
class PlainGroupFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        // A skin's style sheet draws the whole frame in its own colours.
        if (style()->inherits("QStyleSheetStyle")) {
            QGroupBox::paintEvent(event);
            return;
        }
        const QFontMetrics metrics = fontMetrics();
        const QRect caption(kCaptionIndent, 0, metrics.horizontalAdvance(title()),
                            metrics.height());
        const QRect line = rect().adjusted(0, caption.center().y(), -1, -1);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(line.topLeft(), QPoint(caption.left() - kCaptionGap, line.top()));
        painter.drawLine(QPoint(caption.right() + kCaptionGap, line.top()), line.topRight());
        painter.drawLine(line.topRight(), line.bottomRight());
        painter.drawLine(line.bottomRight(), line.bottomLeft());
        painter.drawLine(line.bottomLeft(), line.topLeft());
        style()->drawItemText(&painter, caption, Qt::AlignLeft | Qt::AlignVCenter, palette(),
                              isEnabled(), title(), QPalette::WindowText);
    }

private:
    // In pixels: where the caption starts, and the space between it and the line.
    static constexpr int kCaptionIndent = 8;
    static constexpr int kCaptionGap = 2;
};

} // namespace

Form1::Form1(Dialogs& dialogs, TranscoderSource transcoder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs), pointer_(this), programFolder_(ProgramFolder()),
      conversion_(std::move(transcoder)) {
    setObjectName(QStringLiteral("Form1"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setBold(true);
    setFont(font);
    // Before the controls are made, so that each starts with the window's own colours.
    ApplyLightPalette(*this);
    SetWhiteBackground(this);
    setMouseTracking(true);
    createControls();
    placeControls();
    connectOutputFolderChoice();
    connectConversionRun();
    connectFillingTheList();
    connectEditingTheList();
    connectPointerFeedback();
    connectSampleFiles();
}

Form1::~Form1() = default;

void Form1::centerOnScreen() {
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void Form1::setProgramFolder(const QString& folder) {
    programFolder_ = folder;
    rowDrag_->setProgramFolder(folder);
}

void Form1::dropFiles(const QStringList& paths) {
    const LongActions::Mark underWay(longActions_);
    ListView1_OLEDragDrop(*jobs, dialogs_, paths);
}

void Form1::closeEvent(QCloseEvent* event) {
    // A long action (a conversion run, a folder add, a drop, the loading of the example
    // files) is suspended in the middle of its work, below this event: end the program here
    // instead of unwinding through it. Every setting is already stored; a conversion run
    // leaves nothing half-made behind.
    if (longActionUnderWay()) {
        conversion_.abandonRun();
        desktopNotices_->abandonRun();
        std::_Exit(0);
    }
    QWidget::closeEvent(event);
}

void Form1::createControls() {
    jobs = new JobListModel(this);
    ListView1 = new JobListView(this);
    ListView1->setModel(jobs);

    ProgressBar1 = new TextProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setBarText(kProgressBarIdleText);

    PushButton1 =
        MakeButton(QStringLiteral("PushButton1"), QStringLiteral("Add FLV File(s)"), this);
    PushButton3 = MakeButton(QStringLiteral("PushButton3"),
                             QStringLiteral("Add All FLV File(s) In Folder"), this);
    PushButton2 =
        MakeButton(QStringLiteral("PushButton2"), QStringLiteral("Start Converting"), this);
    PushButton7 = MakeButton(QStringLiteral("PushButton7"), QStringLiteral("Clear List"), this);
    PushButton8 = MakeButton(QStringLiteral("PushButton8"),
                             QStringLiteral("Load Sample/Example Files"), this);

    Frame1 = new PlainGroupFrame(QStringLiteral("Save Option"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    SetWhiteBackground(Frame1);
    Frame1->setMouseTracking(true);

    Frame2 = new QFrame(Frame1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setFrameShape(QFrame::StyledPanel);
    SetWhiteBackground(Frame2);
    Frame2->setMouseTracking(true);

    Text1 = new QLineEdit(Frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMouseTracking(true);

    PushButton4 = MakeButton(QStringLiteral("PushButton4"), QStringLiteral("..."), Frame2);

    Option1 = new QRadioButton(QStringLiteral("Save results to this folder:"), Frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Save results in folder of original file"), Frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    for (QRadioButton* option : {Option1, Option2}) {
        SetWhiteBackground(option);
        option->setMouseTracking(true);
    }
    Option1->setChecked(true);

    pointer_.addControlWithOwnPointer(Text1);
    nameControlsForScreenReaders();

    QWidget::setTabOrder(ListView1, ProgressBar1);
    QWidget::setTabOrder(ProgressBar1, PushButton1);
    QWidget::setTabOrder(PushButton1, PushButton3);
    QWidget::setTabOrder(PushButton3, PushButton2);
    QWidget::setTabOrder(PushButton2, PushButton7);
    QWidget::setTabOrder(PushButton7, PushButton8);
    QWidget::setTabOrder(PushButton8, Text1);
    QWidget::setTabOrder(Text1, PushButton4);
    QWidget::setTabOrder(PushButton4, Option1);
    QWidget::setTabOrder(Option1, Option2);
}

void Form1::nameControlsForScreenReaders() {
    // The buttons, the options and the frame are named by their captions. The folder's text
    // box is labelled by the option that uses it, and the browse button by what it does.
    Text1->setAccessibleName(Option1->text());
    PushButton4->setAccessibleName(QStringLiteral("Choose output folder"));
    // The list is named by its header, which start-up adds.
    connect(jobs, &QAbstractItemModel::headerDataChanged, ListView1, [this] {
        ListView1->setAccessibleName(jobs->headerData(0, Qt::Horizontal).toString());
    });
}

void Form1::placeControls() {
    ListView1->setGeometry(TwipsRect(120, 120, 7800, 2625, this));
    ProgressBar1->setGeometry(TwipsRect(120, 6280, 7800, 405, this));
    PushButton1->setGeometry(TwipsRect(120, 2850, 3840, 405, this));
    PushButton3->setGeometry(TwipsRect(4080, 2850, 3840, 405, this));
    PushButton2->setGeometry(TwipsRect(120, 5760, 7800, 405, this));
    PushButton7->setGeometry(TwipsRect(120, 3360, 3840, 405, this));
    PushButton8->setGeometry(TwipsRect(4080, 3360, 3840, 405, this));
    Frame1->setGeometry(TwipsRect(120, 3820, 7800, 1815, this));
    Frame2->setGeometry(TwipsRect(480, 510, 6840, 810, this));
    Text1->setGeometry(TwipsRect(240, 300, 5670, 345, this));
    PushButton4->setGeometry(TwipsRect(6000, 300, 600, 345, this));
    Option1->setGeometry(TwipsRect(240, 300, 3615, 255, this));
    Option2->setGeometry(TwipsRect(240, 1410, 3615, 255, this));
    setFixedSize(TwipsToPixels(kClientWidth, this), TwipsToPixels(kClientHeight, this));
}

void Form1::connectOutputFolderChoice() {
    // An option's click handling runs once per change, when it becomes the selected one.
    connect(Option1, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            Option1_Click(dialogs_, *Option1, *Option2, *Frame2);
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            Option2_Click(dialogs_, *Option1, *Option2, *Frame2);
    });
    connect(Text1, &QLineEdit::textChanged, this,
            [this](const QString& text) { Text1_Change(dialogs_, text); });
    connect(PushButton4, &QPushButton::clicked, this,
            [this] { PushButton4_Click(dialogs_, *Text1); });
}

void Form1::connectConversionRun() {
    desktopNotices_ = new DesktopNotices(*this, *ProgressBar1);
    conversion_.setObserver(desktopNotices_);
    connect(PushButton2, &QPushButton::clicked, this, [this] {
        PushButton2_Click(
            longActions_.conversionBusy(),
            {*jobs, *Option1, *Option2, *Text1, *ProgressBar1, pointer_, dialogs_, conversion_});
    });
}

void Form1::connectFillingTheList() {
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { PushButton1_Click(*jobs, dialogs_); });
    // The folder add's memory of the last chosen folder lives as long as the window.
    connect(PushButton3, &QPushButton::clicked, this, [this, lastFolder = QString()]() mutable {
        const LongActions::Mark underWay(longActions_);
        PushButton3_Click(*jobs, dialogs_, pointer_, lastFolder);
    });
    // Queued, so the file manager's drag ends at once and does not wait for a long walk.
    // The drop counts as a long action while it runs, so closing the window then ends the
    // program at once.
    connect(
        ListView1, &JobListView::filesDropped, this,
        [this](const QStringList& paths) { dropFiles(paths); }, Qt::QueuedConnection);
}

void Form1::connectEditingTheList() {
    connect(ListView1, &JobListView::keyDown, this, [this](int key) {
        ListView1_KeyDown(*jobs, ListView1->selectedPosition(), longActions_, key);
    });
    connect(ListView1, &JobListView::dblClick, this,
            [this] { RemoveSelectedJob(*jobs, ListView1->selectedPosition(), longActions_); });
    connect(PushButton7, &QPushButton::clicked, this,
            [this] { PushButton7_Click(*jobs, longActions_, dialogs_); });

    rowDrag_ = std::make_unique<RowDrag>(*ListView1, pointer_, programFolder_);
    connect(ListView1, &JobListView::mouseDown, this, [this] { rowDrag_->ListView1_MouseDown(); });
    connect(ListView1, &JobListView::itemClick, this, [this] { rowDrag_->ListView1_ItemClick(); });
    connect(ListView1, &JobListView::mouseMove, this,
            [this](const QPoint& point) { rowDrag_->ListView1_MouseMove(point); });
    connect(ListView1, &JobListView::mouseUp, this, [this] { rowDrag_->ListView1_MouseUp(); });
}

void Form1::connectPointerFeedback() {
    // The list is left out: it shows a pointer of its own.
    auto* hover = new HoverFeedback(pointer_, this);
    for (QWidget* button :
         {PushButton1, PushButton2, PushButton3, PushButton4, PushButton7, PushButton8})
        hover->addHandler(button, WindowPointer::Custom);
    for (QWidget* surface :
         std::initializer_list<QWidget*>{this, Frame1, Frame2, Option1, Option2, Text1})
        hover->addHandler(surface, WindowPointer::Default);
}

void Form1::connectSampleFiles() {
    connect(PushButton8, &QPushButton::clicked, this, [this] {
        const LongActions::Mark underWay(longActions_);
        PushButton8_Click(*jobs, dialogs_, programFolder_);
    });
}
