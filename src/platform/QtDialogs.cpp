#include "platform/QtDialogs.h"

#include "platform/FileDialogResult.h"

#include <QAbstractItemView>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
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

protected:
    void accept() override {
        const QStringList files = selectedFiles();
        // A single folder opens that folder, as in any file dialog.
        if (files.isEmpty() || (files.size() == 1 && QFileInfo(files.first()).isDir()))
            QFileDialog::accept();
        else
            QDialog::accept();
    }
};

} // namespace

QString DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar(u'\r'), QChar(u'\n'));
    return shown;
}

void QtDialogs::message(const QString& text, const QString& details) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    DisplayText(text), QMessageBox::Ok, owner_);
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

void QtDialogs::errorReport(const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Application Error"), DisplayText(text),
                    QMessageBox::Ok, owner_);
    box.exec();
}

bool QtDialogs::askYesNo(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    DisplayText(text), QMessageBox::Yes | QMessageBox::No, owner_);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

QString QtDialogs::prompt(const QString& text, const QString& defaultAnswer) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(owner_, QGuiApplication::applicationDisplayName(), DisplayText(text),
                              QLineEdit::Normal, defaultAnswer, &ok);
    return ok ? answer : QString();
}

QString QtDialogs::openFiles(const QString& title, const QString& filter) {
    OpenFilesDialog dialog(owner_, title, filter);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return PackFileDialogResult(dialog.selectedFiles());
}

QString QtDialogs::chooseFolder(const QString& title, const QString& startFolder) {
    return QFileDialog::getExistingDirectory(owner_, title, startFolder, QFileDialog::ShowDirsOnly);
}

void QtDialogs::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}
