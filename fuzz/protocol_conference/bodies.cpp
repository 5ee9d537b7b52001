// Input: one protocol-buffer body of a conference text, a membership notice, a text from a
// phone, a server event, an error report, the access token or the account settings. The first
// byte picks the packet type; the rest goes through the connection's dispatch.
#include "fuzz/protocol/FuzzNetwork.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_protocol::setUpOnce();
    if (size == 0)
        return 0;
    static const std::uint32_t kTypes[] = {132, 136, 140, 142, 155, 158, 159, 163, 165};
    const std::uint32_t type = kTypes[data[0] % std::size(kTypes)];
    const std::vector<char> body(data + 1, data + size);
    fuzz_protocol::FuzzNetwork fuzz;
    fuzz.network->QX_dispatchPacketWithData(type, QByteArrayView(body.data(), qsizetype(body.size())));
    return 0;
}
