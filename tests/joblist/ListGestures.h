#pragma once

#include "ListFixture.h"
#include "joblist/JobListModel.h"
#include "joblist/JobListView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

// Small helpers for driving the job list with real mouse events in widget tests (the rows
// as texts: Rows in ListFixture.h).
namespace ListGestures {

// The middle of the row at a 1-based position, in viewport coordinates.
inline QPoint RowPoint(const JobListView& list, int position) {
    return list.visualRect(list.model()->index(position - 1, 0)).center();
}

// A point of the viewport below the last row.
inline QPoint BelowLastRow(const JobListView& list) {
    const int rows = list.model()->rowCount();
    const QRect last = list.visualRect(list.model()->index(rows - 1, 0));
    const QPoint point(last.center().x(), last.bottom() + 2 * last.height());
    return point;
}

// A pointer move without any button held: delivered as the window system would while the
// pointer is over the list (QTest moves the platform cursor instead).
inline void HoverTo(JobListView& list, const QPoint& point) {
    QWidget* viewport = list.viewport();
    QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

} // namespace ListGestures
