#include "convert/ConversionRun.h"

#include "convert/ConversionSession.h"
#include "convert/OutputFile.h"
#include "convert/ProcessRunner.h"
#include "convert/RowVerdict.h"
#include "convert/RunObserver.h"
#include "convert/SourceFile.h"
#include "convert/SourceLink.h"
#include "convert/TranscoderCommand.h"
#include "convert/TranscoderFile.h"
#include "core/JobRows.h"
#include "core/LocationLabels.h"
#include "core/ProtectedSteps.h"
#include "core/SharedTexts.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Failure.h"
#include "widgets/TextProgressBar.h"
#include "widgets/WindowPointer.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <cmath>
#include <optional>

namespace {

Failure RowFailure(const QString& why) {
    return Failure(FailureNumber::PathFileAccessError, why);
}

class ConversionRun {
public:
    ConversionRun(ProtectedSteps& steps, const ConversionControls& controls)
        : steps_(steps), c_(controls) {
        c_.session.setAbandon([this] { abandon(); });
    }
    ~ConversionRun() { c_.session.setAbandon(nullptr); }
    ConversionRun(const ConversionRun&) = delete;
    ConversionRun& operator=(const ConversionRun&) = delete;

    // Lines 108 to 178.
    void convertAll() {
        steps_.run(108, [&] { c_.pointer.set(WindowPointer::Busy); });
        const QByteArray bytes = steps_.value(
            110,
            [&] { return noteTranscoderProblem([&] { return c_.session.transcoderBytes(); }); },
            QByteArray());
        steps_.run(112, [&] {
            noteTranscoderProblem([&] {
                transcoder_.prepare(bytes);
                return 0;
            });
        });
        const int rows = steps_.value(
            114, [&] { return c_.jobs.JobCount(); }, 0);
        RunObserver* observer = c_.session.observer();
        if (observer)
            observer->runStarted(rows);
        int converted = 0;
        for (int i = 1; i <= rows; ++i)
            converted += convertRow(i) ? 1 : 0;
        if (observer)
            observer->runEnded(converted, rows - converted);
        steps_.run(170, [&] { transcoder_.remove(); });
        steps_.run(172, [&] { c_.pointer.set(WindowPointer::Default); });
        steps_.run(174, [&] { c_.progressBar.setBarValue(0); });
        steps_.run(176, [&] { c_.progressBar.setBarText(kProgressBarIdleText); });
        steps_.run(178, [&] { c_.dialogs.message(QStringLiteral("Done.")); });
    }

private:
    // Keeps the reason why the transcoder is not ready, for the details of every row.
    template <typename Action> auto noteTranscoderProblem(Action&& action) -> decltype(action()) {
        try {
            return action();
        } catch (const Failure& failure) {
            // The first reason is the one that counts: a later step fails for lack of it.
            if (transcoderProblem_.isEmpty())
                transcoderProblem_ = failure.description();
            throw;
        }
    }

    // Lines 116 to 166 for the row at position i, read afresh at every step that needs it.
    // Returns whether the row was converted.
    bool convertRow(int i) {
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
        // Lines 158 and 160: the row's source opened and checked and its hidden output
        // made. A row that cannot be converted fails here with the reason, without starting
        // the transcoder.
        QString why;
        steps_.run(158, [&] {
            try {
                prepareRow(i, source, outputPath, transcoderPath);
            } catch (const Failure& failure) {
                why = failure.description();
            }
        });

        bool converted = false;
        steps_.run(162, [&] {
            if (output_)
                converted = runTranscoder(source, why);
        });
        output_.reset();
        source_.reset();

        if (steps_.testOrEnter(164, [&] { return !converted; })) {
            steps_.run(166, [&] {
                c_.dialogs.message(QStringLiteral("Failed to convert ") + c_.jobs.JobPath(i) +
                                       QStringLiteral("."),
                                   why.isEmpty() ? QStringLiteral("The row stopped at a failure "
                                                                  "of the program.")
                                                 : why);
            });
        }
        return converted;
    }

    // Opens and checks what a row reads and makes its hidden output; throws a failure that
    // says why the row cannot be converted.
    void prepareRow(int row, const QString& source, const QString& outputPath,
                    const QString& transcoderPath) {
        if (source.isEmpty())
            throw RowFailure(QStringLiteral("The row could not be read."));
        if (outputPath.isEmpty())
            throw RowFailure(QStringLiteral("No output folder is selected."));
        source_.emplace(source);
        if (transcoderPath.isEmpty())
            throw RowFailure(QStringLiteral("The transcoder could not be made ready: %1")
                                 .arg(transcoderProblem_));
        output_.emplace(outputPath, source_->identity(), written_,
                        [this, row](const FileIdentity& file) { return isLaterSource(row, file); });
    }

    // Runs the row's transcoder and puts its result in place; else says why not.
    bool runTranscoder(const QString& source, QString& why) {
        RunOutcome outcome;
        try {
            outcome = transcoder_.run([&](const QString& program) {
                // The link lives beside the transcoder, in the run's private folder.
                const SourceLink input(QFileInfo(program).path(), source, source_->descriptor());
                return start(TranscoderCommand(program, input.path(), source_->descriptor(),
                                               output_->descriptor()));
            });
        } catch (const Failure& failure) {
            why = failure.description();
            return false;
        }
        why = RowVerdict(source, outcome, output_->state(), c_.session.writeLimits(),
                         output_->folderShown());
        if (!why.isEmpty())
            return false;
        try {
            written_.add(output_->commit(), source_->identity());
            return true;
        } catch (const Failure& failure) {
            why = failure.description();
            return false;
        }
    }

    // Whether the file is the source of a row after this one. The rows' sources are looked
    // up once, when first asked (only where an output name already holds a file), and again
    // when the list's length changed: one look-up per row, not one per row and output.
    bool isLaterSource(int row, const FileIdentity& file) {
        const int count = c_.jobs.JobCount();
        if (!lastRowOfSource_ || sourcesLookedUp_ != count) {
            lastRowOfSource_.emplace();
            for (int position = 1; position <= count; ++position)
                if (const std::optional<FileIdentity> source =
                        FileIdentityOf(c_.jobs.JobPath(position)))
                    lastRowOfSource_->insert(*source, position);
            sourcesLookedUp_ = count;
        }
        return lastRowOfSource_->value(file, 0) > row;
    }

    RunOutcome start(const ProcessCommand& command) {
        TextProgressBar& bar = c_.progressBar;
        WaitOptions wait;
        wait.bar = &bar;
        wait.barText = bar.barText();
        wait.barValue = static_cast<int>(std::nearbyint(bar.barValue()));
        wait.jobCount = c_.jobs.JobCount();
        wait.pollIntervalMs = c_.session.pollIntervalMs();
        wait.runningPid = &runningPid_;
        wait.watchedFd = output_->descriptor();
        wait.limits = c_.session.writeLimits();
        return RunAndWait(command, wait);
    }

    // The program ends in the middle of the run: nothing half-made stays behind.
    void abandon() {
        StopProcess(runningPid_);
        runningPid_ = 0;
        if (output_)
            output_->discard();
        transcoder_.remove();
    }

    ProtectedSteps& steps_;
    const ConversionControls& c_;
    TranscoderFile transcoder_;
    QString transcoderProblem_;
    WrittenFiles written_;
    std::optional<QHash<FileIdentity, int>> lastRowOfSource_;
    int sourcesLookedUp_ = 0;
    // The row's source and output while the row is under way.
    std::optional<SourceFile> source_;
    std::optional<OutputFile> output_;
    qint64 runningPid_ = 0;
};

} // namespace

QString OutputFileName(const QString& sourcePath, QChar separator) {
    const QString name = GetFileNamePart(sourcePath, separator);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.left(dot)) + QStringLiteral(".mp3");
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
