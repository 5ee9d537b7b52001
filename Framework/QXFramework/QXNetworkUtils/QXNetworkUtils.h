#pragma once

// Questions about the network the device is on.
class QXNetworkUtils {
public:
    // Whether the internet is reached over mobile data (cellular); false on Wi-Fi or wired
    // links and without a connection. The machine reaches every host, the operator's too,
    // over its one current link, so the link's kind answers for any host.
    static bool networkIsRechableUsingWWAN();
};
