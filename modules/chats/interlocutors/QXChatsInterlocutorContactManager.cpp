/*
 * Keeps one wrapper for each known number and moves it between a contact-list entry and the public
 * directory. The map is filled from the contact list at construction; later look-ups and list
 * changes add to it. An unknown number gets a wrapper and a directory request, whose reply comes
 * back through handleResult and is matched to the wrapper by number. List changes arrive through
 * the observation made in start(). Both the observation and the requests take a weak pointer to
 * the manager, so start() and look-ups need a shared pointer to hold it already.
 */
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"

#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/QXContactsManager.h"
#include "modules/contacts/directory/QXPubDirAPIHandler.h"

#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataEngine.h"
#include "Framework/QXFramework/QXAPIDataEngine/QXAPIDataRequest.h"
#include "accounts/QXContextMutable.h"

namespace {
const QString kContactsKey = QStringLiteral("contacts");
}

QXChatsInterlocutorContactManager::QXChatsInterlocutorContactManager(const std::shared_ptr<QXContextMutable>& context)
    : context_(context)
{
    if (!context)
        return;
    // Entries without a number are passed over, as there would be no key to keep them under.
    // Should two entries share a number, emplace keeps the first.
    if (const auto contacts = context->contactsManager())
        for (const auto& contact : contacts->contacts())
            if (contact && contact->uin())
                contacts_.emplace(*contact->uin(), std::make_shared<QXChatsInterlocutorContact>(*context, contact));
}

QXChatsInterlocutorContactManager::~QXChatsInterlocutorContactManager()
{
    // The list is no longer followed before the requests still under way are withdrawn. Once the
    // context or its engine is gone there is nothing left to cancel with.
    contactsObservation_.reset();
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (!engine)
        return;
    for (const auto& request : std::as_const(pending_))
        engine->cancelRequestWithId(request->requestId());
}

std::shared_ptr<QXChatsInterlocutorContactManager>
QXChatsInterlocutorContactManager::initWithContext(const std::shared_ptr<QXContextMutable>& context)
{
    auto manager = std::make_shared<QXChatsInterlocutorContactManager>(context);
    manager->start();
    return manager;
}

void QXChatsInterlocutorContactManager::registerMemberMaker(QXContextMemberMakers& makers)
{
    makers.interlocutorsManager = [](const std::shared_ptr<QXContextMutable>& context) { return initWithContext(context); };
}

void QXChatsInterlocutorContactManager::start()
{
    const auto context = context_.lock();
    const auto contacts = context ? context->contactsManager() : nullptr;
    if (!contacts)
        return;
    // The observation is a member of the manager, so a strong pointer in its handler would keep
    // the manager alive for ever. Old and new values are both asked for because contactsDidChange
    // compares them.
    std::weak_ptr<QXChatsInterlocutorContactManager> weak = weak_from_this();
    contactsObservation_ = contacts->observe(kContactsKey, fnd::ObservingOption::New | fnd::ObservingOption::Old,
                                             [weak](const fnd::KeyValueChange& change) {
                                                 if (const auto self = weak.lock())
                                                     self->contactsDidChange(change);
                                             });
}

std::shared_ptr<QXChatsInterlocutorContact> QXChatsInterlocutorContactManager::contactWithUin(std::optional<qint64> uin)
{
    const auto context = context_.lock();
    if (!context)
        return nullptr;
    if (!uin)
        return std::make_shared<QXChatsInterlocutorContact>(*context, std::nullopt);
    if (const auto found = contacts_.find(*uin); found != contacts_.end())
        return found->second;
    auto made = std::make_shared<QXChatsInterlocutorContact>(*context, uin);
    // The wrapper has to be in the map before the request goes out, since handleResult finds it
    // there by number.
    contacts_.emplace(*uin, made);
    getPubDirDataForUin(*uin);
    return made;
}

std::vector<std::shared_ptr<QXChatsInterlocutorContact>> QXChatsInterlocutorContactManager::allContacts() const
{
    std::vector<std::shared_ptr<QXChatsInterlocutorContact>> all;
    for (const auto& entry : contacts_)
        all.push_back(entry.second);
    return all;
}

void QXChatsInterlocutorContactManager::getPubDirDataForUin(qint64 uin)
{
    // The number as text is both the key of the pending table and the request's user parameter,
    // which handleResult reads back to find the entry.
    const QString key = QString::number(uin);
    if (pending_.contains(key))
        return;
    const auto context = context_.lock();
    const auto engine = context ? context->apiDataEngine() : nullptr;
    if (!engine)
        return;
    QXPubDirAPIHandler::registerInContext(context);
    auto request = std::make_shared<QXAPIDataRequest>(weak_from_this(), kQXPubDirAPIGetUserData, true);
    request->addParamForKey(key, kQXPubDirAPIUserIdParam);
    // Entered before the engine is called, so that a result delivered during the call is
    // recognised. A return of 0 takes the entry out again, otherwise the number could not be asked
    // for later.
    pending_.insert(key, request);
    if (engine->getData(request) == 0)
        pending_.remove(key);
}

void QXChatsInterlocutorContactManager::handleResult(const std::shared_ptr<QXAPIDataRequest>& request)
{
    if (!request)
        return;
    const QString key = request->params().value(kQXPubDirAPIUserIdParam).toString();
    // Only the very request kept for the number is accepted. A number without an entry gives null
    // here, which never equals the request.
    if (pending_.value(key) != request)
        return;
    const auto* result = request->resultAs<QXPubDirAPIResult>();
    if (request->requestType() == kQXPubDirAPIGetUserData && result && result->status == 0 && result->users
        && !result->users->isEmpty()) {
        if (const auto found = contacts_.find(key.toLongLong()); found != contacts_.end())
            found->second->setPubDirContact(result->users->front());
    }
    // The entry goes whether or not a record was found, so a failed look-up leaves the wrapper
    // unchanged and the number free to be asked for again.
    pending_.remove(key);
}

std::vector<std::shared_ptr<QXContactDataModel>> QXChatsInterlocutorContactManager::contactsIn(const QVariant& value)
{
    std::vector<std::shared_ptr<QXContactDataModel>> contacts;
    // A value that is no list gives no contacts, and elements without a number are dropped. The
    // callers rely on this when they dereference uin() unchecked.
    for (const QVariant& element : value.toList())
        if (auto contact = fnd::objectFromVariant<QXContactDataModel>(element); contact && contact->uin())
            contacts.push_back(std::move(contact));
    return contacts;
}

void QXChatsInterlocutorContactManager::wrapContact(const std::shared_ptr<QXContactDataModel>& contact)
{
    // A number joining the list needs no directory look-up: the contact's own name wins.
    const qint64 uin = *contact->uin();
    if (const auto found = contacts_.find(uin); found != contacts_.end()) {
        // The existing wrapper is reused, so pointers held by screens stay good. The same contact
        // is not set twice, because setting it puts the dummy status back to 0.
        if (found->second->contact() != contact)
            found->second->setWithContact(contact);
        return;
    }
    if (const auto context = context_.lock())
        contacts_.emplace(uin, std::make_shared<QXChatsInterlocutorContact>(*context, contact));
}

void QXChatsInterlocutorContactManager::contactsDidChange(const fnd::KeyValueChange& change)
{
    switch (change.kind) {
    case fnd::KeyValueChange::Setting: {
        // The contact list announces every change as a new whole list: a wrapper whose contact
        // stays is left alone, and a number that left the list is looked up like a removed one.
        const auto before = contactsIn(change.oldValue);
        const auto after = contactsIn(change.newValue);
        std::map<qint64, std::shared_ptr<QXContactDataModel>> kept;
        for (const auto& added : after)
            kept.emplace(*added->uin(), added);
        for (const auto& old : before) {
            const auto stays = kept.find(*old->uin());
            // With 10:a, 20:b, 30:c before and 10:a, 20:d after, 10 is skipped, 20 is reset and
            // gets d in the loop below, and 30 is reset and looked up.
            if (stays != kept.end() && stays->second == old)
                continue;
            if (const auto wrapper = contactWithUin(old->uin()))
                wrapper->reset();
            if (stays == kept.end() && !removalObservingDisabled_)
                getPubDirDataForUin(*old->uin());
        }
        // Must come after the resets: a number whose contact object was exchanged would otherwise
        // lose its new contact again.
        for (const auto& added : after)
            wrapContact(added);
        break;
    }
    case fnd::KeyValueChange::Insertion:
        for (const auto& added : contactsIn(change.newValue))
            wrapContact(added);
        break;
    case fnd::KeyValueChange::Removal:
        if (removalObservingDisabled_)
            break;
        for (const auto& removed : contactsIn(change.oldValue)) {
            if (const auto wrapper = contactWithUin(removed->uin()))
                wrapper->reset();
            // If contactWithUin had to make the wrapper just now, its own request is normally
            // pending already and this call does nothing.
            getPubDirDataForUin(*removed->uin());
        }
        break;
    case fnd::KeyValueChange::Replacement:
        break;
    }
}
