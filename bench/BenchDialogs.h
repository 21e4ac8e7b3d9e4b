#pragma once

#include "platform/Dialogs.h"

#include <QStringList>

// Answers every dialog at once, as a user clicking OK would, and records the messages, so
// that a benchmark can drive the real window without anybody at the screen.
class BenchDialogs : public Dialogs {
public:
    // The answers to the text prompt and the folder dialog; empty answers cancel.
    void setPromptAnswer(const QString& answer) { promptAnswer_ = answer; }
    void setFolderAnswer(const QString& folder) { folderAnswer_ = folder; }

    const QStringList& messages() const { return messages_; }
    const QStringList& errorReports() const { return errorReports_; }
    // The details of the last message that had some (why a row failed).
    const QString& lastDetails() const { return lastDetails_; }
    void clear() {
        messages_.clear();
        errorReports_.clear();
        lastDetails_.clear();
    }

    void message(const QString& text, const QString& details = {}) override {
        messages_.append(text);
        if (!details.isEmpty())
            lastDetails_ = details;
    }
    void errorReport(const QString& text) override { errorReports_.append(text); }
    bool askYesNo(const QString&) override { return false; }
    QString prompt(const QString&, const QString&) override { return promptAnswer_; }
    QString openFiles(const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return folderAnswer_; }
    bool openUrl(const QUrl&) override { return true; }

private:
    QString promptAnswer_;
    QString folderAnswer_;
    QStringList messages_;
    QStringList errorReports_;
    QString lastDetails_;
};
