#include "samples/Scramble.h"

#include "platform/EventPump.h"
#include "platform/Failure.h"

#include <QByteArray>

namespace {

// Pending events are handled once per this many bytes: often enough to keep the window
// responsive, rarely enough that a long list is not slowed down by the event queue.
constexpr qsizetype kBytesPerEventPump = 4096;

QByteArray KeyBytes(const QString& key) {
    QByteArray bytes = key.toUtf8();
    if (bytes.isEmpty())
        throw Failure(FailureNumber::InvalidCall, QStringLiteral("Invalid procedure call"));
    return bytes;
}

// Applies step to every byte together with its key byte, handling events along the way.
template <typename Step>
QByteArray Walk(const QByteArray& bytes, const QByteArray& key, Step step) {
    QByteArray result(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % kBytesPerEventPump == 0)
            DoEvents();
        const int a = static_cast<unsigned char>(bytes[i]);
        const int b = static_cast<unsigned char>(key[i % key.size()]);
        result[i] = static_cast<char>(step(a, b));
    }
    return result;
}

} // namespace

QString ScrambleText(const QString& text, const QString& key) {
    const QByteArray scrambled = Walk(text.toUtf8(), KeyBytes(key), [](int a, int b) {
        const int v = a + b;
        return v > 255 ? v - 255 : v;
    });
    return QString::fromLatin1(scrambled);
}

QString UnscrambleText(const QString& text, const QString& key) {
    const QByteArray keyBytes = KeyBytes(key);
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t code = text[i].unicode();
        if (code > 255)
            throw Failure(FailureNumber::InvalidCall,
                          QStringLiteral("Invalid procedure call: the stored list is damaged"));
        bytes[i] = static_cast<char>(code);
    }
    const QByteArray plain = Walk(bytes, keyBytes, [](int a, int b) {
        const int v = a - b;
        return v < 1 ? v + 255 : v;
    });
    return QString::fromUtf8(plain);
}
