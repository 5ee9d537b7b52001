#pragma once

#include <QString>

class QXUtils {
public:
    // A new universally unique identifier: 36 characters, upper-case hexadecimal digits in
    // groups of 8, 4, 4, 4 and 12 joined by "-".
    static QString uniqueUID();
};
