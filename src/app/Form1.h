#pragma once

#include "app/SkinEngine.h"
#include "convert/ConversionSession.h"
#include "core/LongActions.h"
#include "widgets/WindowPointer.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class DesktopNotices;
class Dialogs;
class JobListModel;
class JobListView;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RowDrag;
class TextProgressBar;

// The main window: every control of the program and the wiring of its events to their
// handlers. The handlers' bodies live in the subsystem folders and get what they touch
// passed in, so that they also run without the window.
class Form1 : public QWidget {
    Q_OBJECT
public:
    // transcoder: where conversion runs get the transcoder (the program passes the copy it
    // carries); without one, a run reports that it has none.
    explicit Form1(Dialogs& dialogs, TranscoderSource transcoder = {}, QWidget* parent = nullptr);
    ~Form1() override;

    // The folder of the cursor files, the skin and the example files: the program's own
    // folder, unless a test names another.
    const QString& programFolder() const { return programFolder_; }
    void setProgramFolder(const QString& folder);

    // Places the window in the middle of its screen (before it is first shown).
    void centerOnScreen();

    // True while a conversion run, a folder add, a drop or the loading of the example files
    // is under way (or the busy pointer shows): then closing the window ends the program at
    // once.
    bool longActionUnderWay() const { return longActions_.underWay(); }

    // Adds files and folders as a drop on the list does, as a long action of the window.
    void dropFiles(const QStringList& paths);

    Dialogs& dialogs() const { return dialogs_; }
    WindowPointer& pointer() { return pointer_; }
    // The drag state of the pointer drag inside the list.
    RowDrag& rowDrag() { return *rowDrag_; }

    JobListView* ListView1 = nullptr;
    JobListModel* jobs = nullptr;
    TextProgressBar* ProgressBar1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    // The skin engine; it has no visible part.
    SkinEngine SkinFramework1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void nameControlsForScreenReaders();
    void placeControls();

    // Each connects the events of one group of features to their handlers.
    void connectOutputFolderChoice();
    void connectConversionRun();
    void connectFillingTheList();
    void connectEditingTheList();
    void connectPointerFeedback();
    void connectSampleFiles();

    Dialogs& dialogs_;
    WindowPointer pointer_;
    QString programFolder_;
    LongActions longActions_{pointer_};
    std::unique_ptr<RowDrag> rowDrag_;
    ConversionSession conversion_;
    // What the desktop learns of the runs; a child of the window.
    DesktopNotices* desktopNotices_ = nullptr;
};
