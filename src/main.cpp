#include "app/Form1.h"
#include "app/StartUp.h"
#include "platform/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Lets the desktop match the window to the installed menu entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("quillmere"));
    QtDialogs dialogs;
    Form1 window(dialogs);
    dialogs.setOwner(&window);
    Form_Load(window, DefaultStartUpEnvironment(window));
    window.centerOnScreen();
    window.show();
    return QApplication::exec();
}
