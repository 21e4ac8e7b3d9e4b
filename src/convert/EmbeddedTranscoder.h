#pragma once

#include <QByteArray>
#include <QString>

// The bytes of the ffmpeg executable that the build embedded. Throws when they cannot be
// read.
QByteArray EmbeddedTranscoderBytes();

// Where a conversion run writes the transcoder: the folder named by TEMP when it is set,
// else the system's temporary folder, followed by the executable's name.
QString TranscoderPath();
