#pragma once

#include "convert/ProcessRunner.h"

#include <QString>

// The transcoder's command as one line of text, as it is shown to people:
// the transcoder path, "  -i ", the quoted source, " -r 29.97  -y ", the quoted output.
QString TranscoderCommandLine(const QString& transcoderPath, const QString& sourcePath,
                              const QString& outputPath);

// The argument vector that is actually started: -i source -r 29.97 -y output. Relative
// paths are made absolute, so that no path can be read as an option.
ProcessCommand TranscoderCommand(const QString& transcoderPath, const QString& sourcePath,
                                 const QString& outputPath);

// True when the transcoder's output tells of a failure to write its output file. ffmpeg 5.1
// exits with code 0 after "Error writing trailer of OUTPUT: No space left on device" and
// "Error closing file OUTPUT: ..."; later versions also exit with an error code.
bool ReportsWriteFailure(const QString& transcoderOutput);
