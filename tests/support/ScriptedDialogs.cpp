/*
 * Stands in for the program's dialogs in tests: each call appends a Shown entry to shown through
 * record, then answers from its own queue, falling back to a Cancel-like answer (false or empty
 * text) when that queue is empty. The whileShown hook runs after the entry is appended, so it
 * already sees the dialog in shown. ofKind, messages and errorReports filter that log afterwards,
 * keeping the order of the calls.
 */
#include "ScriptedDialogs.h"

#include "platform/Failure.h"

void ScriptedDialogs::record(const Shown& entry) {
    shown.append(entry);
    // whileShown runs for every kind passed to record, not only messages and error reports, and
    // after the append, so a hook that reads shown finds this entry last.
    if (whileShown)
        whileShown(entry);
}

void ScriptedDialogs::message(const QString& text, const QString& details) {
    record({Kind::Message, applicationTitle(), text, details});
}

void ScriptedDialogs::errorReport(const QString& text) {
    record({Kind::ErrorReport, QStringLiteral("Application Error"), text, {}});
}

bool ScriptedDialogs::askYesNo(const QString& text) {
    record({Kind::YesNo, applicationTitle(), text, {}});
    // An empty queue answers No; otherwise the front answer is removed, so each scripted answer
    // serves exactly one question.
    return !yesNoAnswers.isEmpty() && yesNoAnswers.dequeue();
}

QString ScriptedDialogs::prompt(const QString& text, const QString& defaultAnswer) {
    record({Kind::Prompt, applicationTitle(), text, defaultAnswer});
    return promptAnswers.isEmpty() ? QString() : promptAnswers.dequeue();
}

QString ScriptedDialogs::openFiles(const QString& title, const QString& filter) {
    lastFileFilter = filter;
    // The title fills both title and text, and the filter goes into details.
    record({Kind::OpenFiles, title, title, filter});
    if (openFilesAnswers.isEmpty())
        return {};
    const auto answer = openFilesAnswers.dequeue();
    // A scripted FailureNumber is thrown as a Failure only after lastFileFilter and the log have
    // been updated.
    if (const FailureNumber* failure = std::get_if<FailureNumber>(&answer))
        throw Failure(*failure, QStringLiteral("Scripted file dialog failure"));
    return std::get<QString>(answer);
}

QString ScriptedDialogs::chooseFolder(const QString& title, const QString& startFolder) {
    record({Kind::ChooseFolder, title, title, startFolder});
    return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
}

bool ScriptedDialogs::openUrl(const QUrl& url) {
    openedUrls.append(url);
    record({Kind::OpenUrl, {}, url.toString(), {}});
    // The address is kept in openedUrls whatever the result; urlsOpen alone decides what is
    // returned.
    return urlsOpen;
}

QList<ScriptedDialogs::Shown> ScriptedDialogs::ofKind(Kind kind) const {
    QList<Shown> result;
    for (const Shown& entry : shown)
        if (entry.kind == kind)
            result.append(entry);
    return result;
}

QStringList ScriptedDialogs::messages() const {
    QStringList texts;
    for (const Shown& entry : ofKind(Kind::Message))
        texts.append(entry.text);
    return texts;
}

QStringList ScriptedDialogs::errorReports() const {
    QStringList texts;
    for (const Shown& entry : ofKind(Kind::ErrorReport))
        texts.append(entry.text);
    return texts;
}
