#pragma once

// What a profile asks of its contact list's live presence. The contacts manager implements it;
// the accounts reach it through their context without knowing the contacts subsystem.
class QXContactStatuses {
public:
    virtual ~QXContactStatuses() = default;
    // Ends any holding back of status changes and shows every contact without a status
    // (signing out).
    virtual void clearStatuses() = 0;
};
