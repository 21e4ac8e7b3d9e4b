#pragma once

#include <QTreeView>

class JobListModel;

// The report view that shows the job list (object name "ListView1"): one column, no
// root decoration, uniform row heights, one selected row. It turns the widget's events
// into the list's own events, which the main window connects to its handlers.
class JobListView : public QTreeView {
    Q_OBJECT
public:
    explicit JobListView(QWidget* parent = nullptr);

    JobListModel* jobs() const;

    // The 1-based position of the selected row, or 0 when none is selected.
    int selectedPosition() const;
    void selectPosition(int position);
    // The 1-based position of the row at a point of the viewport, or 0 for none.
    int hitTest(const QPoint& viewportPoint) const;
    void ensurePositionVisible(int position);

signals:
    void keyDown(int key, Qt::KeyboardModifiers modifiers);
    void dblClick();
    void mouseDown(Qt::MouseButton button);
    void mouseUp(Qt::MouseButton button);
    void mouseMove(const QPoint& viewportPoint);
    void itemClick();
    // Local files and folders were dropped on the list, in the drag data's order.
    void filesDropped(const QStringList& paths);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Only data that offers local files or folders can be dropped; anything else shows the
    // no-drop pointer. The drop position does not matter.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
