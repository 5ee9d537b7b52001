#pragma once

#include <limits>

// What a chat page remembers of its scroll position: the distance between the end of the
// content and the table's bottom edge times the table's width, or nothing (the lowest float).
class QXChatsChatCustomData {
public:
    static constexpr float kNothingRemembered = -std::numeric_limits<float>::max();

    float distToBottomTimesWidth() const { return distToBottomTimesWidth_; }
    void setDistToBottomTimesWidth(float value) { distToBottomTimesWidth_ = value; }

private:
    float distToBottomTimesWidth_ = kNothingRemembered;
};
