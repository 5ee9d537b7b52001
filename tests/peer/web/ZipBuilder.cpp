/*
 * Builds zip archives in memory, byte by byte. Entries queue up in the order they were added, and
 * build() walks them once while filling two buffers side by side: the local headers with their
 * data, and the central directory, which goes after them and is closed by the end record. Names,
 * duplicates and sizes pass through unchecked, so an archive says just what the caller gave it.
 */
#include "tests/peer/web/ZipBuilder.h"

#include <zlib.h>

namespace peer {

namespace {

// Zip fields are little-endian whatever the host: 0x0314 goes out as 14 03.
void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xff)).append(char((value >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// Window bits of -15 make zlib write a bare deflate stream without its own header and checksum, as
// zip method 8 wants it. deflateBound gives room enough for a single Z_FINISH call, and total_out
// then trims the rest.
QByteArray rawDeflate(const QByteArray& data)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

ZipBuilder& ZipBuilder::add(const QByteArray& name, const QByteArray& data, bool deflate)
{
    entries_.append({name, data, deflate});
    return *this;
}

ZipBuilder& ZipBuilder::addLink(const QByteArray& name, const QByteArray& target)
{
    entries_.append({name, target, false, true});
    return *this;
}

QByteArray ZipBuilder::build() const
{
    QByteArray out;
    QByteArray directory;
    for (const Entry& entry : entries_) {
        // The checksum covers the unpacked bytes, also for a deflated entry.
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()),
                                  static_cast<uInt>(entry.data.size()));
        const QByteArray stored = entry.deflate ? rawDeflate(entry.data) : entry.data;
        const quint32 method = entry.deflate ? 8 : 0;
        // Taken before the local header is written, since the directory points back to that
        // header's first byte.
        const quint32 offset = static_cast<quint32>(out.size());
        // These fields stand in the same order in both headers, so one lambda keeps the two in
        // step.
        auto common = [&](QByteArray& header) {
            put16(header, 20);     // version needed
            put16(header, 0);      // flags
            put16(header, method);
            put16(header, 0);      // time
            put16(header, 0x21);   // date
            put32(header, crc);
            put32(header, static_cast<quint32>(stored.size()));
            put32(header, static_cast<quint32>(entry.data.size()));
            put16(header, static_cast<quint32>(entry.name.size()));
            put16(header, 0);      // extra length
        };
        put32(out, 0x04034b50);
        common(out);
        out.append(entry.name).append(stored);

        put32(directory, 0x02014b50);
        put16(directory, entry.link ? (3u << 8) | 20u : 20u); // version made by (3: Unix)
        common(directory);
        put16(directory, 0);  // comment length
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        // The upper 16 bits are the Unix mode, here a symbolic link with permissions 777; the 3 in
        // "version made by" tells a reader to take them so.
        put32(directory, entry.link ? 0120777u << 16 : 0u); // external attributes
        put32(directory, offset);
        directory.append(entry.name);
    }
    const quint32 directoryOffset = static_cast<quint32>(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint32>(entries_.size()));
    put16(out, static_cast<quint32>(entries_.size()));
    put32(out, static_cast<quint32>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

} // namespace peer
