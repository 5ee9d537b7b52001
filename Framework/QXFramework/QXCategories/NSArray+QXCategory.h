#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

// Comparison answers as compare: gives them.
inline constexpr int NSOrderedAscending = -1;
inline constexpr int NSOrderedSame = 0;
inline constexpr int NSOrderedDescending = 1;
// The index answered when nothing is found.
inline constexpr qsizetype NSNotFound = -1;

// Compares pairwise up to the shorter length; the first pair that differs decides; when every
// pair is the same, the shorter list comes first (equal lengths are the same). Elements that
// can't be compared count as the same.
int lexicographicCompare(const QVariantList& list, const QVariantList& other);
// The same with `compare` (receiver's element, other's element) → an ordering as above.
int lexicographicCompareUsingSelector(const QVariantList& list, const QVariantList& other,
                                      const std::function<int(const QVariant&, const QVariant&)>& compare);

// The index of the first element that is a text equal to `text` without regard to case;
// NSNotFound when there is none.
qsizetype indexOfObjectByInsensitiveComparison(const QVariantList& list, const QString& text);
