/*
 * Accumulates rises between successive counts and ignores falls: 3, 5, 2, 4 shows 3, 5, 5, 7.
 * While nothing is displayed, the incoming count is taken whole.
 */
#include "shell/QXGamesBadgeCount.h"

#include "shell/QXActionBarView.h"

int QXGamesBadgeCount::parseNotifications(const std::vector<std::shared_ptr<const QXNotificationRecord>>& notifications)
{
    return parseCount(QXActionBarView::badgeCountOfNotifications(notifications));
}

int QXGamesBadgeCount::parseCount(int chatNotifications)
{
    if (displayed_ == 0)
        displayed_ = chatNotifications;
    else if (latest_ < chatNotifications)
        displayed_ += chatNotifications - latest_;
    latest_ = chatNotifications;
    return displayed_;
}
