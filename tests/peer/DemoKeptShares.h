#pragma once

#include <QString>

namespace peer {

class DemoState;
class EdiscService;

// The shared folders the user accepted, kept in the demo's state with what the e-disc holds in
// them and the links to each in the own files with the folders the user put them in, as they
// are after each change of those files (a share whose last link went is not kept): the offer of
// one comes once per data root, so a share must not be lost at a restart, nor be out of reach
// in a folder that is gone.
class DemoKeptShares {
public:
    DemoKeptShares(DemoState& state, EdiscService& edisc);

    // Once the demo has made its e-disc: the kept shares come back (a record that cannot be read
    // leaves them out, with a line on the standard error), and each share accepted from now on
    // is kept before it is answered (after the own files' keeper, whose answer it extends).
    void takeKeptShares();

private:
    void keep();

    DemoState& state_;
    EdiscService& edisc_;
};

} // namespace peer
