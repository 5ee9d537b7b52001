// Input: a unified identifier as a packet carries it.
#include "protocol/QXNetwork.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<char> bytes(data, data + size);
    (void)QXNetwork::QX_qxNumberFromUnifiedIdData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // Any number written as an identifier reads back as itself.
    if (size >= 4) {
        const auto number = qFromLittleEndian<qint32>(data);
        if (QXNetwork::QX_qxNumberFromUnifiedIdData(QXNetwork::QX_dataWithUnifiedIdFromQXNumber(number)) != number)
            __builtin_trap();
    }
    return 0;
}
