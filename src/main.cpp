#include "app/Form1.h"
#include "platform/QtDialogs.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QtDialogs dialogs;
    Form1 window(dialogs);
    dialogs.setOwner(&window);
    window.show();
    return QApplication::exec();
}
