#pragma once

#include <QString>

namespace qxtest {

// The file at `path` cannot be written for a while, as on a full disk (for root too): a folder
// stands where a new version would be renamed to, the file's content kept aside meanwhile (a
// file not there yet is blocked as well). Whether it is blocked.
bool blockFile(const QString& path);
// The file as it was before blockFile (none when there was none); whether it is.
bool unblockFile(const QString& path);

} // namespace qxtest
