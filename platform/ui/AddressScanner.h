#pragma once

#include "platform/ui/Range.h"

#include <QList>
#include <QStringView>

namespace ui {

// Finds the web addresses of a text in one pass, in time linear in its length whatever the
// text holds. An address is a start (a scheme "http", "https", "mailto", "file" or "qx" with
// ":/" or U+FFFC and "/", "www" with up to three digits and a dot, or a host-like name with a
// two-to-four-letter ending and "/"), then at least two units, each a character other than a
// blank, a bracket or an angle bracket or a group in brackets (two deep at most); it ends with
// the last unit that is a group or no blank or closing punctuation. Letters match in any case.
class AddressScanner {
public:
    // The addresses of a text, in order; each search goes on after the address it found.
    static QList<Range> rangesInText(QStringView text);
    // Whether an address begins with its scheme; one without is opened over "http://".
    static bool beginsWithScheme(QStringView address);
};

} // namespace ui
