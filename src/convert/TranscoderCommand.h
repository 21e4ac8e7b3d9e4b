#pragma once

#include "convert/ProcessRunner.h"

#include <QString>

// The input formats that the transcoder may read: containers and audio formats of media
// files. Playlists, lists of other files, image sequences, devices and virtual inputs are
// not among them, so a crafted file cannot send the transcoder to other files, to the
// network or to a device, nor make it write for ever.
QStringList MediaFormats();

// The argument vector that is started for one row: the transcoder reads the open source
// file and writes MP3 into the open output file, both inherited as descriptors, so no name
// is opened twice:
//   -nostdin -protocol_whitelist file -format_whitelist FORMATS -i /dev/fd/S -r 29.97
//   -f mp3 -y /dev/fd/O
ProcessCommand TranscoderCommand(const QString& transcoderPath, int sourceFd, int outputFd);

// True when the transcoder's output tells of a failure to write its output file. ffmpeg 5.1
// exits with code 0 after "Error writing trailer of OUTPUT: No space left on device" and
// "Error closing file OUTPUT: ..."; later versions also exit with an error code.
bool ReportsWriteFailure(const QString& transcoderOutput);

// True when the transcoder's output tells that it refused the input's format or a protocol
// that the input asked for.
bool ReportsRefusedInput(const QString& transcoderOutput);
