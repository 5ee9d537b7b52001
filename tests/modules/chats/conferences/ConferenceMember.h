#pragma once

#include "tests/protocol/ClientTestSupport.h"

namespace messages_test {

// A plain client's side of a conference: it accepts every invitation and remembers the
// conference it is in.
class ConferenceMember : public client_test::RecordingClientDelegate {
public:
    quint64 conference = 0;
    bool dumpEnded = false;
    void clientDidReceiveConferenceFullInfoConferencePropertiesAndUsersWithInfoVersionForNumber(
        QXClient&, quint64 id, const QVariantMap&, const QVariantMap&, quint32, quint32) override
    {
        dumpEnded = dumpEnded || id == 0;
    }
    void clientDidReceiveConferenceInvitedByWithConferencePropertiesUsersInfoVersion(QXClient& client, quint64 id, quint32,
                                                                                    const QVariantMap&, const QVariantMap&,
                                                                                    quint32 version) override
    {
        conference = id;
        client.sendConferenceAcceptWithInfoVersionAndNumber(id, qint32(version), 1);
    }
};

} // namespace messages_test
