#include "convert/ConversionRun.h"

#include "convert/EmbeddedTranscoder.h"
#include "convert/ProcessRunner.h"
#include "convert/TranscoderCommand.h"
#include "convert/TranscoderFile.h"
#include "core/LocationLabels.h"
#include "core/ProtectedSteps.h"
#include "core/SharedTexts.h"
#include "joblist/JobListModel.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Failure.h"
#include "platform/FileStatus.h"
#include "platform/TextProgressBar.h"
#include "platform/WindowPointer.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <cmath>

namespace {

constexpr int kHiddenWindow = 0;

bool IsRegularFile(const QString& path) {
    const std::optional<struct stat> info = FileStatus(path);
    return info && S_ISREG(info->st_mode);
}

// A row counts as converted only when the transcoder ended by itself with code 0 and left
// a file: a file that was already there before proves nothing.
bool RowSucceeded(const RunOutcome& outcome, const QString& outputPath) {
    return outcome.exitedNormally && outcome.exitCode == 0 && IsRegularFile(outputPath);
}

RunOutcome NotStarted(const QString& why) {
    RunOutcome outcome;
    outcome.outputTail = why;
    return outcome;
}

class ConversionRun {
public:
    ConversionRun(ProtectedSteps& steps, const ConversionControls& controls)
        : steps_(steps), c_(controls) {}

    // Lines 108 to 178.
    void convertAll() {
        steps_.run(108, [&] { c_.pointer.set(WindowPointer::Busy); });
        const QByteArray bytes = steps_.value(
            110, [] { return EmbeddedTranscoderBytes(); }, QByteArray());
        steps_.run(112, [&] { transcoder_.prepare(bytes); });
        const int rows = steps_.value(
            114, [&] { return c_.jobs.JobCount(); }, 0);
        for (int i = 1; i <= rows; ++i)
            convertRow(i);
        steps_.run(170, [&] { transcoder_.remove(); });
        steps_.run(172, [&] { c_.pointer.set(WindowPointer::Default); });
        steps_.run(174, [&] { c_.progressBar.setBarValue(0); });
        steps_.run(176, [&] { c_.progressBar.setBarText(kProgressBarIdleText); });
        steps_.run(178, [&] { c_.dialogs.message(QStringLiteral("Done.")); });
    }

private:
    // Lines 116 to 166 for the row at position i, read afresh at every step that needs it.
    void convertRow(int i) {
        const QChar separator = NativeSeparator();
        steps_.run(116, [] { DoEvents(); });
        steps_.run(118, [&] { c_.pointer.set(WindowPointer::Busy); });
        steps_.run(120, [&] {
            const int count = c_.jobs.JobCount();
            if (count == 0)
                throw Failure(FailureNumber::DivisionByZero, QStringLiteral("Division by zero"));
            c_.progressBar.setBarValue(static_cast<double>(i) / count * 100.0);
        });
        const QString source = steps_.value(
            122, [&] { return c_.jobs.JobPath(i); }, QString());
        steps_.run(124, [&] {
            c_.progressBar.setBarText(QStringLiteral("Processing: ") +
                                      GetFileNamePart(source, separator));
        });
        steps_.run(126, [] { DoEvents(); });
        const QString rowText = steps_.value(
            130, [&] { return c_.jobs.JobPath(i); }, QString());
        // Lines 132 to 144: the name rule.
        const QString outputName = OutputFileName(rowText, separator);

        QString outputPath;
        if (steps_.testOrEnter(146, [&] { return c_.option1.isChecked(); })) {
            steps_.run(148, [&] { outputPath = c_.text1.text() + separator + outputName; });
        } else if (steps_.testOrEnter(150, [&] { return c_.option2.isChecked(); })) {
            steps_.run(152, [&] {
                outputPath = GetFolderPart(source, separator) + separator + outputName;
            });
        }
        steps_.run(154, [&] { outputPath = CollapseBackslashes(outputPath, separator); });

        QString transcoderPath;
        steps_.run(156, [&] { transcoderPath = transcoder_.path(); });
        // Lines 158 and 160: the argument vector after the transcoder's path.
        ProcessCommand command;
        steps_.run(158, [&] { command = TranscoderCommand(transcoderPath, source, outputPath); });

        RunOutcome outcome;
        steps_.run(162, [&] { outcome = runTranscoder(command, source, outputPath); });

        if (steps_.testOrEnter(164, [&] { return !RowSucceeded(outcome, outputPath); })) {
            steps_.run(166, [&] {
                c_.dialogs.message(QStringLiteral("Failed to convert ") + c_.jobs.JobPath(i) +
                                       QStringLiteral("."),
                                   outcome.outputTail);
            });
        }
    }

    RunOutcome runTranscoder(ProcessCommand& command, const QString& source,
                             const QString& outputPath) {
        if (source.isEmpty())
            return NotStarted(QStringLiteral("The row could not be read."));
        if (outputPath.isEmpty())
            return NotStarted(QStringLiteral("No output folder is selected."));
        // The transcoder would write over its own input and the source would be lost.
        if (IsSameFile(source, outputPath))
            return NotStarted(QStringLiteral("The output file %1 is the source file itself; "
                                             "the source was left as it was.")
                                  .arg(outputPath));
        RunOutcome outcome = start(command);
        // A temporary folder mounted without the right to execute refuses the start.
        if (outcome.exitCode == StartFailureCode(FailureNumber::PermissionDenied) &&
            transcoder_.canMoveToCacheFolder()) {
            transcoder_.moveToCacheFolder();
            command.program = transcoder_.path();
            outcome = start(command);
        }
        return outcome;
    }

    RunOutcome start(const ProcessCommand& command) {
        TextProgressBar& bar = c_.progressBar;
        return RunAndWait(command, kHiddenWindow, &bar, bar.barText(),
                          static_cast<int>(std::nearbyint(bar.barValue())), c_.jobs.JobCount());
    }

    ProtectedSteps& steps_;
    const ConversionControls& c_;
    TranscoderFile transcoder_;
};

} // namespace

QString OutputFileName(const QString& sourcePath, QChar separator) {
    const QString name = GetFileNamePart(sourcePath, separator);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".mp3");
}

bool IsSameFile(const QString& first, const QString& second) {
    const std::optional<struct stat> a = FileStatus(first);
    const std::optional<struct stat> b = a ? FileStatus(second) : std::nullopt;
    return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

void PushButton2_Click(bool& busy, const ConversionControls& controls) {
    ProtectedSteps steps(controls.dialogs, LocationLabel::StartConverting);
    if (steps.testOrSkip(100, [&] { return busy; }))
        return;
    steps.run(102, [&] { busy = true; });
    if (steps.testOrEnter(104, [&] { return controls.jobs.JobCount() > 0; })) {
        if (steps.testOrEnter(106, [&] {
                return FolderExists(controls.text1.text()) || controls.option2.isChecked();
            })) {
            ConversionRun run(steps, controls);
            run.convertAll();
        } else {
            steps.run(180, [&] {
                controls.dialogs.message(
                    QStringLiteral("Folder does not exist. Please select another folder."));
            });
        }
    } else {
        steps.run(182, [&] { controls.dialogs.message(QStringLiteral("No files added.")); });
    }
    steps.run(184, [&] { busy = false; });
}
