/*
 * Matches file names against patterns with * and ? without regard to case, and orders names
 * naturally. WildcardMatch compares ASCII text by lowering its capitals and other text after case
 * folding both sides. On a miss it retries a pattern ending in ".*" against a dotless name with a
 * dot appended. NaturalLess orders digit runs by numeric value and other characters by case-folded
 * value, with plain string order breaking ties.
 */
#include "joblist/Wildcard.h"

#include <algorithm>

namespace {

// same(patternCharacter, nameCharacter) compares two characters that are not wildcards.
template <typename Same> bool MatchWith(QStringView name, QStringView pattern, Same same) {
    qsizetype n = 0, p = 0;
    // starPattern is the last star seen in the pattern, and starName the name position where that
    // star's share of the name ends; -1 means no star yet.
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
            // Backtracking: the last star takes one more name character and the rest of the
            // pattern is tried again. With "*b" on "ab", "b" fails against "a", so the star takes
            // "a" and "b" then matches.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name.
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

int CompareNatural(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype si = i, sj = j;
            // Leading zeros are skipped, so "007" and "7" compare as equal numbers.
            while (si < a.size() && a[si].isDigit() && a[si].digitValue() == 0)
                ++si;
            while (sj < b.size() && b[sj].isDigit() && b[sj].digitValue() == 0)
                ++sj;
            qsizetype ei = si, ej = sj;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // A longer run of significant digits is the larger number, so "10" sorts after "9".
            if (ei - si != ej - sj)
                return ei - si < ej - sj ? -1 : 1;
            // By digit value, so that runs in different scripts of digits compare as numbers.
            for (qsizetype k = 0; k < ei - si; ++k) {
                const int da = a[si + k].digitValue();
                const int db = b[sj + k].digitValue();
                if (da != db)
                    return da < db ? -1 : 1;
            }
            i = ei;
            j = ej;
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
        // "README" against "*.*" fails, then "README." matches, so a name without a dot counts as
        // having an empty extension.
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
    // Names that are equal in natural order, such as "a01" and "a1" or "A" and "a", fall back to
    // plain comparison so that the order stays strict.
    return order != 0 ? order < 0 : left < right;
}
