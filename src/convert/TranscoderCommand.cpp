#include "convert/TranscoderCommand.h"

#include <QRegularExpression>

// The demuxers' names as the transcoder knows them; a name stands for every name of its
// demuxer ("mov" also reads MP4, M4A and 3GP, "matroska" also WebM, "asf" WMV and WMA).
QStringList MediaFormats() {
    return {
        QStringLiteral("flv"),      QStringLiteral("live_flv"), QStringLiteral("mov"),
        QStringLiteral("matroska"), QStringLiteral("avi"),      QStringLiteral("mpegts"),
        QStringLiteral("mpeg"),     QStringLiteral("ogg"),      QStringLiteral("wav"),
        QStringLiteral("w64"),      QStringLiteral("mp3"),      QStringLiteral("aac"),
        QStringLiteral("flac"),     QStringLiteral("asf"),      QStringLiteral("aiff"),
        QStringLiteral("ac3"),      QStringLiteral("eac3"),     QStringLiteral("dts"),
        QStringLiteral("amr"),      QStringLiteral("au"),       QStringLiteral("caf"),
        QStringLiteral("wv"),       QStringLiteral("ape"),      QStringLiteral("mpc"),
        QStringLiteral("mpc8"),     QStringLiteral("tta"),      QStringLiteral("rm"),
        QStringLiteral("nut"),      QStringLiteral("dv"),       QStringLiteral("mxf"),
        QStringLiteral("swf"),      QStringLiteral("wtv"),      QStringLiteral("xwma"),
        QStringLiteral("voc"),
    };
}

namespace {

QString InheritedFile(int fd) {
    return QStringLiteral("/dev/fd/%1").arg(fd);
}

bool OutputHasLine(const QString& output, const QRegularExpression& pattern) {
    return pattern.match(output).hasMatch();
}

} // namespace

ProcessCommand TranscoderCommand(const QString& transcoderPath, int sourceFd, int outputFd) {
    return {transcoderPath,
            {QStringLiteral("-nostdin"), QStringLiteral("-protocol_whitelist"),
             QStringLiteral("file"), QStringLiteral("-format_whitelist"),
             MediaFormats().join(QLatin1Char(',')), QStringLiteral("-i"), InheritedFile(sourceFd),
             QStringLiteral("-r"), QStringLiteral("29.97"), QStringLiteral("-f"),
             QStringLiteral("mp3"), QStringLiteral("-y"), InheritedFile(outputFd)},
            {sourceFd, outputFd}};
}

bool ReportsWriteFailure(const QString& transcoderOutput) {
    static const QRegularExpression kWriteFailure(
        QStringLiteral("^(Error writing trailer|Error closing file)"),
        QRegularExpression::MultilineOption);
    return OutputHasLine(transcoderOutput, kWriteFailure);
}

bool ReportsRefusedInput(const QString& transcoderOutput) {
    static const QRegularExpression kRefused(
        QStringLiteral("(Format not on whitelist|Protocol '[^']*' not on whitelist)"));
    return OutputHasLine(transcoderOutput, kRefused);
}
