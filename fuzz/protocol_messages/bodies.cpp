// Input: one packet body as the server sends it. The first byte picks the packet type among
// those of texts, acknowledgements, read receipts, typing and statuses (and whether the
// profile's contact list is consulted); the body, in a buffer of its own exact size, goes
// through the dispatch of a connection that waits for a few embedded images.
#include "fuzz/protocol/FuzzNetwork.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct FuzzContactLookup : QXContactLookup {
    bool hasContactWithUin(qint32 uin) const override { return uin % 2 == 0; }
    bool areMessagesFromUnknownDisabled() const override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_protocol::setUpOnce();
    if (size == 0)
        return 0;
    static const std::uint32_t kTypes[] = {54, 55, 68, 89, 91, 92, 126, 130, 135, 154};
    const std::uint32_t type = kTypes[(data[0] & 0x7F) % std::size(kTypes)];
    const auto body = std::make_unique<char[]>(size - 1);
    std::copy(data + 1, data + size, body.get());
    const QByteArrayView view(body.get(), qsizetype(size - 1));

    fuzz_protocol::FuzzNetwork fuzz;
    const auto lookup = std::make_shared<FuzzContactLookup>();
    if (data[0] & 0x80)
        fuzz.network->setContactLookup(lookup);
    fuzz.network->sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(100, 7, 42, 1);
    fuzz.network->sendImageRequestWithSizeAndCRC32ToQXNumberWithNumber(20, -1, 42, 2);
    fuzz.network->QX_dispatchPacketWithData(type, view);

    // A status record takes at least 28 bytes: no more records than that are reported.
    if (type == 54 || type == 55) {
        qsizetype statuses = 0;
        for (const QString& e : fuzz.delegate->events)
            statuses += e.startsWith(QLatin1String("statusChange")) ? 1 : 0;
        if (statuses > view.size() / QXNetwork::kStatusRecordLength)
            __builtin_trap();
    }
    // Pieces are taken only for the two images asked for, never beyond their size.
    if (fuzz.network->pendingImageRequests().count() > 2)
        __builtin_trap();
    return 0;
}
