#include "platform/FileNames.h"

#include <QFile>
#include <algorithm>

bool DecodeFileName(const char* native, qsizetype length, QString& text) {
    // Plain ASCII, by far the most common name, stands for itself.
    if (std::all_of(native, native + length,
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        text = QString::fromLatin1(native, length);
        return true;
    }
    const QByteArray bytes(native, length);
    text = QFile::decodeName(bytes);
    return QFile::encodeName(text) == bytes;
}
