// Input: the body of the load balancer's answer.
#include "fuzz/protocol/FuzzNetwork.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_protocol::setUpOnce();
    const std::vector<char> bytes(data, data + size);
    auto network = std::make_shared<QXNetwork>(std::weak_ptr<QXNetworkDelegate>());
    network->setAcceptedServerDomain(QStringLiteral("qx.pl"));
    const bool ok = network->QX_parseLoadBalancerResponseData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // Only a host that passes the check is ever taken.
    if (ok != !network->server().isEmpty())
        __builtin_trap();
    if (ok && !QXNetwork::QX_isValidQXServer(network->server(), QStringLiteral("qx.pl")))
        __builtin_trap();
    return 0;
}
