#include "joblist/JobListView.h"

#include "joblist/DropFiles.h"
#include "joblist/JobListModel.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

JobListView::JobListView(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("ListView1"));
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(true);
    setMouseTracking(true);
    // The list shows a pointer of its own: the window's busy or hand pointer stops here.
    setCursor(Qt::ArrowCursor);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setToolTip(QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | "
                              "line to right and out of window to reveal full names."));
}

JobListModel* JobListView::jobs() const {
    return qobject_cast<JobListModel*>(model());
}

int JobListView::selectedPosition() const {
    if (!selectionModel())
        return 0;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.first().row() + 1;
}

void JobListView::selectPosition(int position) {
    const QModelIndex row = model()->index(position - 1, 0);
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
}

int JobListView::hitTest(const QPoint& viewportPoint) const {
    const QModelIndex row = indexAt(viewportPoint);
    return row.isValid() ? row.row() + 1 : 0;
}

void JobListView::ensurePositionVisible(int position) {
    scrollTo(model()->index(position - 1, 0), QAbstractItemView::EnsureVisible);
}

void JobListView::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event->key(), event->modifiers());
    QTreeView::keyPressEvent(event);
}

void JobListView::mousePressEvent(QMouseEvent* event) {
    emit mouseDown(event->button());
    QTreeView::mousePressEvent(event);
    if (indexAt(event->position().toPoint()).isValid())
        emit itemClick();
}

void JobListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    emit mouseUp(event->button());
}

void JobListView::mouseMoveEvent(QMouseEvent* event) {
    emit mouseMove(event->position().toPoint());
    // With any button held the list neither starts a drag of its own rows nor selects the
    // rows it passes: the row drag alone decides what moves and what is selected.
    if (event->buttons() == Qt::NoButton)
        QTreeView::mouseMoveEvent(event);
}

void JobListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    emit dblClick();
}

namespace {

// The list only reads the dropped paths, so it takes them as a copy whenever the source
// offers that: a source that honours a move would otherwise delete what was dropped.
Qt::DropAction ReadingAction(const QDropEvent* event) {
    if (event->possibleActions() & Qt::CopyAction)
        return Qt::CopyAction;
    if (event->possibleActions() & Qt::LinkAction)
        return Qt::LinkAction;
    return event->proposedAction();
}

void AcceptOnlyFiles(QDragMoveEvent* event) {
    if (DroppedFilePaths(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    } else {
        event->setDropAction(ReadingAction(event));
        event->accept();
    }
}

} // namespace

void JobListView::dragEnterEvent(QDragEnterEvent* event) {
    AcceptOnlyFiles(event);
}

void JobListView::dragMoveEvent(QDragMoveEvent* event) {
    AcceptOnlyFiles(event);
}

void JobListView::dropEvent(QDropEvent* event) {
    const QStringList paths = DroppedFilePaths(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(ReadingAction(event));
    event->accept();
    emit filesDropped(paths);
}
