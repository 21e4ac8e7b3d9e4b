#include "convert/TranscoderCommand.h"

#include <QDir>
#include <QRegularExpression>

namespace {

QString Absolute(const QString& path) {
    return QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
}

} // namespace

QString TranscoderCommandLine(const QString& transcoderPath, const QString& sourcePath,
                              const QString& outputPath) {
    return transcoderPath + QStringLiteral("  -i \"") + sourcePath +
           QStringLiteral("\" -r 29.97  -y \"") + outputPath + QStringLiteral("\"");
}

ProcessCommand TranscoderCommand(const QString& transcoderPath, const QString& sourcePath,
                                 const QString& outputPath) {
    return {transcoderPath,
            {QStringLiteral("-i"), Absolute(sourcePath), QStringLiteral("-r"),
             QStringLiteral("29.97"), QStringLiteral("-y"), Absolute(outputPath)}};
}

bool ReportsWriteFailure(const QString& transcoderOutput) {
    static const QRegularExpression kWriteFailure(
        QStringLiteral("^(Error writing trailer|Error closing file)"),
        QRegularExpression::MultilineOption);
    return kWriteFailure.match(transcoderOutput).hasMatch();
}
