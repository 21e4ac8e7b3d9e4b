/*
 * Tests WildcardMatch and NaturalLess from the table rows and from repeated sorting. The matching
 * rows show the following rules. Case is ignored, with Unicode case folding on both sides. "?"
 * stands for exactly one character and "*" for any run of characters. "*.*" accepts any name, even
 * one with no dot, while "name.*" accepts the bare name. An empty pattern matches nothing. Each
 * ordering row is checked as a strict order: less one way, not the other way, and never less than
 * itself.
 */
#include "TestMain.h"
#include "search/Wildcard.h"

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

// Has no fixtures; each test function is independent.
class WildcardTest : public QObject {
    Q_OBJECT
private slots:
    void matching_data();
    void matching();
    void naturalOrder_data();
    void naturalOrder();
    void sortingGivesOneOrder();
};

void WildcardTest::matching_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("extension") << "clip.flv"
                               << "*.flv" << true;
    QTest::newRow("extension in capitals") << "CLIP.FLV"
                                           << "*.flv" << true;
    QTest::newRow("pattern in capitals") << "clip.flv"
                                         << "*.FLV" << true;
    QTest::newRow("non-Latin letter case")
        << QString::fromUtf8("ÄRGER.flv") << QString::fromUtf8("ärger.*") << true;
    QTest::newRow("non-Latin name, plain pattern")
        << QString::fromUtf8("ВИДЕО.FLV") << u"*.flv"_s << true;
    QTest::newRow("plain name, pattern with a letter that folds into a plain one")
        << u"kelvin.flv"_s << u"\u212Aelvin.*"_s << true;
    QTest::newRow("plain name, non-Latin pattern")
        << u"clip.fle"_s << QString::fromUtf8("clip.flé") << false;
    QTest::newRow("capital letters only in the pattern, no match")
        << u"clip.flv"_s << u"CLIP.MP3"_s << false;
    QTest::newRow("other extension") << "clip.mp3"
                                     << "*.flv" << false;
    // The pattern must match the whole name, so a trailing ".part" fails.
    QTest::newRow("extension not at the end") << "clip.flv.part"
                                              << "*.flv" << false;
    // Here "*" may be empty, but the name still lacks the dot the pattern needs.
    QTest::newRow("bare extension is no name") << "flv"
                                               << "*.flv" << false;
    QTest::newRow("star-dot-star, one dot") << "notes.txt"
                                            << "*.*" << true;
    QTest::newRow("star-dot-star, no dot") << "README"
                                           << "*.*" << true;
    QTest::newRow("star-dot-star, leading dot") << ".hidden"
                                                << "*.*" << true;
    QTest::newRow("star-dot-star, trailing dot") << "name."
                                                 << "*.*" << true;
    QTest::newRow("star-dot-star, two dots") << "a.tar.gz"
                                             << "*.*" << true;
    QTest::newRow("name-dot-star, no dot") << "readme"
                                           << "README.*" << true;
    QTest::newRow("name-dot-star, other name") << "readme2"
                                               << "readme.*" << false;
    QTest::newRow("question mark, one character") << "clip7.flv"
                                                  << "clip?.flv" << true;
    QTest::newRow("question mark, two characters") << "clip17.flv"
                                                   << "clip?.flv" << false;
    QTest::newRow("question mark, no character") << "clip.flv"
                                                 << "clip?.flv" << false;
    QTest::newRow("star in the middle") << "Part 10 of 12.flv"
                                        << "part*of*.flv" << true;
    // Only the pattern's characters act as wildcards; a star or question mark in the name is an
    // ordinary character.
    QTest::newRow("literal star in the name") << "*ax"
                                              << "*x" << true;
    QTest::newRow("literal question mark in the name") << "why?.flv"
                                                       << "*?.flv" << true;
    QTest::newRow("star alone") << "anything at all"
                                << "*" << true;
    // An empty pattern matches nothing.
    QTest::newRow("empty pattern") << "clip.flv"
                                   << "" << false;
    QTest::newRow("exact name") << "Clip.flv"
                                << "clip.flv" << true;
}

void WildcardTest::matching() {
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(WildcardMatch(name, pattern), matches);
}

void WildcardTest::naturalOrder_data() {
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("numbers by value") << "Part 2"
                                      << "Part 10";
    QTest::newRow("letter case ignored") << "apple"
                                         << "Banana";
    QTest::newRow("same but for case: capital first") << "Part 2"
                                                      << "part 2";
    QTest::newRow("same number, leading zeros first") << "x 007"
                                                      << "x 7";
    QTest::newRow("second number decides") << "a1b2"
                                           << "a1b10";
    // Both numbers overflow a 64-bit integer, yet they still compare by value.
    QTest::newRow("numbers beyond 64 bits") << "track 99999999999999999999"
                                            << "track 100000000000000000000";
    QTest::newRow("other script of digits") << QString::fromUtf8("x \u0662") // Arabic-Indic 2
                                            << "x 3";
    QTest::newRow("prefix first") << "clip"
                                  << "clip 1";
    // The empty name comes before any other name.
    QTest::newRow("empty first") << ""
                                 << "a";
    QTest::newRow("dot before letters") << ".hidden.flv"
                                        << "a.flv";
}

// Each row checks all three properties that std::sort needs from a comparison on that pair.
void WildcardTest::naturalOrder() {
    QFETCH(QString, left);
    QFETCH(QString, right);
    QVERIFY(NaturalLess(left, right));
    QVERIFY(!NaturalLess(right, left));
    QVERIFY(!NaturalLess(left, left));
}

// Twenty shuffles from a fixed seed must each sort back to the same list. That only holds if
// NaturalLess is a strict weak order with no ties among these names. "Clip 2.flv" comes before
// "clip 02b.flv": 2 and 02 are equal, so the text that follows decides, and a dot sorts before a
// letter.
void WildcardTest::sortingGivesOneOrder() {
    const QStringList expected{u".hidden"_s,    u"Clip"_s,        u"clip"_s,
                               u"clip 1.flv"_s, u"Clip 2.flv"_s,  u"clip 02b.flv"_s,
                               u"clip 3.flv"_s, u"clip 10.flv"_s, u"clip 100.flv"_s,
                               u"clip a.flv"_s, u"Zebra 1.flv"_s, u"zebra 1.flv"_s};
    QStringList names = expected;
    std::mt19937 random(20240501);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(names.begin(), names.end(), random);
        std::sort(names.begin(), names.end(), NaturalLess);
        QCOMPARE(names, expected);
    }
}

QUILLMERE_TEST_MAIN(WildcardTest)
#include "tst_wildcard.moc"
