#pragma once

#include "core/PathHelpers.h"

#include <QString>

class ConversionSession;
class Dialogs;
class JobRows;
class QAbstractButton;
class QLineEdit;
class TextProgressBar;
class WindowPointer;

// What the conversion run reads and drives. The options and the folder text are read
// afresh for every row, so that a change during a run applies to the rows not reached yet.
struct ConversionControls {
    const JobRows& jobs;
    const QAbstractButton& option1;
    const QAbstractButton& option2;
    const QLineEdit& text1;
    TextProgressBar& progressBar;
    WindowPointer& pointer;
    Dialogs& dialogs;
    // The transcoder's source, and where the run under way can be abandoned from.
    ConversionSession& session;
};

// "Start Converting": runs the transcoder once per row of the job list, in list order,
// and reports every row without a result, with the reason in the message's details. Each
// row's source is opened once (SourceFile) and its result written into a hidden file that
// replaces the output file only when the row is converted (OutputFile, RowVerdict). busy is the
// window's conversion busy flag: a click while it is set returns at once. Failures of single steps
// are reported with the step's line number and the run goes on.
void PushButton2_Click(bool& busy, const ConversionControls& controls);

// The output file's name: the source's file name with its last extension replaced by
// ".mp3"; a name without any "." gets ".mp3" appended.
QString OutputFileName(const QString& sourcePath, QChar separator = NativeSeparator());
