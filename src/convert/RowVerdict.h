#pragma once

#include "convert/OutputFile.h"
#include "convert/ProcessRunner.h"

#include <QString>

// Whether a row was converted, decided in this one place: the transcoder started, ended by
// itself with code 0 and told of no failure to write or refused input, and the file made
// for it is still under its name, a regular file, and not empty. Returns the empty text
// for a converted row; else why not, first in the program's own words naming the source
// (the transcoder's lines name the files it was handed, not their paths), then the
// transcoder's last lines.
QString RowVerdict(const QString& source, const RunOutcome& outcome, const OutputState& output);
