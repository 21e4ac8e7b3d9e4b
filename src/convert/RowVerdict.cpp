/*
 * Decides a row's outcome as a text: TranscoderFault looks at how the run ended, and only when it
 * finds nothing does OutputFault look at the file made for the row. Both return the empty text
 * when they find no fault, so an empty result means the row was converted. A found reason gets the
 * transcoder's last lines appended after a blank line.
 */
#include "convert/RowVerdict.h"

#include "convert/InputFormats.h"
#include "convert/TranscoderCommand.h"

#include <cstring>

namespace {

// "2 minutes", "90 seconds", "1 second".
QString Duration(qint64 ms) {
    // Whole seconds, truncated: 90000 ms gives "90 seconds", 120000 gives "2 minutes", and 1500
    // gives "1 second".
    const qint64 seconds = ms / 1000;
    // Only exact whole minutes are given in minutes, so 90 seconds never becomes "1.5 minutes" or
    // "1 minute".
    if (seconds >= 60 && seconds % 60 == 0)
        return seconds == 60 ? QStringLiteral("1 minute")
                             : QStringLiteral("%1 minutes").arg(seconds / 60);
    return seconds == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(seconds);
}

QString StopReason(const QString& source, const RunOutcome& outcome, const WriteLimits& limits,
                   const QString& outputFolder) {
    switch (outcome.stopped) {
    case WatchStop::Stalled:
        return QStringLiteral("The transcoder converting %1 was stopped: nothing was written "
                              "for %2.")
            .arg(source, Duration(limits.stallMs));
    case WatchStop::DiskFull:
        return QStringLiteral("The transcoder converting %1 was stopped: the disk holding %2 "
                              "would be full.")
            .arg(source, outputFolder);
    case WatchStop::None:
        break;
    }
    return {};
}

// A protocol in the refusal comes before its format, so an address is reported even when a format
// was found too.
QString RefusalReason(const QString& source, const RefusedInput& refused) {
    if (!refused.protocol.isEmpty())
        return QStringLiteral("%1 asks the transcoder to open a '%2' address, which is not "
                              "the file itself: it is not converted.")
            .arg(source, refused.protocol);
    const InputFormat* format = FindInputFormat(refused.format);
    if (format && !format->read())
        return QStringLiteral("%1 is %2 (%3), %4: it is not converted.")
            .arg(source, QString::fromLatin1(format->what), refused.format,
                 QString::fromLatin1(format->why));
    return QStringLiteral("%1 is in a format that this program does not know (%2): it is not "
                          "converted.")
        .arg(source, refused.format);
}

QString TranscoderFault(const QString& source, const RunOutcome& outcome, const WriteLimits& limits,
                        const QString& outputFolder) {
    // Checked first because a process killed by the watch also ended by a signal; the stop says
    // why it was killed.
    if (outcome.stopped != WatchStop::None)
        return StopReason(source, outcome, limits, outputFolder);
    // RunAndWait returns a start failure with exitedNormally false and signal 0, which no killed
    // process has.
    if (!outcome.exitedNormally && outcome.signal == 0)
        return QStringLiteral("The transcoder could not be started for %1.").arg(source);
    if (!outcome.exitedNormally)
        return QStringLiteral("The transcoder converting %1 was stopped by signal %2 (%3).")
            .arg(source)
            .arg(outcome.signal)
            .arg(QString::fromLocal8Bit(::strsignal(outcome.signal)));
    if (outcome.exitCode != 0) {
        // A refusal counts only where the transcoder failed: a tag may say anything.
        if (const std::optional<RefusedInput> refused = RefusedInputIn(outcome.outputTail))
            return RefusalReason(source, *refused);
        return QStringLiteral("The transcoder converting %1 ended with code %2.")
            .arg(source)
            .arg(outcome.exitCode);
    }
    // Even with code 0, a reported write failure means the output cannot be trusted.
    if (ReportsWriteFailure(outcome.outputTail))
        return QStringLiteral("The transcoder converting %1 could not write its output.")
            .arg(source);
    return {};
}

QString OutputFault(const QString& source, const OutputState& output) {
    // With no file status, or a name that no longer leads to the file, the row is reported as
    // replaced, before its kind or size is looked at.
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

QString RowVerdict(const QString& source, const RunOutcome& outcome, const OutputState& output,
                   const WriteLimits& limits, const QString& outputFolder) {
    QString why = TranscoderFault(source, outcome, limits, outputFolder);
    if (why.isEmpty())
        why = OutputFault(source, output);
    // With no fault, the row's empty verdict stays empty even when the transcoder wrote lines.
    if (why.isEmpty() || outcome.outputTail.isEmpty())
        return why;
    return why + QStringLiteral("\n\n") + outcome.outputTail;
}
