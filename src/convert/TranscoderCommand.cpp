/*
 * Builds the transcoder's argument vector and then reads its printed output for two kinds of
 * failure. TranscoderCommand passes the source and output descriptors on to be inherited.
 * ReportsWriteFailure and RefusedInputIn scan the text after the run, and each regular expression
 * is compiled once on first use.
 */
#include "convert/TranscoderCommand.h"

#include "convert/InputFormats.h"

#include <QRegularExpression>

ProcessCommand TranscoderCommand(const QString& transcoderPath, const QString& input, int sourceFd,
                                 int outputFd) {
    // For output descriptor 9 the last argument is "/dev/fd/9"; the format list is comma-joined,
    // for example "wav,mp3".
    return {transcoderPath,
            {QStringLiteral("-nostdin"), QStringLiteral("-protocol_whitelist"),
             QStringLiteral("file"), QStringLiteral("-format_whitelist"),
             ReadInputFormats().join(QLatin1Char(',')), QStringLiteral("-i"), input,
             QStringLiteral("-r"), QStringLiteral("29.97"), QStringLiteral("-f"),
             QStringLiteral("mp3"), QStringLiteral("-y"),
             QStringLiteral("/dev/fd/%1").arg(outputFd)},
            {sourceFd, outputFd}};
}

bool ReportsWriteFailure(const QString& transcoderOutput) {
    static const QRegularExpression kWriteFailure(
        QStringLiteral("^(Error writing trailer|Error closing file)"),
        QRegularExpression::MultilineOption);
    return kWriteFailure.match(transcoderOutput).hasMatch();
}

std::optional<RefusedInput> RefusedInputIn(const QString& transcoderOutput) {
    static const QRegularExpression kRefusedFormat(
        QStringLiteral("^\\[([^ \\]]+) @ 0x[0-9a-f]+\\] Format not on whitelist '"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression kRefusedProtocol(
        QStringLiteral("^\\[[^ \\]]+ @ 0x[0-9a-f]+\\] Protocol '([^']*)' not on whitelist '"),
        QRegularExpression::MultilineOption);
    // The format line is checked first, so when both lines appear the format is reported. "[hls @
    // 0x5a] Format not on whitelist 'wav'" gives format "hls".
    const QRegularExpressionMatch format = kRefusedFormat.match(transcoderOutput);
    if (format.hasMatch())
        return RefusedInput{format.captured(1), {}};
    const QRegularExpressionMatch protocol = kRefusedProtocol.match(transcoderOutput);
    if (protocol.hasMatch())
        return RefusedInput{{}, protocol.captured(1)};
    return std::nullopt;
}
