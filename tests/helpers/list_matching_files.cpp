// Prints what ListMatchingFiles gives for a folder and a pattern, one name per line in
// UTF-8, so that tests can run the search as another (unprivileged) user.
#include "search/FolderSearch.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: list_matching_files FOLDER PATTERN\n";
        return 2;
    }
    QTextStream out(stdout);
    for (const QString& name : ListMatchingFiles(arguments.at(1), arguments.at(2)))
        out << name << '\n';
    return 0;
}
