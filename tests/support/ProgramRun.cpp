/*
 * Starts the real program in a private home folder made for this run: a temp folder, a config
 * folder with an optional settings file, and an environment that picks the platform and the
 * probe's actions. The program runs through bash so that the row probe is preloaded into the
 * program only. finish waits for it, or kills it after the time limit, then gathers its exit, its
 * output and the files the probe wrote: rows.json and answered.txt. When setting up the folder
 * fails, the constructor returns without starting anything, so finish then reports finished as
 * false. RunProgram does both steps at once.
 */
#include "ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The shell word that gives the argument's bytes, whatever they are: QProcess passes only
// texts, which cannot hold a name that is not valid UTF-8.
QByteArray ShellBytes(const QByteArray& argument) {
    // Each byte becomes \xHH inside bash's $'...' quoting, so any byte, even one that is not valid
    // UTF-8, reaches the program unchanged; a newline byte gives "a" in hex, padded to "\x0a".
    QByteArray word = "$'";
    for (const char c : argument)
        word +=
            "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    return word + '\'';
}

} // namespace

StartedProgram::StartedProgram(const QString& executable, const QByteArrayList& arguments,
                               const ProgramRunOptions& options) {
    if (!home_.isValid() || !QDir().mkpath(temporaryFolder()) ||
        !QDir().mkpath(QFileInfo(settingsFile()).path()))
        return;
    if (!options.settings.isEmpty()) {
        QFile file(settingsFile());
        if (!file.open(QIODevice::WriteOnly) || file.write(options.settings) < 0)
            return;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The xcb platform with neither display variable set gives a desktop platform that finds no
    // display to reach.
    if (options.withoutDisplay) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), options.platform.isEmpty()
                                                                  ? QStringLiteral("offscreen")
                                                                  : options.platform);
    }
    // This folder holds config/, so the program's store is the file that settingsFile() names.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TEMP"), temporaryFolder());
    // The probe writes the rows here; waitedForTheUser and finish look for this file.
    environment.insert(QStringLiteral("QUILLMERE_PROBE_ROWS"),
                       home_.filePath(QStringLiteral("rows.json")));
    if (options.closeWhenShown)
        environment.insert(QStringLiteral("QUILLMERE_PROBE_CLOSE"), QStringLiteral("1"));
    if (!options.pressButton.isEmpty())
        environment.insert(QStringLiteral("QUILLMERE_PROBE_PRESS"), options.pressButton);
    if (options.stayOpen)
        environment.insert(QStringLiteral("QUILLMERE_PROBE_STAY"), QStringLiteral("1"));
    if (options.answerMessages)
        environment.insert(QStringLiteral("QUILLMERE_PROBE_ANSWER"),
                           home_.filePath(QStringLiteral("answered.txt")));
    // The caller's variables are applied last, so they override any set above; an empty value
    // removes the variable.
    for (const auto& [name, value] : options.environment) {
        if (value.isEmpty())
            environment.remove(name);
        else
            environment.insert(name, value);
    }

    process_.setProcessEnvironment(environment);
    process_.setWorkingDirectory(options.workingFolder.isEmpty() ? home_.path()
                                                                 : options.workingFolder);
    // The shell replaces itself with the program, which keeps the process. Only the program
    // gets the probe: the shell hangs with the sanitizer's runtime preloaded before it.
    QByteArray script = "export LD_PRELOAD=" + ShellBytes(QUILLMERE_ROW_PROBE) + "; exec \"$0\"";
    for (const QByteArray& argument : arguments)
        script += ' ' + ShellBytes(argument);
    process_.start(QStringLiteral("/bin/bash"),
                   {QStringLiteral("-c"), QString::fromLatin1(script), executable});
}

QString StartedProgram::temporaryFolder() const {
    return home_.filePath(QStringLiteral("temp"));
}

QString StartedProgram::settingsFile() const {
    return home_.filePath(QStringLiteral("config/Halvenor.ini"));
}

bool StartedProgram::waitedForTheUser() const {
    // The file exists only once the probe has written the rows, which it does once the program
    // waits for the user.
    return QFile::exists(home_.filePath(QStringLiteral("rows.json")));
}

ProgramRun StartedProgram::finish(int timeoutMs) {
    ProgramRun run;
    run.finished = process_.waitForFinished(timeoutMs);
    // After a kill, the second wait lets the exit status and remaining output settle before they
    // are read.
    if (!run.finished) {
        process_.kill();
        process_.waitForFinished();
    }
    run.exitStatus = process_.exitStatus();
    run.exitCode = process_.exitCode();
    run.standardOutput = process_.readAllStandardOutput();
    run.standardError = process_.readAllStandardError();

    QFile file(home_.filePath(QStringLiteral("rows.json")));
    if (file.open(QIODevice::ReadOnly)) {
        QStringList rows;
        // rows is set whenever the file exists: content that is not a JSON array gives an empty
        // list, and only a missing file leaves it unset.
        for (const QJsonValue& row : QJsonDocument::fromJson(file.readAll()).array())
            rows.append(row.toString());
        run.rows = rows;
    }
    QFile answered(home_.filePath(QStringLiteral("answered.txt")));
    if (answered.open(QIODevice::ReadOnly))
        run.answeredMessages =
            QString::fromUtf8(answered.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

ProgramRun RunProgram(const QString& executable, const QByteArrayList& arguments,
                      const ProgramRunOptions& options) {
    StartedProgram program(executable, arguments, options);
    return program.finish(options.timeoutMs);
}

ProgramRun RunProgram(const QString& executable, const QStringList& arguments,
                      const ProgramRunOptions& options) {
    QByteArrayList native;
    // The texts are turned into the file system's byte encoding, the same bytes the program gets
    // from its command line.
    for (const QString& argument : arguments)
        native.append(QFile::encodeName(argument));
    return RunProgram(executable, native, options);
}

QString BuiltProgram() {
    // The path is fixed when the tests are built.
    return QStringLiteral(QUILLMERE_PROGRAM_DIR "/quillmere");
}
