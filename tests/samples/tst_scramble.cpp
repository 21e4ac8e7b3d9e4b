/*
 * Tests ScrambleText and UnscrambleText. Each UTF-8 byte of the text is added to the character
 * code of the key character at the same position, with the key repeating. A sum above 255 loses
 * 255, and each result is stored as one character from 1 to 255. Unscrambling reverses this
 * exactly. The rows cover round trips from empty to very long texts, exact codes for short inputs,
 * Failure on damaged input or an empty key, and timers still firing while long texts are
 * processed.
 */
#include "TestMain.h"
#include "platform/Failure.h"
#include "samples/SampleFiles.h"
#include "samples/Scramble.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// A sample list of the given length at least, of full paths joined by "|".
QString LongList(int minimumLength, const QString& name) {
    // Numbered paths are added until the running length, separators included, reaches the minimum.
    QStringList paths;
    int length = 0;
    for (int number = 1; length < minimumLength; ++number) {
        paths << u"/opt/quillmere/Samples/%1 %2.flv"_s.arg(name).arg(number);
        // The extra 1 counts the "|" that the join puts after each path.
        length += paths.last().size() + 1;
    }
    return paths.join(QLatin1Char('|'));
}

} // namespace

class ScrambleTest : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void scramblingFollowsTheKey_data();
    void scramblingFollowsTheKey();
    void sumOf256IsStoredAsOne();
    void damagedStoredTextFails();
    void emptyKeyFails();
    void windowKeepsHandlingEvents();
};

void ScrambleTest::roundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("one letter") << "a";
    QTest::newRow("shorter than the key") << "abc";
    QTest::newRow("three paths") << "/opt/q/Samples/Sample 1.flv|/opt/q/Samples/Sample 2.flv|"
                                    "/opt/q/Samples/Sample 3.flv";
    QTest::newRow("sum of exactly 256") << QString::fromUtf8("ß"); // second byte 0x9F + 'a'
    QTest::newRow("every Latin-1 letter") << [] {
        QString all;
        for (int code = 1; code <= 255; ++code)
            all += QChar(code);
        return all;
    }();
    QTest::newRow("non-Latin file names")
        << QString::fromUtf8("/home/ü/Видео/клип 1.flv|/home/ü/音楽/映像 2.flv|/tmp/🎬 3.flv");
    // These lengths go past the 16-bit signed and unsigned ranges, counted in characters and then
    // in UTF-8 bytes.
    QTest::newRow("longer than 32,767 characters") << LongList(40000, u"clip"_s);
    QTest::newRow("longer than 65,535 bytes, non-Latin")
        << LongList(70000, QString::fromUtf8("клип"));
}

void ScrambleTest::roundTrip() {
    QFETCH(QString, text);
    const QString scrambled = ScrambleText(text, kSampleKey);
    // There is one scrambled character per UTF-8 byte, so "é" becomes two characters.
    QCOMPARE(scrambled.size(), text.toUtf8().size());
    for (const QChar character : scrambled)
        QVERIFY(character.unicode() >= 1 && character.unicode() <= 255);
    QCOMPARE(UnscrambleText(scrambled, kSampleKey), text);
}

void ScrambleTest::scramblingFollowsTheKey_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("codes");
    // "marigold" = 109 97 114 105 103 111 108 100.
    QTest::newRow("below 256") << "abc" << QList<int>{97 + 109, 98 + 97, 99 + 114};
    QTest::newRow("the key repeats")
        << "AAAAAAAAA" << QList<int>{174, 162, 179, 170, 168, 176, 173, 165, 174};
    QTest::newRow("sums above 255 lose 255") << QString::fromUtf8("é") // bytes 0xC3 0xA9
                                             << QList<int>{195 + 109 - 255, 169 + 97 - 255};
}

void ScrambleTest::scramblingFollowsTheKey() {
    QFETCH(QString, text);
    QFETCH(QList<int>, codes);
    const QString scrambled = ScrambleText(text, kSampleKey);
    QList<int> actual;
    for (const QChar character : scrambled)
        actual << character.unicode();
    QCOMPARE(actual, codes);
}

void ScrambleTest::sumOf256IsStoredAsOne() {
    // The key's second letter "a" (97) plus the second byte of "ß" (0x9F, 159) is 256.
    const QString text = QString::fromUtf8("ß");
    QCOMPARE(text.toUtf8().at(1), char(0x9F));
    const QString scrambled = ScrambleText(text, kSampleKey);
    // 159 + 97 = 256, and subtracting 255 gives 1 rather than 0.
    QCOMPARE(scrambled.at(1).unicode(), char16_t(1));
    QCOMPARE(UnscrambleText(scrambled, kSampleKey), text);
}

void ScrambleTest::damagedStoredTextFails() {
    try {
        // "€" is above 255, so it cannot be a scrambled byte, and unscrambling throws InvalidCall.
        UnscrambleText(QString::fromUtf8("ab€"), kSampleKey);
        QFAIL("a character above 255 was taken");
    } catch (const Failure& failure) {
        QCOMPARE(failure.number(), FailureNumber::InvalidCall);
    }
}

void ScrambleTest::emptyKeyFails() {
    // An empty key is rejected in both directions, even for text that is not empty.
    QVERIFY_THROWS_EXCEPTION(Failure, ScrambleText(u"abc"_s, QString()));
    QVERIFY_THROWS_EXCEPTION(Failure, UnscrambleText(u"abc"_s, QString()));
}

void ScrambleTest::windowKeepsHandlingEvents() {
    // Without a return to the event loop, a due timer fires only when the routine itself
    // lets the window handle its events.
    const QString text = LongList(20000, u"clip"_s);
    // The scrambled text is made before the timer is set, so this call cannot be the one that
    // fires it.
    const QString scrambled = ScrambleText(text, kSampleKey);
    bool fired = false;
    // The test never returns to the event loop between setting the timer and checking it, so the
    // flag can only be set by events that the routine processes itself.
    QTimer::singleShot(0, this, [&] { fired = true; });
    ScrambleText(text, kSampleKey);
    QVERIFY(fired);

    fired = false;
    QTimer::singleShot(0, this, [&] { fired = true; });
    UnscrambleText(scrambled, kSampleKey);
    QVERIFY(fired);
}

QUILLMERE_TEST_MAIN(ScrambleTest)
#include "tst_scramble.moc"
