#pragma once

#include <QString>

namespace peer {

class DemoState;
class EdiscService;

// The shared folders the user accepted, kept in the demo's state with what the e-disc holds in
// them and the link to each in the own files: the offer of one comes once per data root, so a
// share must not be lost at a restart.
class DemoKeptShares {
public:
    DemoKeptShares(DemoState& state, EdiscService& edisc);

    // Once the demo has made its e-disc: the kept shares come back (a record that cannot be read
    // leaves them out, with a line on the standard error), and each share accepted from now on
    // is kept.
    void takeKeptShares();

private:
    void keep(const QString& invitationId, const QString& link);

    DemoState& state_;
    EdiscService& edisc_;
};

} // namespace peer
