/*
 * Decodes file names from the platform's bytes only when the text encodes back to the same bytes,
 * and spells out undecodable names byte by byte.
 */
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
    // The round trip is the test: a name whose bad bytes became U+FFFD encodes to other bytes and
    // is refused.
    return QFile::encodeName(text) == bytes;
}

QString EscapedFileName(const QByteArray& native) {
    QString text;
    if (DecodeFileName(native, text))
        return text;
    text.clear();
    for (const char c : native) {
        const auto byte = static_cast<unsigned char>(c);
        // E.g. a byte 0xE9 shows as \xe9 and a tab as \x09, two lowercase hex digits each.
        if (byte >= 0x20 && byte < 0x7f)
            text.append(QLatin1Char(c));
        else
            text.append(QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0')));
    }
    return text;
}
