#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;

// Drives the real file-open dialog as a user would, once it is up as the active modal widget.
namespace FileDialogDriver {

// What the dialog showed while it was up.
struct SeenDialog {
    QString title;
    QStringList nameFilters;
    QStringList listedNames;
};

// Once the next modal file dialog is up: shows the folder in it, waits until its list is
// filled, notes what it shows in *seen, and acts.
void ActWhenShown(const QString& folder, SeenDialog* seen, std::function<void(QFileDialog*)> act);

// Types the text into the dialog's name field.
void Type(QFileDialog* dialog, const QString& text);

// Picks the named entries of the dialog's list, as Ctrl+click does.
void Pick(QFileDialog* dialog, const QStringList& names);

// Presses the dialog's Open button. False, with the dialog cancelled, when the button cannot
// be pressed or the dialog stays up.
bool PressOpen(QFileDialog* dialog);

} // namespace FileDialogDriver
