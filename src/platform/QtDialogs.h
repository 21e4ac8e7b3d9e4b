#pragma once

#include "platform/Dialogs.h"

#include <QPointer>
#include <QWidget>

// The real dialogs, shown modally over the owner window.
class QtDialogs : public Dialogs {
public:
    void setOwner(QWidget* owner) { owner_ = owner; }

    void message(const QString& text, const QString& details = {}) override;
    void errorReport(const QString& text) override;
    bool askYesNo(const QString& text) override;
    QString prompt(const QString& text, const QString& defaultAnswer) override;
    QString openFiles(const QString& title, const QString& filter) override;
    QString chooseFolder(const QString& title, const QString& startFolder) override;
    bool openUrl(const QUrl& url) override;

private:
    QPointer<QWidget> owner_;
};

// Message texts use CR LF and bare CR for line breaks; a widget shows both as one break.
QString DisplayText(const QString& text);
