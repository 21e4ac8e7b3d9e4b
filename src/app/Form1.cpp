#include "app/Form1.h"

#include "joblist/AddFiles.h"
#include "joblist/AddFolder.h"
#include "joblist/DropFiles.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
#include "platform/TextProgressBar.h"
#include "platform/Twips.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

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
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

Form1::Form1(Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs), pointer_(this) {
    setObjectName(QStringLiteral("Form1"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setBold(true);
    setFont(font);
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

void Form1::createControls() {
    jobs = new JobListModel(this);
    ListView1 = new JobListView(this);
    ListView1->setModel(jobs);

    ProgressBar1 = new TextProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setBarText(QStringLiteral("Progress Bar"));

    PushButton1 =
        MakeButton(QStringLiteral("PushButton1"), QStringLiteral("Add FLV File(s)"), this);
    PushButton3 = MakeButton(QStringLiteral("PushButton3"),
                             QStringLiteral("Add All FLV File(s) In Folder"), this);
    PushButton2 =
        MakeButton(QStringLiteral("PushButton2"), QStringLiteral("Start Converting"), this);
    PushButton7 = MakeButton(QStringLiteral("PushButton7"), QStringLiteral("Clear List"), this);
    PushButton8 = MakeButton(QStringLiteral("PushButton8"),
                             QStringLiteral("Load Sample/Example Files"), this);

    Frame1 = new QGroupBox(QStringLiteral("Save Option"), this);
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

void Form1::connectOutputFolderChoice() {}

void Form1::connectConversionRun() {}

void Form1::connectFillingTheList() {
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { PushButton1_Click(*jobs, dialogs_); });
    // The folder add's memory of the last chosen folder lives as long as the window.
    connect(PushButton3, &QPushButton::clicked, this, [this, lastFolder = QString()]() mutable {
        PushButton3_Click(*jobs, dialogs_, pointer_, lastFolder);
    });
    // Queued, so the file manager's drag ends at once and does not wait for a long walk.
    connect(
        ListView1, &JobListView::filesDropped, this,
        [this](const QStringList& paths) { ListView1_OLEDragDrop(*jobs, dialogs_, paths); },
        Qt::QueuedConnection);
}

void Form1::connectEditingTheList() {}

void Form1::connectPointerFeedback() {}

void Form1::connectSampleFiles() {}
