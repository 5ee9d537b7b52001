// Input: the game server's byte stream. The first byte chooses the size of the pieces it
// arrives in; the reader cuts it into messages, each parsed as the client parses it. A message
// never holds a zero byte or exceeds 64 KiB, pieces of any size give the same messages, and a
// parsed message always has its handler.
#include "platform/net/GameServerFrameReader.h"
#include "platform/net/GameServerMessage.h"

#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

QList<QByteArray> cut(QByteArrayView stream, qsizetype piece, bool& overlong)
{
    net::GameServerFrameReader reader;
    QList<QByteArray> messages;
    for (qsizetype at = 0; at < stream.size() && !reader.isStopped(); at += piece)
        reader.feed(stream.sliced(at, std::min(piece, stream.size() - at)), [&](QByteArrayView message) {
            if (message.size() > net::GameServerFrameReader::kMaxMessageLength || message.contains('\0'))
                __builtin_trap();
            messages << message.toByteArray();
            return true;
        });
    if (reader.pendingLength() > net::GameServerFrameReader::kMaxMessageLength)
        __builtin_trap();
    overlong = reader.isOverlong();
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    bool overlongInPieces = false;
    bool overlongWhole = false;
    const QList<QByteArray> inPieces = cut(stream, piece, overlongInPieces);
    const QList<QByteArray> whole = cut(stream, stream.size() + 1, overlongWhole);
    if (inPieces != whole || overlongInPieces != overlongWhole)
        __builtin_trap();
    for (const QByteArray& text : whole)
        if (const auto message = net::GameServerMessage::fromText(text))
            if (message->handler.isEmpty())
                __builtin_trap();
    return 0;
}
