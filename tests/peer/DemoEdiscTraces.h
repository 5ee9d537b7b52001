#pragma once

#include <QString>
#include <QStringView>

namespace peer {

// The e-disc's ticket and public-link numbers that traces outside the record still show, so that
// a record lost or damaged does not give one of them again.
struct EdiscNumbersSeen {
    int ticket = 0;
    int publicLink = 0;
};

// The highest public-link number of the e-disc addresses ("…/p/N") in `text` (0: none).
int highestPublicLinkIn(QStringView text);

// The highest numbers the e-disc's own files under `folder` show (none there: 0): in each JSON
// file, a member whose name holds "ticket" and whose value is a number (or its decimal text) is
// a ticket's, one whose name holds "publink" or "publicLink" a public link's, and any text names
// the public links of the addresses in it.
EdiscNumbersSeen ediscNumbersSeen(const QString& folder);

} // namespace peer
