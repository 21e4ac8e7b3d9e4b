#pragma once

#include <QByteArrayList>
#include <QStringList>
#include <optional>
#include <vector>

class Form1;

// What the command line `quillmere [OPTION]... [FILE|FOLDER]...` asks for.
struct CommandLine {
    enum class Request { OpenWindow, Help, Version, Mistake };
    Request request = Request::OpenWindow;
    // The FILE and FOLDER arguments in their order, byte for byte as they were given: a name
    // that is not valid UTF-8 has no text that names its file.
    QByteArrayList paths;
    // What was wrong with the line, for a mistake, and the names of the options it did not
    // know.
    QString mistake;
    QStringList unknownOptions;
};

// Reads the arguments (the program's name first) as the system hands them over, after the
// application has taken out its own.
CommandLine ReadCommandLine(int argc, const char* const argv[]);

// Prints the help or the version on standard output (status 0), or the mistake and the
// usage on standard error (status 2). Returns the exit status.
int AnswerCommandLine(const CommandLine& commandLine);

// Answers help, version and mistakes straight from the raw arguments, before the
// application and its display exist; nothing when the window is to open, or when the line
// holds one of Qt's own options (-style, -platform ...), which only the application takes
// out.
std::optional<int> AnswerWithoutWindow(int argc, const char* const argv[]);

// The arguments that the toolkit may take its own options from (-style, -platform ...): the
// program's name and those before the first "--", then the null entry that ends them. Every
// argument after "--" is a file or folder name, whatever it looks like.
std::vector<char*> ToolkitArguments(int argc, char* argv[]);

// The whole line again once the toolkit has taken its options out of its part (what it left
// of toolkitArgv), followed by "--" and the names after it, then the null entry.
std::vector<char*> ArgumentsAfterToolkit(int toolkitArgc, char* toolkitArgv[], int argc,
                                         char* argv[]);

// The argument as an absolute path: a relative one is taken from the current folder;
// "." parts and doubled or trailing separators are left out (".." stays, since a link may
// lie before it). Empty for an empty argument.
QString ArgumentPath(const QString& argument, const QString& currentFolder);

// After start-up: the arguments that exist are added to the list as if they had been
// dropped on it, in their order; each one that does not, or whose name is not valid UTF-8
// (as a dropped name), is named on standard error and left out.
void OpenCommandLinePaths(Form1& form, const QByteArrayList& arguments);
