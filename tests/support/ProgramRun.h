#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

// One start of a real program executable on the offscreen platform, with its own settings
// and temporary folders, and the row probe (support/RowProbe.cpp) loaded into it: the
// program ends by itself once its window waits in the event loop, and the rows its list
// showed then are read back.
struct ProgramRun {
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
    // The rows of the shown window; nothing when no window reached the event loop.
    std::optional<QStringList> rows;
    // With answerMessages: the texts of the message boxes answered, in order.
    QStringList answeredMessages;
};

struct ProgramRunOptions {
    QString workingFolder;
    // Closes the main window the moment it is shown, as a user could.
    bool closeWhenShown = false;
    // The button (by object name) pressed once the window waits in its event loop; the
    // program goes on, and its rows are read only once a dialog waits for the user.
    QString pressButton;
    // Reads the rows once the window (or the pressed button's dialog) waits for the user, and
    // lets the program go on.
    bool stayOpen = false;
    // The desktop's platform with no display to reach, as in a text console.
    bool withoutDisplay = false;
    // The platform the program runs on when not withoutDisplay; offscreen when empty.
    QString platform;
    // Answers every message box as a user would (OK, or its default button), and closes the
    // main window once "Done." is answered; the rows are not read then.
    bool answerMessages = false;
    // Variables set (or, with an empty value, removed) in the program's environment.
    QList<QPair<QString, QString>> environment;
    // The settings file that the program finds at its start; none when empty.
    QByteArray settings;
    int timeoutMs = 60000;
};

// A start of the program that goes on while the test acts on it: signals it, looks at the
// files it makes.
class StartedProgram {
public:
    // The arguments are passed byte for byte, valid UTF-8 or not.
    StartedProgram(const QString& executable, const QByteArrayList& arguments,
                   const ProgramRunOptions& options = {});
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    QProcess& process() { return process_; }
    // The program's temporary folder (TEMP) and its settings file.
    QString temporaryFolder() const;
    QString settingsFile() const;
    // Whether the program has waited for the user (its rows were read).
    bool waitedForTheUser() const;

    // Waits for the program to end, kills it when it has not after the time, and reads what
    // it left.
    ProgramRun finish(int timeoutMs);

private:
    QTemporaryDir home_;
    QProcess process_;
};

ProgramRun RunProgram(const QString& executable, const QStringList& arguments,
                      const ProgramRunOptions& options = {});
ProgramRun RunProgram(const QString& executable, const QByteArrayList& arguments,
                      const ProgramRunOptions& options = {});

// The program executable of this build.
QString BuiltProgram();
