// Input: the first byte sets the size of the pieces the rest arrives in (1 to 256 bytes), the rest
// is what a client sends on one connection. The requests read (heads and bodies) and the fault
// must not depend on how the bytes were cut, every head must be a sound one, and every body must
// have its head's length.
#include "tests/peer/web/WholeRequests.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Read {
    QList<QByteArray> requests;
    peer::HttpRequestReader::Fault fault = peer::HttpRequestReader::Fault::None;
};

Read readInPieces(const QByteArray& bytes, qsizetype pieceSize)
{
    peer::WholeRequests reader;
    Read read;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        // Bodies taken in small pieces too.
        for (const auto& request : reader.add(bytes.mid(at, pieceSize), 7)) {
            const auto& head = request.head;
            if (head.method.isEmpty() || head.target.isEmpty() || request.body.size() != head.bodyLength)
                std::abort();
            if (head.target.front() != '/' && head.target != "*")
                std::abort();
            read.requests.append(head.method + ' ' + head.target + '\n' + request.body);
        }
    }
    read.fault = reader.fault();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const Read whole = readInPieces(bytes, qMax<qsizetype>(bytes.size(), 1));
    const Read cut = readInPieces(bytes, qsizetype(data[0]) + 1);
    if (whole.requests != cut.requests || whole.fault != cut.fault)
        std::abort();
    return 0;
}
