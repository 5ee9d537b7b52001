#pragma once

namespace peer {

class DemoState;
class MessagesRelay;

// The IM relay as the last run left it on the same data root: its message ids go on from where
// they stopped (a client keeps the ids it was given, and takes one it holds for that message),
// and the texts that waited for the account, away when the run ended, still wait for its next
// login.
class DemoKeptRelay {
public:
    DemoKeptRelay(DemoState& state, MessagesRelay& relay);

    // Before the first login: the kept ids and texts are taken (a record that cannot be read
    // leaves the relay as it is, with a line on the standard error), and kept from now on.
    void takeKeptRelay();

private:
    void keep();

    DemoState& state_;
    MessagesRelay& relay_;
};

} // namespace peer
