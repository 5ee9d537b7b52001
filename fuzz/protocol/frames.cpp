// Input: the IM server's byte stream. The first byte gives the size of the pieces in which the
// rest arrives; each piece sits in a buffer of its own exact size.
#include "fuzz/protocol/FuzzNetwork.h"
#include "protocol/QXFrameReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct CheckingSink : QXFrameSink {
    QXNetwork& network;
    explicit CheckingSink(QXNetwork& n) : network(n) {}
    bool frameReaderDidReadFrame(std::uint32_t type, QByteArrayView body) override
    {
        if (static_cast<std::uint64_t>(body.size()) > QXFrame::kMaxBodyLength)
            __builtin_trap();
        return network.frameReaderDidReadFrame(type, body);
    }
    void frameReaderDidRejectFrame(std::uint32_t type, std::uint32_t length) override
    {
        if (length <= QXFrame::kMaxBodyLength)
            __builtin_trap();
        network.frameReaderDidRejectFrame(type, length);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_protocol::setUpOnce();
    if (size == 0)
        return 0;
    const std::size_t piece = 1 + data[0] % 64;
    fuzz_protocol::FuzzNetwork fuzz;
    CheckingSink sink(*fuzz.network);
    QXFrameReader reader;
    for (std::size_t pos = 1; pos < size && !reader.isStopped(); pos += piece) {
        const std::vector<char> bytes(data + pos, data + std::min(size, pos + piece));
        const qsizetype taken = reader.feed(QByteArrayView(bytes.data(), qsizetype(bytes.size())), sink);
        if (taken > qsizetype(bytes.size()) || (taken < qsizetype(bytes.size()) && !reader.isStopped()))
            __builtin_trap();
    }
    return 0;
}
