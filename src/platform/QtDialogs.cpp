#include "platform/QtDialogs.h"

#include "platform/FileDialogResult.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>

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
    QFileDialog dialog(owner_, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Name filters match without regard to letter case unless asked otherwise.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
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
