#include "ProgramRun.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

ProgramRun RunProgram(const QString& executable, const QStringList& arguments,
                      const ProgramRunOptions& options) {
    ProgramRun run;
    QTemporaryDir home;
    if (!home.isValid() || !QDir().mkpath(home.filePath(QStringLiteral("temp"))))
        return run;
    const QString rowsFile = home.filePath(QStringLiteral("rows.json"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (options.withoutDisplay) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TEMP"), home.filePath(QStringLiteral("temp")));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUILLMERE_ROW_PROBE));
    environment.insert(QStringLiteral("QUILLMERE_PROBE_ROWS"), rowsFile);
    if (options.closeWhenShown)
        environment.insert(QStringLiteral("QUILLMERE_PROBE_CLOSE"), QStringLiteral("1"));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(options.workingFolder.isEmpty() ? home.path()
                                                                : options.workingFolder);
    program.start(executable, arguments);
    run.finished = program.waitForFinished(options.timeoutMs);
    if (!run.finished) {
        program.kill();
        program.waitForFinished();
    }
    run.exitStatus = program.exitStatus();
    run.exitCode = program.exitCode();
    run.standardOutput = program.readAllStandardOutput();
    run.standardError = program.readAllStandardError();

    QFile file(rowsFile);
    if (file.open(QIODevice::ReadOnly)) {
        QStringList rows;
        for (const QJsonValue& row : QJsonDocument::fromJson(file.readAll()).array())
            rows.append(row.toString());
        run.rows = rows;
    }
    return run;
}

QString BuiltProgram() {
    return QStringLiteral(QUILLMERE_PROGRAM_DIR "/quillmere");
}
