#include "convert/RowVerdict.h"

#include "convert/TranscoderCommand.h"

#include <cstring>

namespace {

QString TranscoderFault(const QString& source, const RunOutcome& outcome) {
    if (!outcome.exitedNormally && outcome.signal == 0)
        return QStringLiteral("The transcoder could not be started for %1.").arg(source);
    if (!outcome.exitedNormally)
        return QStringLiteral("The transcoder converting %1 was stopped by signal %2 (%3).")
            .arg(source)
            .arg(outcome.signal)
            .arg(QString::fromLocal8Bit(::strsignal(outcome.signal)));
    if (ReportsRefusedInput(outcome.outputTail))
        return QStringLiteral("%1 is not a media file that is converted: its content is a "
                              "playlist, a list of other files, an image sequence or a device "
                              "input, which the transcoder is not allowed to follow.")
            .arg(source);
    if (outcome.exitCode != 0)
        return QStringLiteral("The transcoder converting %1 ended with code %2.")
            .arg(source)
            .arg(outcome.exitCode);
    if (ReportsWriteFailure(outcome.outputTail))
        return QStringLiteral("The transcoder converting %1 could not write its output.")
            .arg(source);
    return {};
}

QString OutputFault(const QString& source, const OutputState& output) {
    if (!output.file || !output.stillNamed)
        return QStringLiteral("The output of %1 was replaced or removed while the transcoder "
                              "wrote it.")
            .arg(source);
    if (!S_ISREG(output.file->st_mode))
        return QStringLiteral("The output of %1 is no regular file.").arg(source);
    if (output.file->st_size == 0)
        return QStringLiteral("The transcoder wrote nothing for %1.").arg(source);
    return {};
}

} // namespace

QString RowVerdict(const QString& source, const RunOutcome& outcome, const OutputState& output) {
    QString why = TranscoderFault(source, outcome);
    if (why.isEmpty())
        why = OutputFault(source, output);
    if (why.isEmpty() || outcome.outputTail.isEmpty())
        return why;
    return why + QStringLiteral("\n\n") + outcome.outputTail;
}
