#include "platform/QtDialogs.h"

#include "platform/FileDialogResult.h"

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace {

// The file-open dialog: several files can be picked, and a typed name is taken even when no
// such file exists (the name is added as typed). Qt's mode for several files insists on
// existing ones, so this is the mode for any name with the list's multiple selection.
class OpenFilesDialog : public QFileDialog {
public:
    OpenFilesDialog(QWidget* owner, const QString& title, const QString& filter)
        : QFileDialog(owner, title, QString(), filter) {
        // The desktop's own dialog would not take a name that does not exist.
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::AnyFile);
        for (const char* view : {"listView", "treeView"})
            if (auto* files = findChild<QAbstractItemView*>(QLatin1String(view)))
                files->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Name filters match without regard to letter case unless asked otherwise.
        setFilter(this->filter() & ~QDir::CaseSensitive);
    }

    // The files that the user opened: every picked or typed name that is not a folder.
    QStringList pickedFiles() const { return picked_; }

protected:
    void accept() override {
        const QStringList names = selectedFiles();
        // A single folder opens that folder, as in any file dialog.
        if (names.isEmpty() || (names.size() == 1 && QFileInfo(names.first()).isDir())) {
            QFileDialog::accept();
            return;
        }
        // A folder picked beside files is no file to open; folders alone open nothing.
        QStringList files;
        for (const QString& name : names)
            if (!QFileInfo(name).isDir())
                files.append(name);
        if (files.isEmpty())
            return;
        picked_ = files;
        // Files are taken as they are, past the file dialog's own checks.
        QDialog::accept(); // NOLINT(bugprone-parent-virtual-call)
    }

private:
    QStringList picked_;
};

} // namespace

QString DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar(u'\r'), QChar(u'\n'));
    return shown;
}

namespace {

// A box whose text is shown as it is: a path such as /v/<b>x</b>.flv is no markup.
int ShowBox(QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
            QWidget* owner, const QString& details = {}) {
    QMessageBox box(icon, title, DisplayText(text), buttons, owner);
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (!details.isEmpty())
        box.setDetailedText(details);
    return box.exec();
}

} // namespace

void QtDialogs::message(const QString& text, const QString& details) {
    ShowBox(QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, QMessageBox::Ok, owner_,
            details);
}

void QtDialogs::errorReport(const QString& text) {
    ShowBox(QMessageBox::Warning, QStringLiteral("Application Error"), text, QMessageBox::Ok,
            QMessageBox::Ok, owner_);
}

bool QtDialogs::askYesNo(const QString& text) {
    return ShowBox(QMessageBox::NoIcon, applicationTitle(), text,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                   owner_) == QMessageBox::Yes;
}

QString QtDialogs::prompt(const QString& text, const QString& defaultAnswer) {
    QInputDialog dialog(owner_);
    dialog.setWindowTitle(applicationTitle());
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(DisplayText(text));
    dialog.setTextValue(defaultAnswer);
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

QString QtDialogs::openFiles(const QString& title, const QString& filter) {
    OpenFilesDialog dialog(owner_, title, filter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return PackFileDialogResult(dialog.pickedFiles());
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(owner_, title, startFolder, QFileDialog::ShowDirsOnly);
}

bool QtDialogs::openUrl(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}
