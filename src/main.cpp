#include "app/CommandLine.h"
#include "app/Form1.h"
#include "app/StartUp.h"
#include "convert/EmbeddedTranscoder.h"
#include "core/SharedTexts.h"
#include "platform/QtDialogs.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Shows the window, adds the command line's names and runs the event loop until the window
// is closed; returns the exit status.
int RunWindow(const CommandLine& commandLine) {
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

// The toolkit's Wayland platform (Qt 6.4) can wait for ever for its event thread while the
// application is torn down. The window is gone by then and every setting was stored when it
// changed, so on Wayland the process ends here, without that teardown.
int EndOfProcess(int status) {
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

} // namespace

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
    return EndOfProcess(RunWindow(commandLine));
}
