#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>
#include <functional>
#include <utility>

class JobListView;
class WindowPointer;

// Reordering the job list by dragging with the pointer: a row click picks up the selected
// row, and each pointer move with drag mode on exchanges the carried Job with the row under
// the pointer. Owns the drag state of the main window.
class RowDrag {
public:
    // The vertical screen position of the pointer, in device-independent pixels.
    using ScreenHeightSource = std::function<int()>;

    // Near the top or the bottom of the screen the neighbouring row is scrolled into view.
    static constexpr int kScrollUpBelow = 305;
    static constexpr int kScrollDownAbove = 364;

    RowDrag(JobListView& list, WindowPointer& windowPointer, QString programFolder);

    // The folder that holds "drag.ico".
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }
    void setScreenHeightSource(ScreenHeightSource source) { screenHeight_ = std::move(source); }

    // Any button pressed on the list.
    void ListView1_MouseDown();
    // A row was clicked; it is the selected row.
    void ListView1_ItemClick();
    // The pointer moved over the list, at a point of its viewport.
    void ListView1_MouseMove(const QPoint& viewportPoint);
    // Any button released on the list.
    void ListView1_MouseUp();

    bool dragMode() const { return dragMode_; }
    // The 1-based position of the row that holds the carried Job, or 0 for none.
    int movingPosition() const;

private:
    void dragStep(const QPoint& viewportPoint);
    void assistScrolling(int hoveredPosition);

    JobListView& list_;
    WindowPointer& windowPointer_;
    QString programFolder_;
    ScreenHeightSource screenHeight_;
    bool dragMode_ = false;
    // Persistent, so that it follows its row when other rows are added or removed, and
    // becomes invalid when its own row goes or the list is emptied.
    QPersistentModelIndex movingRow_;
};
