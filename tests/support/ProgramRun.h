#pragma once

#include <QProcess>
#include <QStringList>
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
};

struct ProgramRunOptions {
    QString workingFolder;
    // Closes the main window the moment it is shown, as a user could.
    bool closeWhenShown = false;
    // The desktop's platform with no display to reach, as in a text console.
    bool withoutDisplay = false;
    int timeoutMs = 60000;
};

ProgramRun RunProgram(const QString& executable, const QStringList& arguments,
                      const ProgramRunOptions& options = {});

// The program executable of this build.
QString BuiltProgram();
