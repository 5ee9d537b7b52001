#pragma once

#include <QByteArray>

namespace peer {

// `data` as a gzip stream (Content-Encoding: gzip), compressed as hard as zlib can.
QByteArray gzipOf(const QByteArray& data);

} // namespace peer
