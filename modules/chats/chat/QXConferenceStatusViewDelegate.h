#pragma once

class QXConferenceStatusView;

// What the conference bar tells the chat screen; every operation is optional.
class QXConferenceStatusViewDelegate {
public:
    virtual ~QXConferenceStatusViewDelegate() = default;
    // A tap on the bar outside its buttons.
    virtual void statusViewTapped(QXConferenceStatusView*) {}
    virtual void leaveConferenceClicked(QXConferenceStatusView*) {}
    virtual void badgeButtonPressed(QXConferenceStatusView*) {}
};
