#pragma once

#include "convert/OutputFile.h"
#include "convert/ProcessRunner.h"

#include <QString>

// Whether a row was converted, decided in this one place: the transcoder started, was not
// stopped for stalling or filling the disk (limits, with the output's folder for the
// reason), ended by itself with code 0 and told of no failure to write, and the file made
// for it is still under its name, a regular file, and not empty. Returns the empty text
// for a converted row; else why not, first in the program's own words naming the source
// (the transcoder's lines name the files it was handed, not their paths), then the
// transcoder's last lines. A transcoder that ended with an error after refusing the input
// names the format it found and why that is not read.
QString RowVerdict(const QString& source, const RunOutcome& outcome, const OutputState& output,
                   const WriteLimits& limits, const QString& outputFolder);
