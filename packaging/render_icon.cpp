// Build tool: writes the application icon as PNG files for the freedesktop icon theme,
// one per size, as <folder>/<size>x<size>/apps/quillmere.png.

#include "app/ApplicationIcon.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[]) {
    // Painting into an image needs no display, so no GUI application object either.
    QCoreApplication app(argc, argv);
    QTextStream errors(stderr);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() < 2) {
        errors << "usage: quillmere_render_icon <output folder> <size>...\n";
        return 2;
    }
    const QDir output(arguments.first());
    for (const QString& argument : arguments.mid(1)) {
        bool isNumber = false;
        const int size = argument.toInt(&isNumber);
        if (!isNumber || size < 1 || size > 1024) {
            errors << "not an icon size: " << argument << '\n';
            return 2;
        }
        const QString folder = output.filePath(QStringLiteral("%1x%1/apps").arg(size));
        const QString file = folder + QStringLiteral("/quillmere.png");
        if (!QDir().mkpath(folder) || !ApplicationIconImage(size).save(file, "PNG")) {
            errors << "cannot write " << file << '\n';
            return 1;
        }
    }
    return 0;
}
