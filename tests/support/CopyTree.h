#pragma once

#include <QString>

namespace qxtest {

// The folder `from` with all it holds copied to `to` (made when missing), as a kill would leave
// it for the next run; whether all of it was copied.
bool copyTree(const QString& from, const QString& to);

} // namespace qxtest
