#pragma once

#include <cstdint>

namespace peer {

class ConferenceService;
class DemoState;

// The account's conferences as the last run left them on the same data root: each with its id,
// owner, version, conversation id, properties, members and the invitations not yet taken, and the conference and conversation
// ids the next one takes, so that a conference made in this run gets none an earlier one had
// (nor its texts in the archive). The demo's own conference is opened before, and takes its kept
// state; one the account is no longer in is gone. A conference's ids are written before its
// client hears them, so that a run killed right after gives neither again; while they cannot be,
// no conference is made (with a line on the standard error).
class DemoKeptConferences {
public:
    DemoKeptConferences(DemoState& state, ConferenceService& conferences, std::uint32_t own);

    // Before the first login, once the demo's own conferences are open: the kept ones take their
    // place (each read on its own; one that cannot be read is left out, with a line on the
    // standard error), and they are kept from now on.
    void takeKeptConferences();
    // The ids given from now on are at least these (past the highest the archive holds): ids
    // already given never come again, even when the record lost where they stopped.
    void raiseNextIds(std::uint64_t conference, std::uint64_t conversation);

private:
    void keep();
    // The conferences, with the ids the next one takes.
    void keep(std::uint64_t nextConference, std::uint64_t nextConversation);

    DemoState& state_;
    ConferenceService& conferences_;
    std::uint32_t own_;
};

} // namespace peer
