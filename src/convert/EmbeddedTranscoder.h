#pragma once

#include <QByteArray>

// The bytes of the ffmpeg executable that the build embedded. Throws when they cannot be
// read. Only the program and what converts link it; the conversion run is handed these
// bytes (ConversionSession) and never reads the resource itself.
QByteArray EmbeddedTranscoderBytes();
