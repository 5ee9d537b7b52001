#pragma once

#include <cstdint>

namespace peer {

class ConferenceService;
class DemoState;
class MessagesRelay;

// The IM server's texts as the last run left them on the same data root: the message ids of the
// relay and of the conferences go on from where they stopped (a client keeps the ids it was
// given, and takes one it holds for that message), and the texts that waited for the account,
// away when the run ended (its contacts' and its conferences'), still wait for its next login.
// The record reserves message ids ahead of those given, a block at a time: an id goes to a client
// only once the record that reserves it is written, so that a run killed right after cannot give
// it again (the client would drop the new text as one it holds), and a text seldom waits for a
// write of its own. While the record cannot be written no id goes out: the text is refused (the
// record says on the standard error when it starts failing).
class DemoKeptRelay {
public:
    DemoKeptRelay(DemoState& state, MessagesRelay& relay, ConferenceService& conferences);

    // Before the first login: the kept ids and texts are taken, each on its own (what cannot be
    // read is left out, with a line on the standard error), and kept from now on.
    void takeKeptRelay();
    // The ids given from now on are at least these (the highest the archive holds, plus one):
    // ids already given never come again, even when the record lost where they stopped.
    void raiseNextIds(std::uint64_t next, std::uint64_t nextInConferences);

    // How many ids the record reserves at a time.
    static constexpr std::uint64_t kReservedIds = 64;

private:
    void keep();
    // Whether ids up to `last` are reserved on disc, a new block written when they are not yet.
    bool reserveThrough(std::uint64_t& reserved, std::uint64_t last);

    DemoState& state_;
    MessagesRelay& relay_;
    ConferenceService& conferences_;
    // The first ids the record on disc does not reserve.
    std::uint64_t reserved_ = 0;
    std::uint64_t reservedInConferences_ = 0;
};

} // namespace peer
