#pragma once

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequestDelegate.h"
#include "accounts/QXContextMemberMakers.h"
#include "platform/foundation/Observable.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QXAPIDataRequest;
class QXChatsInterlocutorContact;
class QXContactDataModel;
class QXContextMutable;

// The profile's chat partners by number (the context's interlocutorsManager): one wrapper
// per number, kept for the manager's life. It follows the contact list (a number joining or
// leaving the list changes what its wrapper wraps) and asks the public directory for the
// numbers outside the list, one request per number at a time. Main thread only.
class QXChatsInterlocutorContactManager : public QXAPIDataRequestDelegate,
                                          public std::enable_shared_from_this<QXChatsInterlocutorContactManager> {
public:
    // initWithContext: (observing the contact list starts with start(), once the manager is
    // held by a shared pointer).
    explicit QXChatsInterlocutorContactManager(const std::shared_ptr<QXContextMutable>& context);
    ~QXChatsInterlocutorContactManager() override;
    QXChatsInterlocutorContactManager(const QXChatsInterlocutorContactManager&) = delete;
    QXChatsInterlocutorContactManager& operator=(const QXChatsInterlocutorContactManager&) = delete;

    static std::shared_ptr<QXChatsInterlocutorContactManager> initWithContext(const std::shared_ptr<QXContextMutable>& context);
    // Puts the manager's maker into the context's member makers.
    static void registerMemberMaker(QXContextMemberMakers& makers);

    // The kept wrapper; a new one (kept, and looked up in the public directory) when there is
    // none. No number gives a wrapper that is neither kept nor looked up.
    std::shared_ptr<QXChatsInterlocutorContact> contactWithUin(std::optional<qint64> uin);
    std::vector<std::shared_ptr<QXChatsInterlocutorContact>> allContacts() const;
    void getPubDirDataForUin(qint64 uin);
    void handleResult(const std::shared_ptr<QXAPIDataRequest>& request) override;
    void disableContactRemovalObserving() { removalObservingDisabled_ = true; }
    void enableContactRemovalObserving() { removalObservingDisabled_ = false; }

    bool hasPendingRequestForUin(qint64 uin) const { return pending_.contains(QString::number(uin)); }

private:
    void start();
    void contactsDidChange(const fnd::KeyValueChange& change);
    void wrapContact(const std::shared_ptr<QXContactDataModel>& contact);
    static std::vector<std::shared_ptr<QXContactDataModel>> contactsIn(const QVariant& value);

    std::weak_ptr<QXContextMutable> context_;
    std::map<qint64, std::shared_ptr<QXChatsInterlocutorContact>> contacts_;
    QHash<QString, std::shared_ptr<QXAPIDataRequest>> pending_;
    bool removalObservingDisabled_ = false;
    fnd::Observation contactsObservation_;
};
