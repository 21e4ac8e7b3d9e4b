#include "app/CommandLine.h"

#include "BuildConfig.h"
#include "app/Form1.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

const QString kProgramName = QStringLiteral("quillmere");

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and exit.")};

    Parser() {
        // "-style" is one option, as Qt's own options are written, not five letters.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.setApplicationDescription(
            QStringLiteral("Converts a batch of FLV video files into MP3 audio files.\n"
                           "Each FILE becomes a row of the job list, and each FOLDER adds\n"
                           "every file of its tree, as if dropped on the list."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addPositionalArgument(QStringLiteral("FILE|FOLDER"),
                                     QStringLiteral("A file or folder to add to the job list."),
                                     QStringLiteral("[FILE|FOLDER]..."));
    }

    // The parser names the executable as it was called, or a placeholder while there is no
    // application object; the usage names the program as it is installed.
    QString helpText() const {
        const QString text = parser.helpText();
        return QStringLiteral("Usage: %1 [options] [FILE|FOLDER]...").arg(kProgramName) +
               text.mid(text.indexOf(QLatin1Char('\n')));
    }
};

// The options that QApplication takes out of the command line (its own, its platform's).
bool IsQtOption(const QString& name) {
    static const QStringList names{
        QStringLiteral("display"),       QStringLiteral("dograb"),
        QStringLiteral("geometry"),      QStringLiteral("icon"),
        QStringLiteral("name"),          QStringLiteral("nograb"),
        QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qdebug"),        QStringLiteral("qdevel"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
        QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
        QStringLiteral("reverse"),       QStringLiteral("session"),
        QStringLiteral("style"),         QStringLiteral("stylesheet"),
        QStringLiteral("testability"),   QStringLiteral("title"),
        QStringLiteral("visual"),        QStringLiteral("widgetcount")};
    return names.contains(name);
}

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The reason why the path cannot be added, or nothing when it names something (links
// followed).
std::optional<QString> MissingReason(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
    Parser reader;
    CommandLine commandLine;
    if (!reader.parser.parse(arguments)) {
        commandLine.request = CommandLine::Request::Mistake;
        commandLine.mistake = reader.parser.errorText();
        commandLine.unknownOptions = reader.parser.unknownOptionNames();
    } else if (reader.parser.isSet(reader.help)) {
        commandLine.request = CommandLine::Request::Help;
    } else if (reader.parser.isSet(reader.version)) {
        commandLine.request = CommandLine::Request::Version;
    } else {
        commandLine.paths = reader.parser.positionalArguments();
    }
    return commandLine;
}

int AnswerCommandLine(const CommandLine& commandLine) {
    switch (commandLine.request) {
    case CommandLine::Request::Help:
        Print(stdout, Parser().helpText());
        return 0;
    case CommandLine::Request::Version:
        Print(stdout, QStringLiteral("%1 %2\n").arg(kProgramName,
                                                    QString::fromLatin1(BuildConfig::kVersion)));
        return 0;
    case CommandLine::Request::Mistake:
        Print(stderr, QStringLiteral("%1: %2\n").arg(kProgramName, commandLine.mistake) +
                          Parser().helpText());
        return 2;
    case CommandLine::Request::OpenWindow:
        break;
    }
    return 0;
}

std::optional<int> AnswerWithoutWindow(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine = ReadCommandLine(arguments);
    if (commandLine.request == CommandLine::Request::OpenWindow ||
        std::any_of(commandLine.unknownOptions.cbegin(), commandLine.unknownOptions.cend(),
                    IsQtOption))
        return std::nullopt;
    return AnswerCommandLine(commandLine);
}

QString ArgumentPath(const QString& argument, const QString& currentFolder) {
    // An empty argument names nothing (not the current folder).
    if (argument.isEmpty())
        return {};
    const QChar separator = QLatin1Char('/');
    const QString joined =
        argument.startsWith(separator) ? argument : currentFolder + separator + argument;
    QStringList parts;
    for (const QString& part : joined.split(separator, Qt::SkipEmptyParts))
        if (part != QLatin1String("."))
            parts.append(part);
    return separator + parts.join(separator);
}

void OpenCommandLinePaths(Form1& form, const QStringList& arguments) {
    const QString currentFolder = QDir::currentPath();
    QStringList paths;
    for (const QString& argument : arguments) {
        const QString path = ArgumentPath(argument, currentFolder);
        if (const std::optional<QString> reason = MissingReason(path))
            Print(stderr, QStringLiteral("%1: %2: %3\n").arg(kProgramName, argument, *reason));
        else
            paths.append(path);
    }
    if (!paths.isEmpty())
        form.dropFiles(paths);
}
