#pragma once

#include <QString>

// Wildcard matching as the folder search does it: "*" any run of characters, "?" any one
// character, letter case ignored; a pattern ending in ".*" also matches a name without a
// dot, so "*.*" matches every name.
bool WildcardMatch(const QString& name, const QString& pattern);

// Natural order of names: letter case ignored, runs of digits compared by value, so
// "Part 2" comes before "Part 10". Ties are broken by the plain character order.
bool NaturalLess(const QString& left, const QString& right);
