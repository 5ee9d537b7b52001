#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"

#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

class QXChatsChat;
class QXContextMutable;
class QXServerNotificationsController;

namespace store {
class Context;
}

// The rows of the profile's recent list that show something new, read from what those rows
// draw: the conversations whose chat has a state (a row of the list) and unread texts (the
// row's badge), and the server notifications still marked new (the row's mark). The recent
// entry of the module bar shows this number, so it cannot tell anything the rows do not.
//
// It keeps the set of such chats, read from the store once and then changed one chat at a time:
// every announced change of a chat's unread count or state marks the chat, and the marked chats
// are looked at again together, once the work that changed them has run. Observable under
// "count". The profile's notification centre owns it. Main thread only.
class QXChatsRowsWithNews : public fnd::Observable {
public:
    static inline const QString kCountKey = QStringLiteral("count");

    explicit QXChatsRowsWithNews(std::weak_ptr<QXContextMutable> context);
    ~QXChatsRowsWithNews() override;
    QXChatsRowsWithNews(const QXChatsRowsWithNews&) = delete;
    QXChatsRowsWithNews& operator=(const QXChatsRowsWithNews&) = delete;

    // The rows that show something new now.
    int count();
    // The profile's server notifications, whose items marked new have rows of their own; handed
    // in by the messages controller that owns them, once it is made.
    void setServerNotifications(const std::shared_ptr<QXServerNotificationsController>& serverNotifications);

    QVariant valueForKey(const QString& key) const override;

private:
    void chatMayHaveChanged(const fnd::Notification& notification);
    // The marked chats looked at once the work under way is done.
    void settleLater();
    // Looks at the marked chats again; announces a changed count.
    void settle();
    // The profile's open store; the set is read from it when it is not the one it was read from.
    store::Context* storeContext() const;
    void readFromStoreWhenNew();
    void dropChatsGone();
    int brandNewCount() const;
    int currentCount() const;
    void announceIfChanged();

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXServerNotificationsController> serverNotifications_;
    // Held: a chat kept in memory hears of its messages' reading (a chat nobody holds is told
    // nothing), so the set cannot keep a chat whose texts were read meanwhile.
    std::unordered_map<const QXChatsChat*, std::shared_ptr<QXChatsChat>> unreadChats_;
    std::weak_ptr<store::Context> readFrom_;
    bool read_ = false;
    // Each chat once, however often it changed before the look.
    std::unordered_map<const QXChatsChat*, std::weak_ptr<QXChatsChat>> marked_;
    bool settling_ = false;
    int announced_ = 0;
    std::vector<fnd::ObserverRegistration> chatObservations_;
    fnd::ObserverRegistration storeOpenObservation_;
    fnd::Observation brandNewObservation_;
    // Anchors the deferred look at marked chats on this object.
    std::shared_ptr<int> anchor_ = std::make_shared<int>(0);
};
