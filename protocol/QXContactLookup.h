#pragma once

#include <QtGlobal>

// What the connection asks of the profile it serves before it passes on a text that the
// account sent to someone from another instance: whether that receiver is in the profile's
// contact list, and whether the user turned off messages from numbers outside it. The
// profile's context answers from its own contacts manager and preferences and sets it on its
// client, so the answer is always about the client's own profile, never about whichever
// profile is current. Asked on the main thread.
class QXContactLookup {
public:
    virtual ~QXContactLookup() = default;

    // The contacts manager holds a contact with this number (its contactWithUin set is not empty).
    virtual bool hasContactWithUin(qint32 uin) const = 0;
    // The preference of the same name: messages from numbers outside the contact list are off.
    virtual bool areMessagesFromUnknownDisabled() const = 0;
};
