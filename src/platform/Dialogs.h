#pragma once

#include <QString>
#include <QUrl>

// Every modal dialog and message box of the program goes through this interface, so that
// tests can answer them (tests/support/ScriptedDialogs) while everything else stays real.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The title of every message box, question and prompt without one of its own. Kept
    // here, not as the application's display name, which the desktop would append to the
    // title of every other window.
    void setApplicationTitle(const QString& title) { applicationTitle_ = title; }
    const QString& applicationTitle() const { return applicationTitle_; }

    // Every text is shown as plain text, CR LF and a bare CR each as one line break.

    // OK only, no icon, titled with the application title. The details, when given, are
    // offered behind a "Show Details" button and are not part of the message itself.
    virtual void message(const QString& text, const QString& details = {}) = 0;

    // The error report box: OK only, warning icon, title "Application Error".
    virtual void errorReport(const QString& text) = 0;

    // Yes and No, Yes the default, no icon, the application title. True for Yes.
    virtual bool askYesNo(const QString& text) = 0;

    // A one-line text prompt titled with the application title; empty on Cancel.
    virtual QString prompt(const QString& text, const QString& defaultAnswer) = 0;

    // The multi-select file-open dialog. Returns the empty text on Cancel, the full path
    // when one file was picked, or the folder, a NUL and the names separated by NULs (the
    // folder holds every picked file; a name of a file in a subfolder carries that subfolder).
    // Folders picked beside files are left out.
    // Throws Failure number 20476 when that text would not fit 30000 characters.
    virtual QString openFiles(const QString& title, const QString& filter) = 0;

    // A folder chooser offering only file-system folders, starting on startFolder when it
    // exists. Returns the chosen folder, or the empty text on Cancel.
    virtual QString chooseFolder(const QString& title, const QString& startFolder) = 0;

    // Opens a folder in the desktop's file browser or a web address in its browser,
    // without waiting. False when nothing could be started to open it.
    virtual bool openUrl(const QUrl& url) = 0;

private:
    QString applicationTitle_;
};
