// Input: one packet body as the server sends it. The first byte picks the packet type among
// those the connection reads itself; the body goes through the dispatch, and is decoded as
// every message of the schema, each of which must survive encoding and decoding again.
#include "fuzz/protocol/FuzzNetwork.h"
#include "protocol/wire/WireCodec.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

void checkRoundTrip(const QByteArrayView body)
{
    const auto* file = SrvWelcome::descriptor()->file();
    for (int i = 0; i < file->message_type_count(); ++i) {
        const auto* prototype =
            google::protobuf::MessageFactory::generated_factory()->GetPrototype(file->message_type(i));
        std::unique_ptr<google::protobuf::Message> message(prototype->New());
        if (wire::parseInto(*message, body) != wire::Failure::None)
            continue;
        const QByteArray once = wire::encode(*message);
        std::unique_ptr<google::protobuf::Message> again(prototype->New());
        if (wire::parseInto(*again, once) != wire::Failure::None || wire::encode(*again) != once)
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_protocol::setUpOnce();
    if (size == 0)
        return 0;
    static const std::uint32_t kTypes[] = {1, 9, 11, 53, 55, 67, 156, 157};
    const std::uint32_t type = kTypes[data[0] % std::size(kTypes)];
    const std::vector<char> body(data + 1, data + size);
    const QByteArrayView view(body.data(), qsizetype(body.size()));
    fuzz_protocol::FuzzNetwork fuzz;
    fuzz.network->QX_dispatchPacketWithData(type, view);
    checkRoundTrip(view);
    return 0;
}
