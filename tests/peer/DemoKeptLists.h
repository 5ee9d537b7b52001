#pragma once

#include <QString>

namespace peer {

class ContactListService;
class DemoState;
class LastConversationsService;

// The account's contact list and its list of last conversations as the user left them: each
// change a client makes is kept in the demo's state, and the next run on the same data root
// starts from what was kept. The history the demo makes up keeps the time of the first run, so
// a conversation left in the list keeps its time too.
class DemoKeptLists {
public:
    DemoKeptLists(DemoState& state, ContactListService& contacts, LastConversationsService& conversations, QString number);

    // When the demo's history ends: `now` on the first run, the same moment on later ones.
    qint64 historyTime(qint64 now);
    // Once the demo has made its lists: the kept ones take their place (a record that cannot
    // be read leaves the demo's own, with a line on the standard error), and the client's
    // changes are kept from now on.
    void takeKeptLists();

private:
    void keepContacts();
    void keepConversations();

    DemoState& state_;
    ContactListService& contacts_;
    LastConversationsService& conversations_;
    QString number_;
};

} // namespace peer
