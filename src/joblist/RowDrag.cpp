#include "joblist/RowDrag.h"

#include "core/SharedTexts.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"
#include "widgets/WindowPointer.h"

#include <QCursor>
#include <QPixmap>

namespace {

int PointerScreenHeight() {
    return QCursor::pos().y();
}

} // namespace

RowDrag::RowDrag(JobListView& list, WindowPointer& windowPointer, QString programFolder)
    : list_(list), windowPointer_(windowPointer), programFolder_(std::move(programFolder)),
      screenHeight_(PointerScreenHeight) {}

int RowDrag::movingPosition() const {
    return movingRow_.isValid() ? movingRow_.row() + 1 : 0;
}

void RowDrag::ListView1_MouseDown() {
    dragMode_ = true;
}

void RowDrag::ListView1_ItemClick() {
    // A missing or unreadable picture keeps the list's current pointer.
    const QPixmap picture(programFolder_ + QLatin1Char('/') + kDragPointerFile);
    if (!picture.isNull())
        list_.setCursor(QCursor(picture));
    // Rows move only by the drag steps, never by a drag-and-drop of the list's own.
    list_.setDragEnabled(false);
    const int selected = list_.selectedPosition();
    movingRow_ = selected > 0 ? QPersistentModelIndex(list_.model()->index(selected - 1, 0))
                              : QPersistentModelIndex();
}

void RowDrag::ListView1_MouseMove(const QPoint& viewportPoint) {
    // The list's part of the hover feedback, whether drag mode is on or off.
    if (!windowPointer_.isBusy())
        windowPointer_.set(WindowPointer::Default);
    if (dragMode_)
        dragStep(viewportPoint);
}

void RowDrag::ListView1_MouseUp() {
    dragMode_ = false;
    list_.setCursor(Qt::ArrowCursor);
}

void RowDrag::dragStep(const QPoint& viewportPoint) {
    JobListModel& jobs = *list_.jobs();
    const int hovered = list_.hitTest(viewportPoint);
    // A moving row that was removed, or a list that was emptied, has become invalid and
    // counts as none.
    const int moving = movingPosition();
    if (hovered == 0 || moving == 0)
        return;
    // Equal texts are never exchanged; this also covers the pointer over the moving row.
    const QString carried = jobs.JobPath(moving);
    if (jobs.JobPath(hovered) == carried)
        return;
    jobs.SetJobPath(moving, jobs.JobPath(hovered));
    jobs.SetJobPath(hovered, carried);
    list_.selectPosition(hovered);
    movingRow_ = QPersistentModelIndex(jobs.index(hovered - 1, 0));
    assistScrolling(hovered);
}

void RowDrag::assistScrolling(int hoveredPosition) {
    const int height = screenHeight_();
    if (height < kScrollUpBelow) {
        if (hoveredPosition - 1 > 0)
            list_.ensurePositionVisible(hoveredPosition - 1);
    } else if (height > kScrollDownAbove) {
        if (hoveredPosition + 1 <= list_.jobs()->JobCount())
            list_.ensurePositionVisible(hoveredPosition + 1);
    }
}
