// Input: one conference record as the server sends it. The first byte picks the packet type
// among the fixed-layout conference notices; the rest is the body, in a buffer of its own
// exact size, read by the connection's dispatch.
#include "fuzz/protocol/FuzzNetwork.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_protocol::setUpOnce();
    if (size == 0)
        return 0;
    static const std::uint32_t kTypes[] = {69, 70, 71, 80, 82, 83, 84, 87, 102, 146, 147, 148, 149};
    const std::uint32_t type = kTypes[data[0] % std::size(kTypes)];
    const std::vector<char> body(data + 1, data + size);
    fuzz_protocol::FuzzNetwork fuzz;
    fuzz.network->QX_dispatchPacketWithData(type, QByteArrayView(body.data(), qsizetype(body.size())));
    return 0;
}
