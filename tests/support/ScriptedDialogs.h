#pragma once

#include "platform/Dialogs.h"
#include "platform/Failure.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <variant>

// Answers the program's dialogs from queues and records everything that was shown, in
// order. An empty queue answers like Cancel (No, empty text).
class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Message, ErrorReport, YesNo, Prompt, OpenFiles, ChooseFolder, OpenUrl };

    struct Shown {
        Kind kind;
        QString title;   // the title the real box would carry
        QString text;    // message text, prompt text, or dialog title
        QString details; // details of a message; default answer of a prompt; start folder
    };

    void message(const QString& text, const QString& details = {}) override;
    void errorReport(const QString& text) override;
    bool askYesNo(const QString& text) override;
    QString prompt(const QString& text, const QString& defaultAnswer) override;
    QString openFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    bool openUrl(const QUrl& url) override;

    QQueue<bool> yesNoAnswers;
    QQueue<QString> promptAnswers;
    QQueue<QString> folderAnswers;
    // A file-dialog answer, or the failure number it raises.
    QQueue<std::variant<QString, FailureNumber>> openFilesAnswers;
    // Whether the desktop finds something to open an address with.
    bool urlsOpen = true;

    // Called while a message or an error report is "open", as a user could act then.
    std::function<void(const Shown&)> whileShown;

    QList<Shown> shown;
    QList<QUrl> openedUrls;
    QString lastFileFilter;

    QList<Shown> ofKind(Kind kind) const;
    QStringList messages() const;     // texts of plain messages, in order
    QStringList errorReports() const; // texts of error reports, in order

private:
    void record(const Shown& entry);
};
