// Input: the first byte sets the size of the pieces the rest arrives in (1 to 256 bytes), the rest
// is what a client sends on one connection. The requests read (heads and bodies) and the fault
// must not depend on how the bytes were cut, every head must be a sound one, and no body may
// give more bytes than its length.
#include "tests/peer/web/HttpRequestReader.h"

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
    peer::HttpRequestReader reader;
    Read read;
    bool inRequest = false;
    qint64 expected = 0;
    QByteArray body;
    for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
        reader.add(bytes.mid(at, pieceSize));
        for (;;) {
            if (inRequest && reader.bodyLeft() == 0) {
                if (body.size() != expected)
                    std::abort();
                read.requests.back() += body;
                body.clear();
                inRequest = false;
            }
            if (!inRequest) {
                const auto head = reader.takeHead();
                if (!head)
                    break;
                if (head->method.isEmpty() || head->target.isEmpty() || head->bodyLength < 0)
                    std::abort();
                if (head->target.front() != '/' && head->target != "*")
                    std::abort();
                if (reader.fault() != peer::HttpRequestReader::Fault::None)
                    std::abort();
                read.requests.append(head->method + ' ' + head->target + '\n');
                expected = head->bodyLength;
                inRequest = true;
                continue;
            }
            const qint64 left = reader.bodyLeft();
            const QByteArray more = reader.takeBody(7);
            if (more.size() > 7 || more.size() > left || reader.bodyLeft() != left - more.size())
                std::abort();
            if (more.isEmpty())
                break;
            body += more;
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
