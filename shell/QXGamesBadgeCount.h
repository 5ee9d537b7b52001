#pragma once

#include "accounts/QXNotificationRecords.h"

#include <memory>
#include <vector>

// The badge of the full-screen games and web-app screens: the chat notifications pending when
// the screen came up, plus every one that arrived while it is up. Chats read elsewhere never
// lower it; only the screen going away (reset) starts the count again.
class QXGamesBadgeCount {
public:
    // Takes the notification centre's records (the chat records are counted as the root
    // screen's bar counts them) and answers the count to show.
    int parseNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications);
    int parseCount(int chatNotifications);
    void reset() { displayed_ = 0; }
    int displayed() const { return displayed_; }
    int latest() const { return latest_; }

private:
    int displayed_ = 0;
    int latest_ = 0;
};
