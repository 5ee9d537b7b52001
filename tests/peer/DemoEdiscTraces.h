#pragma once

#include <QStringView>

namespace peer {

// The most public links a demo hands out: a link number past it names no link of a demo (a text
// that only looks like one), and the counter goes past any number up to it without overflowing.
inline constexpr int kMostPublicLinks = 999999;

// The highest public-link number of the demo's own e-disc addresses in `text` (0: none): those
// that begin with `linkBase` ("https://127.0.0.1:<port>/p/"), each number up to kMostPublicLinks.
// The archive's texts still show the links handed out when the record that counted them is lost.
int highestPublicLinkIn(QStringView text, QStringView linkBase);

} // namespace peer
