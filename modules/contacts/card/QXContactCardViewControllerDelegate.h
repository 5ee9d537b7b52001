#pragma once

#include <QString>

class QXContactCardViewController;

// What a contact card tells the screen that opened it. The opener dismisses the card on the
// first two.
class QXContactCardViewControllerDelegate {
public:
    virtual ~QXContactCardViewControllerDelegate() = default;
    virtual void contactCardViewControllerDidFinish(QXContactCardViewController* card) = 0;
    virtual void contactCardViewControllerDidDeleteContact(QXContactCardViewController* card) = 0;
    // After the card has gone, when the user asked to continue the running game.
    virtual void contactCardViewControllerDidDisapearWithGameContinueRequest(QXContactCardViewController*) {}
    // Part of the protocol; the card never sends it.
    virtual void contactCardViewControllerWillClearChatHistoryForContactQXNumber(QXContactCardViewController*,
                                                                                const QString&)
    {
    }
};
