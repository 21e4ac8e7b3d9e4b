#include "app/CommandLine.h"

#include "BuildConfig.h"
#include "app/Form1.h"
#include "platform/FileNames.h"

#include <QCommandLineParser>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
    static const QStringList kNames{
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
    return kNames.contains(name);
}

void Print(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// The parser's stand-in for an argument that is not valid UTF-8: a text that no argument can
// be (no argument holds a NUL), which the parser takes for a FILE or FOLDER.
QString StandIn(qsizetype index) {
    return QLatin1Char('\0') + QString::number(index);
}

// The folder that relative arguments start from, or why none can be named.
struct CurrentFolder {
    QString path;
    QString unusable;
};

CurrentFolder ReadCurrentFolder() {
    QByteArray native(4096, '\0');
    while (::getcwd(native.data(), static_cast<size_t>(native.size())) == nullptr) {
        if (errno != ERANGE)
            return {{}, QString::fromLocal8Bit(std::strerror(errno))};
        native.resize(native.size() * 2);
    }
    native.truncate(static_cast<qsizetype>(std::strlen(native.constData())));
    CurrentFolder folder;
    if (!DecodeFileName(native, folder.path))
        folder.unusable = QStringLiteral("the current folder's name is not valid UTF-8, left out");
    return folder;
}

// Why the argument is left out, or nothing when it names something (links followed); then
// path is what it names.
std::optional<QString> LeftOutReason(const QByteArray& native, const CurrentFolder& currentFolder,
                                     QString& path) {
    QString argument;
    // Such a name would decode into a text that names another file, which may even exist.
    if (!DecodeFileName(native, argument))
        return QStringLiteral("name is not valid UTF-8, left out");
    if (!argument.startsWith(QLatin1Char('/')) && !currentFolder.unusable.isEmpty())
        return currentFolder.unusable;
    path = ArgumentPath(argument, currentFolder.path);
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return std::nullopt;
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Where the user's names begin: the first "--", or the end of the line.
int NamesStart(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    return argc;
}

} // namespace

CommandLine ReadCommandLine(int argc, const char* const argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        QString text;
        arguments.append(DecodeFileName(QByteArray(argv[i]), text) ? text : StandIn(i));
    }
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
        // Each argument back as its bytes: a valid name's text encodes to them again.
        for (const QString& path : reader.parser.positionalArguments()) {
            const qsizetype index = arguments.indexOf(path);
            commandLine.paths.append(path.startsWith(QLatin1Char('\0')) ? QByteArray(argv[index])
                                                                        : QFile::encodeName(path));
        }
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

std::optional<int> AnswerWithoutWindow(int argc, const char* const argv[]) {
    const CommandLine commandLine = ReadCommandLine(argc, argv);
    if (commandLine.request == CommandLine::Request::OpenWindow ||
        std::any_of(commandLine.unknownOptions.cbegin(), commandLine.unknownOptions.cend(),
                    IsQtOption))
        return std::nullopt;
    return AnswerCommandLine(commandLine);
}

std::vector<char*> ToolkitArguments(int argc, char* argv[]) {
    std::vector<char*> toolkit(argv, argv + NamesStart(argc, argv));
    toolkit.push_back(nullptr);
    return toolkit;
}

std::vector<char*> ArgumentsAfterToolkit(int toolkitArgc, char* toolkitArgv[], int argc,
                                         char* argv[]) {
    std::vector<char*> all(toolkitArgv, toolkitArgv + toolkitArgc);
    all.insert(all.end(), argv + NamesStart(argc, argv), argv + argc);
    all.push_back(nullptr);
    return all;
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

void OpenCommandLinePaths(Form1& form, const QByteArrayList& arguments) {
    const CurrentFolder currentFolder = ReadCurrentFolder();
    QStringList paths;
    for (const QByteArray& native : arguments) {
        QString path;
        if (const std::optional<QString> reason = LeftOutReason(native, currentFolder, path))
            Print(
                stderr,
                QStringLiteral("%1: %2: %3\n").arg(kProgramName, EscapedFileName(native), *reason));
        else
            paths.append(path);
    }
    if (!paths.isEmpty())
        form.dropFiles(paths);
}
