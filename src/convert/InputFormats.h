#pragma once

#include <QString>
#include <QStringList>

// An input format (demuxer) of the transcoder and whether the conversion run lets it read a
// row's source. The run reads what a media file holds and nothing else: a format that opens
// other files, devices or the network, or makes media from a script, is left out, so that a
// crafted file cannot send the transcoder elsewhere nor make it write for ever.
//
// The table in InputFormats.cpp is the one place that decides; a transcoder of a new version
// brings demuxers that are on neither list and that it then refuses to read, until somebody
// decides (docs/ARCHITECTURE.md, "The formats the transcoder reads").
struct InputFormat {
    // The demuxer's names as `ffmpeg -demuxers` prints them, separated by commas.
    const char* names = nullptr;
    // For a left-out format: what such a file is ("an HLS playlist") and what reading it
    // would do ("which reads other files"); both empty for a format that is read.
    const char* what = nullptr;
    const char* why = nullptr;

    bool read() const { return why == nullptr; }
};

// The names of the formats that are read, for the transcoder's format list.
QStringList ReadInputFormats();

// The format of that name, by its whole listed name or by one of its names; nothing for a
// name on neither list.
const InputFormat* FindInputFormat(const QString& name);
