#pragma once

#include <QByteArray>
#include <QString>

// The file name or path given as the platform's bytes, as text: true when the bytes are valid
// in the file-name encoding. Bytes that are not would decode into a text that names a
// different file (U+FFFD in place of the bad bytes), which may even exist; the caller leaves
// such a name out.
bool DecodeFileName(const char* native, qsizetype length, QString& text);
inline bool DecodeFileName(const QByteArray& native, QString& text) {
    return DecodeFileName(native.constData(), native.size(), text);
}
