#pragma once

#include "convert/ProcessRunner.h"

#include <QString>
#include <optional>

// The argument vector that is started for one row: the transcoder reads the open source
// file through its link (SourceLink) and writes MP3 into the open output file, both inherited
// as descriptors, so no name is opened twice:
//   -nostdin -protocol_whitelist file -format_whitelist FORMATS -i PRIVATE/source.EXT
//   -r 29.97 -f mp3 -y /dev/fd/O
// FORMATS are the formats that are read (ReadInputFormats); the protocol list lets the
// transcoder open files only, never the network, whatever a format would ask for.
ProcessCommand TranscoderCommand(const QString& transcoderPath, const QString& input, int sourceFd,
                                 int outputFd);

// True when the transcoder's output tells of a failure to write its output file. ffmpeg 5.1
// exits with code 0 after "Error writing trailer of OUTPUT: No space left on device" and
// "Error closing file OUTPUT: ..."; later versions also exit with an error code.
bool ReportsWriteFailure(const QString& transcoderOutput);

// What the transcoder refused to read, from its own line: the format that it detected
// ("[hls @ 0x…] Format not on whitelist 'LIST'") or the protocol that a format asked for
// ("[http @ 0x…] Protocol 'http' not on whitelist 'file'!"). Only lines that the transcoder
// starts itself count, not tags it prints, whose lines are indented.
struct RefusedInput {
    // The detected format's name as the transcoder names it, for a refused format.
    QString format;
    // The protocol's name, for a refused protocol.
    QString protocol;
};
std::optional<RefusedInput> RefusedInputIn(const QString& transcoderOutput);
