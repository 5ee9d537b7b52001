#pragma once

#include <QStringView>

namespace peer {

// The highest public-link number of the e-disc addresses ("…/p/N") in `text` (0: none): the
// archive's texts still show the links handed out when the record that counted them is lost.
int highestPublicLinkIn(QStringView text);

} // namespace peer
