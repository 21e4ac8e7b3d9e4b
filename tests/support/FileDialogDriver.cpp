/*
 * Drives a Qt file dialog from inside a test by finding its child widgets by object name: the file
 * list, the name field and the button box. ActWhenShown queues its work for the next turn of the
 * event loop, so it runs once the caller has opened the dialog modally; it records what the dialog
 * shows in the caller's SeenDialog and then calls act. Inside act, Type and Pick prepare the
 * answer and PressOpen ends the dialog either way, accepted or rejected, so the modal call
 * returns.
 */
#include "FileDialogDriver.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace FileDialogDriver {

namespace {

QListView* FileList(QFileDialog* dialog) {
    return dialog->findChild<QListView*>(QStringLiteral("listView"));
}

// Reads only the rows under the view's root index, the folder shown, and sorts them so the caller
// can compare them without depending on the model's order; a null list gives an empty list.
QStringList ListedNames(QListView* list) {
    QStringList names;
    if (!list)
        return names;
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
        names.append(list->model()->index(row, 0, list->rootIndex()).data().toString());
    names.sort();
    return names;
}

} // namespace

void ActWhenShown(const QString& folder, SeenDialog* seen, std::function<void(QFileDialog*)> act) {
    // A zero-delay timer fires once the modal dialog's own event loop is running, which is when it
    // is the active modal widget.
    QTimer::singleShot(0, [folder, seen, act = std::move(act)] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen->title = dialog->windowTitle();
        seen->nameFilters = dialog->nameFilters();
        dialog->setDirectory(folder);
        QListView* list = FileList(dialog);
        // The folder's contents arrive asynchronously, so this keeps processing events until the
        // list has a row or QTest's time limit passes; on timeout listedNames stays as it was and
        // act still runs.
        if (QTest::qWaitFor([&] { return !ListedNames(list).isEmpty(); }))
            seen->listedNames = ListedNames(list);
        act(dialog);
    });
}

void Type(QFileDialog* dialog, const QString& text) {
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(text);
}

void Pick(QFileDialog* dialog, const QStringList& names) {
    QListView* list = FileList(dialog);
    if (!list)
        return;
    for (const QString& name : names)
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
            const QModelIndex item = list->model()->index(row, 0, list->rootIndex());
            // Only exact text matches are selected, and Select adds to the selection, so each
            // named entry present ends up selected together with the others.
            if (item.data().toString() == name)
                list->selectionModel()->select(item, QItemSelectionModel::Select |
                                                         QItemSelectionModel::Rows);
        }
}

bool PressOpen(QFileDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* open = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (!open || !open->isEnabled()) {
        dialog->reject();
        return false;
    }
    open->click();
    // A dialog that did not take the answer stays up; the test must not wait for it forever.
    if (dialog->isVisible()) {
        dialog->reject();
        return false;
    }
    return true;
}

} // namespace FileDialogDriver
