#pragma once

#include <limits>

// What a chat page remembers of its scroll position: the distance between the end of the
// content and the table's bottom edge times the table's width, or nothing (the lowest float).
// Only a place the user's own scroll left outlasts the chat screen's visit: one the page was
// put at (its first unread text) is forgotten when the screen goes, so the chat opens at its
// newest text next time.
class QXChatsChatCustomData {
public:
    static constexpr float kNothingRemembered = -std::numeric_limits<float>::max();

    float distToBottomTimesWidth() const { return distToBottomTimesWidth_; }
    bool isUsersPlace() const { return usersPlace_; }
    void setDistToBottomTimesWidth(float value, bool byUser)
    {
        distToBottomTimesWidth_ = value;
        usersPlace_ = byUser;
    }
    void forgetUnlessUsersPlace()
    {
        if (!usersPlace_)
            distToBottomTimesWidth_ = kNothingRemembered;
    }

private:
    float distToBottomTimesWidth_ = kNothingRemembered;
    bool usersPlace_ = false;
};
