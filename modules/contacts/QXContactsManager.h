#pragma once

#include "accounts/QXContactStatuses.h"
#include "platform/foundation/Observable.h"

#include <QSet>
#include <QString>

#include <memory>
#include <vector>

class QXContactCUDOperation;
class QXContactDataModel;

// The profile's contact list as the rest of the system holds it. Observable keys: "contacts"
// (every change of the list) and "dataReady". The bodies here answer nothing and do nothing;
// QXContactsManagerImpl is the implementation.
class QXContactsManager : public fnd::Observable, public QXContactStatuses {
public:
    // A set of contacts (no contact twice; no order).
    using Contacts = std::vector<std::shared_ptr<QXContactDataModel>>;

    ~QXContactsManager() override = default;

    virtual Contacts contacts() { return {}; }
    // Whether the list may be shown as complete.
    virtual bool isDataReady() const { return false; }

    // Applies a local change and sends it to the server; NO (and nothing done) when it cannot
    // be taken now.
    virtual bool performCUDOperation(const std::shared_ptr<QXContactCUDOperation>&) { return false; }

    virtual Contacts contactsWithValidUin() { return {}; }
    // The contacts with that number (none when it is not on the list).
    virtual Contacts contactWithUin(qint64) { return {}; }
    virtual Contacts contactsWithUins(const QSet<qint64>&) { return {}; }
    virtual Contacts contactWithCid(qint64) { return {}; }
    // The contacts whose show name or number matches "*<text>*" without regard to case or
    // diacritics; "*" and "?" in the text are wildcards.
    virtual Contacts contactsWithQuery(const QString&) { return {}; }
    virtual QSet<QString> contactStringUins() { return {}; }
    virtual QSet<qint64> contactUins() { return {}; }

    // Holds incoming status changes back until the server has answered the next contact-list
    // notification (before the connection is closed in the background).
    virtual void bufferStatusChangesUntilNotifingServer() {}
    // Ends buffering and clears every contact's status (at logout).
    void clearStatuses() override {}

    QVariant valueForKey(const QString& key) const override;
};
