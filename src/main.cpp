#include "app/CommandLine.h"
#include "app/Form1.h"
#include "app/StartUp.h"
#include "convert/EmbeddedTranscoder.h"
#include "core/SharedTexts.h"
#include "platform/QtDialogs.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <vector>

int main(int argc, char* argv[]) {
    // Help, version and mistakes need no display.
    if (const std::optional<int> status = AnswerWithoutWindow(argc, argv))
        return *status;
    // Only the arguments before "--" may hold Qt's own options: the names after it are the
    // user's, even one called "-platform".
    std::vector<char*> toolkit = ToolkitArguments(argc, argv);
    int toolkitArgc = static_cast<int>(toolkit.size()) - 1;
    QApplication app(toolkitArgc, toolkit.data());
    // Read again without Qt's own options, which the application has taken out of its
    // arguments; from the bytes themselves, since arguments() turns a name that is not valid
    // UTF-8 into another one.
    const std::vector<char*> arguments =
        ArgumentsAfterToolkit(toolkitArgc, toolkit.data(), argc, argv);
    const CommandLine commandLine =
        ReadCommandLine(static_cast<int>(arguments.size()) - 1, arguments.data());
    if (commandLine.request != CommandLine::Request::OpenWindow)
        return AnswerCommandLine(commandLine);
    // Lets the desktop match the window to the installed menu entry.
    QGuiApplication::setDesktopFileName(kDesktopFileId);
    QtDialogs dialogs;
    Form1 window(dialogs, EmbeddedTranscoderBytes);
    dialogs.setOwner(&window);
    Form_Load(window, DefaultStartUpEnvironment(window));
    window.centerOnScreen();
    // From the moment the window is shown, logout, a closed terminal or Ctrl+C end the
    // program as closing the window does, a dialog of its own open or not (before, there is
    // nothing to clean up).
    const TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window, &QWidget::close);
    window.show();
    OpenCommandLinePaths(window, commandLine.paths);
    // Closed while the arguments were added: the event loop would find no window to end it.
    if (!window.isVisible())
        return 0;
    return QApplication::exec();
}
