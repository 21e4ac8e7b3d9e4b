#include "search/Wildcard.h"

#include <algorithm>

namespace {

// same(patternCharacter, nameCharacter) compares two characters that are not wildcards.
template <typename Same> bool MatchWith(QStringView name, QStringView pattern, Same same) {
    qsizetype n = 0, p = 0;
    qsizetype starPattern = -1, starName = 0;
    while (n < name.size()) {
        // The star comes first: a name may hold a literal "*", which the star must not
        // consume as a plain character.
        if (p < pattern.size() && pattern[p] == u'*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == u'?' || same(pattern[p], name[n]))) {
            ++n;
            ++p;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

bool MatchFolded(QStringView name, QStringView pattern) {
    return MatchWith(name, pattern, [](QChar a, QChar b) { return a == b; });
}

bool IsAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

char16_t AsciiLower(QChar c) {
    const char16_t code = c.unicode();
    return code >= u'A' && code <= u'Z' ? code + (u'a' - u'A') : code;
}

// The end of the run of digits that starts at from.
qsizetype DigitRunEnd(QStringView text, qsizetype from) {
    while (from < text.size() && text[from].isDigit())
        ++from;
    return from;
}

// The first position in [from, end) that holds no zero digit.
qsizetype SkipLeadingZeros(QStringView text, qsizetype from, qsizetype end) {
    while (from < end && text[from].digitValue() == 0)
        ++from;
    return from;
}

// Compares the runs of digits that start at a[i] and b[j] by their values, leading zeros
// left aside, and moves i and j past them.
int CompareDigitRuns(QStringView a, qsizetype& i, QStringView b, qsizetype& j) {
    const qsizetype endA = DigitRunEnd(a, i);
    const qsizetype endB = DigitRunEnd(b, j);
    const qsizetype startA = SkipLeadingZeros(a, i, endA);
    const qsizetype startB = SkipLeadingZeros(b, j, endB);
    i = endA;
    j = endB;
    const qsizetype length = endA - startA;
    if (length != endB - startB)
        return length < endB - startB ? -1 : 1;
    // By digit value, so that runs in different scripts of digits compare as numbers.
    for (qsizetype k = 0; k < length; ++k) {
        const int da = a[startA + k].digitValue();
        const int db = b[startB + k].digitValue();
        if (da != db)
            return da < db ? -1 : 1;
    }
    return 0;
}

int CompareNatural(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            if (const int order = CompareDigitRuns(a, i, b, j))
                return order;
            continue;
        }
        const QChar ca = a[i].toCaseFolded();
        const QChar cb = b[j].toCaseFolded();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

bool WildcardMatch(const QString& name, const QString& pattern) {
    if (IsAscii(name) && IsAscii(pattern)) {
        // Case folding of plain ASCII only lowers its capitals: no folded copies are made.
        const auto same = [](QChar a, QChar b) { return AsciiLower(a) == AsciiLower(b); };
        if (MatchWith(name, pattern, same))
            return true;
        return pattern.endsWith(QLatin1String(".*")) && !name.contains(QLatin1Char('.')) &&
               MatchWith(QString(name + QLatin1Char('.')), pattern, same);
    }
    const QString foldedName = name.toCaseFolded();
    const QString foldedPattern = pattern.toCaseFolded();
    if (MatchFolded(foldedName, foldedPattern))
        return true;
    return foldedPattern.endsWith(QLatin1String(".*")) && !foldedName.contains(QLatin1Char('.')) &&
           MatchFolded(QString(foldedName + QLatin1Char('.')), foldedPattern);
}

bool NaturalLess(const QString& left, const QString& right) {
    const int order = CompareNatural(left, right);
    return order != 0 ? order < 0 : left < right;
}
