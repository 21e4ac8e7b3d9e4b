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

// The name as a message shows it: a valid name as its text; in any other, each byte that is
// not printable ASCII as \xHH, so that the user can tell which file is meant.
QString EscapedFileName(const QByteArray& native);
