/*
 * Feeds a table with the messages of a chat and remembers the row of the first one still waiting
 * to be read. Setting, appending and prepending change the messages and that row together; they
 * then refresh the table they were given or, without one, post a change notification. Rows become
 * cells that carry the author's name where a new run of messages begins. Tapped links are handed
 * on by their scheme. The messages must stay in ascending order, because late arrivals are placed
 * by binary search, and start() needs the list to be held by a shared pointer.
 */
#include "modules/chats/list/QXChatsMessagesTableViewDataSource.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/QXChatsModuleController.h"
#include "modules/chats/QXChatsQXInterlocutor.h"
#include "modules/chats/QXChatsSMSMessage.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/chats/imagepreview/QXImagePreviewViewController.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/list/QXChatsNotificationLinkActions.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/edisc/QXEdiscManager.h"

#include "accounts/QXContextMutable.h"
#include "accounts/QXPreferences.h"
#include "accounts/QXProfile.h"
#include "platform/store/ObjectID.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "shell/QXAppDelegate.h"

#include <algorithm>

namespace {

// Only a body that begins with the conference or gift scheme and its separator counts; such a link
// further on in the text does not.
bool neverShowsName(const QXChatsMessage& message)
{
    static const QString conference = QXChatsLinkView::kConferenceScheme + QXChatsLinkView::kSchemeSeparator;
    static const QString gift = QXChatsLinkView::kGiftScheme + QXChatsLinkView::kSchemeSeparator;
    const QString body = message.body();
    return body.startsWith(conference) || body.startsWith(gift);
}

} // namespace

std::shared_ptr<QXChatsMessagesTableViewDataSource> QXChatsMessagesTableViewDataSource::initWithContactsManagerModuleControllerMe(
    std::weak_ptr<QXChatsInterlocutorContactManager> contactsManager, std::weak_ptr<QXChatsModuleController> moduleController,
    std::shared_ptr<QXChatsQXInterlocutor> me)
{
    std::shared_ptr<QXChatsMessagesTableViewDataSource> list(
        new QXChatsMessagesTableViewDataSource(std::move(contactsManager), std::move(moduleController), std::move(me)));
    list->start();
    return list;
}

QXChatsMessagesTableViewDataSource::QXChatsMessagesTableViewDataSource(
    std::weak_ptr<QXChatsInterlocutorContactManager> contactsManager, std::weak_ptr<QXChatsModuleController> moduleController,
    std::shared_ptr<QXChatsQXInterlocutor> me)
    : me_(std::move(me)), contactsManager_(std::move(contactsManager)), moduleController_(std::move(moduleController))
{
}

QXChatsMessagesTableViewDataSource::~QXChatsMessagesTableViewDataSource() = default;

void QXChatsMessagesTableViewDataSource::start()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The registration belongs to the list, so its handler holds the list weakly to avoid keeping
    // it alive. Preference changes that do not name the emoticons key are not passed on.
    std::weak_ptr<QXChatsMessagesTableViewDataSource> weak = weak_from_this();
    preferencesObservation_ = fnd::ObserverRegistration(
        center, center.addObserver(kQXNotificationPreferencesChanged, nullptr, [weak](const fnd::Notification& n) {
            const auto self = weak.lock();
            if (!self || !n.userInfo.value(kQXAppSettingsModifiedSettingsKey).toStringList().contains(kQXEmoticonsTypeKey))
                return;
            fnd::NotificationCenter::defaultCenter().post(kQXChatsMessagesTableViewDataSourceDidChangeNotification, self.get());
        }));
}

std::shared_ptr<QXContextMutable> QXChatsMessagesTableViewDataSource::context() const
{
    const auto module = moduleController_.lock();
    return module ? module->context() : nullptr;
}

// Made at the first call with the context of that moment, then kept, so the returned reference is
// good while the list lives.
QXChatsNotificationLinkActions& QXChatsMessagesTableViewDataSource::notificationActions()
{
    if (!notificationActions_)
        notificationActions_ = QXChatsNotificationLinkActions::initWithContextAndModuleController(context(), moduleController_);
    return *notificationActions_;
}

// The row must exist, as at() throws otherwise. The answer depends on the row above, so inserting
// messages can change it for a row already shown.
bool QXChatsMessagesTableViewDataSource::showsNameAtRow(qsizetype row) const
{
    const auto& message = messages_.at(size_t(row));
    if (neverShowsName(*message))
        return false;
    if (row == 0)
        return true;
    const auto& previous = messages_.at(size_t(row - 1));
    // Two messages without an author are not taken as one run: an unknown author gets the name
    // slot each time.
    const auto author = message->interlocutor();
    if (!author || author != previous->interlocutor())
        return true;
    // A gap of exactly kSameAuthorInterval already shows the name again. Qt gives 0 for an invalid
    // timestamp, so such a message is treated as sent at the same moment as the one above.
    const double seconds = double(previous->timestamp().msecsTo(message->timestamp())) / 1000.0;
    return !(seconds < kSameAuthorInterval);
}

// The name flag is part of the identity because the same message looks different with and without
// its name: primary key 57 gives "57/1" with the name and "57/0" without it.
QVariant QXChatsMessagesTableViewDataSource::tableViewIdentityForRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath)
{
    const qsizetype row = indexPath.row();
    if (row < 0 || row >= qsizetype(messages_.size()))
        return {};
    // By the stored message, never by its object: a message that has gone may leave its place
    // in memory to a new one, and the same message may come back as another object.
    return QStringLiteral("%1/%2").arg(messages_[size_t(row)]->objectID().primaryKey()).arg(showsNameAtRow(row) ? 1 : 0);
}

ui::TableViewCell* QXChatsMessagesTableViewDataSource::tableViewCellForRowAtIndexPath(ui::TableView* tableView,
                                                                                     const ui::IndexPath& indexPath)
{
    const auto& message = messages_.at(size_t(indexPath.row()));
    auto* cell = static_cast<QXChatsBestTableViewCell*>(
        tableView->dequeueReusableCellWithIdentifier(QXChatsBestTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = new QXChatsBestTableViewCell(ui::TableViewCellStyle::Default, QXChatsBestTableViewCell::kReuseIdentifier);
        cell->setDelegate(weak_from_this());
        ++cellsMade_;
    }
    // Set for reused cells as well as new ones, since a reused cell still holds the values of the
    // message it showed before.
    cell->setMessage(message);
    cell->setViaSMS(dynamic_cast<QXChatsSMSMessage*>(message.get()) != nullptr);
    const bool showName = showsNameAtRow(indexPath.row());
    const auto author = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(message->interlocutor());
    const auto number = author ? author->qxNumber() : std::nullopt;
    const auto context = this->context();
    const qint64 own = context && context->profile() ? context->profile()->qxId().toLongLong() : 0;
    const auto contacts = contactsManager_.lock();
    // Looking up a contact may make a wrapper and send a directory request, so it is done only for
    // rows that show a name. The other rows get an empty string, which also clears the name left
    // in a reused cell.
    const auto nameOf = [&](std::optional<qint64> uin) -> QString {
        if (!showName || !contacts)
            return {};
        const auto contact = contacts->contactWithUin(uin);
        return contact ? contact->showName() : QString();
    };
    // A missing author number counts as 0 and so falls on the partner's side as long as the own
    // number is known.
    if (qint32(number.value_or(0)) != qint32(own)) {
        cell->setInterlocutorShowName(nameOf(number));
        cell->setMe(false);
    } else {
        cell->setMe(true);
        cell->setInterlocutorShowName(nameOf(own));
    }
    return cell;
}

void QXChatsMessagesTableViewDataSource::tableViewSetMessages(ui::TableView* tableView, Messages messages)
{
    messages_ = std::move(messages);
    // The old row means nothing for the new messages, so the search starts afresh and stops at the
    // first message that waits.
    firstUnreadMsgIdx_ = kNoUnreadMessage;
    for (size_t i = 0; i < messages_.size(); ++i) {
        if (waitsToBeRead(*messages_[i])) {
            firstUnreadMsgIdx_ = qint32(i);
            break;
        }
    }
    if (tableView)
        tableView->reloadData();
    announceChangeUnlessShownIn(tableView);
}

// Messages from the own number never wait. An author without a number, or a list without its own
// interlocutor, cannot be matched, so an unread message then counts as waiting.
bool QXChatsMessagesTableViewDataSource::waitsToBeRead(const QXChatsMessage& message) const
{
    if (message.read())
        return false;
    const auto author = std::dynamic_pointer_cast<QXChatsQXInterlocutor>(message.interlocutor());
    const auto number = author ? author->qxNumber() : std::nullopt;
    return !(number && me_ && number == me_->qxNumber());
}

// A table that was passed in is refreshed by the caller itself. The list is the notification's
// sender, which lets observers tell several lists apart.
void QXChatsMessagesTableViewDataSource::announceChangeUnlessShownIn(ui::TableView* tableView)
{
    if (!tableView)
        fnd::NotificationCenter::defaultCenter().post(kQXChatsMessagesTableViewDataSourceDidChangeNotification, this);
}

void QXChatsMessagesTableViewDataSource::tableViewAppendMessages(ui::TableView* tableView, const Messages& messages)
{
    // Only the first message is compared with the counter raiser body; when it matches, the whole
    // batch is left out.
    if (messages.empty() || messages.front()->body() == QXChatsMessage::kCounterRaiserBody)
        return;
    // A message the chat placed before later ones (it came after them but is older on the
    // server's clock) takes its place by order; the rows shown so far are loaded again then.
    const bool inOrder = messages_.empty() || messages.front()->order() > messages_.back()->order();
    // Just the first message of the batch was compared with the last one shown, so a batch that
    // goes on to the plain append must be in ascending order itself.
    if (!inOrder) {
        for (const auto& message : messages) {
            // An equal order goes behind those already there: with 10, 20, 20, 30 shown, another
            // 20 lands in row 3. The search runs anew for each message, so it sees the ones just
            // inserted.
            const auto at = std::upper_bound(messages_.begin(), messages_.end(), message->order(),
                                             [](qint64 order, const auto& shown) { return order < shown->order(); });
            // Worked out before the insertion, which may invalidate the iterator.
            const auto row = qint32(at - messages_.begin());
            messages_.insert(at, message);
            // A message at or above the first unread row either takes over as the first unread or
            // pushes it down by one. With the first unread in row 5, an insertion in row 3 gives 3
            // if the message waits and 6 if not. One placed further down changes nothing.
            if (firstUnreadMsgIdx_ != kNoUnreadMessage && row <= firstUnreadMsgIdx_)
                firstUnreadMsgIdx_ = waitsToBeRead(*message) ? row : firstUnreadMsgIdx_ + 1;
            else if (firstUnreadMsgIdx_ == kNoUnreadMessage && waitsToBeRead(*message))
                firstUnreadMsgIdx_ = row;
        }
        announceChangeUnlessShownIn(tableView);
        if (tableView)
            tableView->reloadData();
        return;
    }
    if (firstUnreadMsgIdx_ == kNoUnreadMessage) {
        // Counts on from the first new row past messages that do not wait. With 10 rows shown and
        // 3 added, of which only the third waits, the result is 12. If none waits it reaches 13,
        // the new size, which is turned back into kNoUnreadMessage after the insertion.
        firstUnreadMsgIdx_ = qint32(messages_.size());
        for (const auto& message : messages) {
            if (waitsToBeRead(*message))
                break;
            ++firstUnreadMsgIdx_;
        }
    }
    // Taken before the insertion, as it serves both as the row count the table should still have
    // and as the first new row.
    const qsizetype before = qsizetype(messages_.size());
    messages_.insert(messages_.end(), messages.begin(), messages.end());
    if (firstUnreadMsgIdx_ == qint32(messages_.size()))
        firstUnreadMsgIdx_ = kNoUnreadMessage;
    announceChangeUnlessShownIn(tableView);
    if (!tableView)
        return;
    // A table that shows every earlier message only gains the new rows: the rows above are
    // not measured again, so a message costs the same in a long chat as in a short one.
    if (tableView->numberOfRowsInSection(0) != before) {
        // A table with another row count has not taken in the earlier messages, so adding only the
        // new rows would leave it out of step with the list.
        tableView->reloadData();
        return;
    }
    QList<ui::IndexPath> added;
    for (qsizetype row = before; row < qsizetype(messages_.size()); ++row)
        added.append(ui::IndexPath(row, 0));
    tableView->insertRowsAtIndexPathsWithRowAnimation(added, ui::TableViewRowAnimation::None);
}

void QXChatsMessagesTableViewDataSource::tableViewPrependMessages(ui::TableView* tableView, const Messages& messages)
{
    if (messages.empty())
        return;
    messages_.insert(messages_.begin(), messages.begin(), messages.end());
    // Keeps the mark on the same message: first unread row 4 with 20 older messages put before it
    // becomes 24. The older messages themselves are not searched.
    if (firstUnreadMsgIdx_ != kNoUnreadMessage)
        firstUnreadMsgIdx_ += qint32(messages.size());
    if (tableView)
        tableView->reloadData();
    announceChangeUnlessShownIn(tableView);
}

bool QXChatsMessagesTableViewDataSource::tableViewScrollToFirstUnreadMessageAnimated(ui::TableView* tableView, bool animated)
{
    // Loaded first so that the row count below matches the messages held now.
    tableView->reloadData();
    const qint32 rows = qint32(tableView->numberOfRowsInSection(0));
    // A row outside the table is replaced by the last one, so without an unread message the table
    // goes to its end. The new value is stored, not just used for this scroll.
    if (firstUnreadMsgIdx_ < 0 || firstUnreadMsgIdx_ > rows - 1)
        firstUnreadMsgIdx_ = rows - 1;
    // After the correction above this holds only for an empty table, where 0 rows give -1.
    if (firstUnreadMsgIdx_ < 0 || firstUnreadMsgIdx_ >= rows)
        return false;
    tableView->scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath(firstUnreadMsgIdx_, 0),
                                                              ui::TableViewScrollPosition::Top, animated);
    return true;
}

bool QXChatsMessagesTableViewDataSource::tableViewScrollToLatestMessageAnimated(ui::TableView* tableView, bool animated)
{
    if (messages_.empty())
        return false;
    // The last row can be scrolled to only if the table knows it; a table whose count already
    // agrees is spared the reload.
    if (tableView->numberOfRowsInSection(0) != qsizetype(messages_.size()))
        tableView->reloadData();
    tableView->scrollToRowAtIndexPathAtScrollPositionAnimated(ui::IndexPath(qsizetype(messages_.size()) - 1, 0),
                                                              ui::TableViewScrollPosition::Top, animated);
    return true;
}

// An empty list has no latest message and answers false.
bool QXChatsMessagesTableViewDataSource::tableViewIsPositionedAtLatestMessage(ui::TableView* tableView)
{
    if (messages_.empty())
        return false;
    return tableView->indexPathsForVisibleRows().contains(ui::IndexPath(qsizetype(messages_.size()) - 1, 0));
}

void QXChatsMessagesTableViewDataSource::linkViewClickedURL(QXChatsLinkView* linkView, const QUrl& url)
{
    const QString scheme = url.scheme();
    // A message link carries its values where a host would stand, which the URL class does not
    // keep: they are read from the link's own text.
    const QString text = linkView && !linkView->link().isEmpty() ? linkView->link() : url.toString();
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
        // Without an application delegate the address goes to the system instead of being opened
        // inside the application.
        if (const auto application = QXAppDelegate::sharedAppDelegate())
            application->openURLInApp(url);
        else
            ui::Application::sharedApplication().openURL(url);
        return;
    }
    const auto context = this->context();
    const auto module = moduleController_.lock();
    if (scheme == QXChatsLinkView::kEdiscScheme) {
        if (const auto edisc = context ? context->ediscManager() : nullptr)
            edisc->processURLInViewController(text, module);
    } else if (scheme == QXChatsLinkView::kArchiveEdiscScheme) {
        // The manager gets only the part behind the separator here, while the plain edisc scheme
        // passes the whole link. A link without the separator gives an empty string.
        const qsizetype marker = text.indexOf(QXChatsLinkView::kSchemeSeparator);
        if (const auto edisc = context ? context->ediscManager() : nullptr)
            edisc->processArchiveURLStringInViewController(
                marker < 0 ? QString() : text.mid(marker + QXChatsLinkView::kSchemeSeparator.size()), module);
    } else if (scheme == QXChatsLinkView::kNotificationScheme) {
        notificationActions().notificationLinkTapped(text);
    } else if (scheme == QXChatsLinkView::kEmbeddedImageScheme) {
        showEmbeddedImagePreview(text);
    }
    // Any other scheme is ignored: a link in someone else's message must not open a module
    // route, which could act (send, open a game) in the user's name.
}

void QXChatsMessagesTableViewDataSource::showEmbeddedImagePreview(const QString& link)
{
    // Read as the link view reads the same link, so the preview shows the picture the row shows.
    const QVariantMap params = QXChatsLinkView::paramsForLink(link);
    // A missing or non-numeric value gives 0. The checksum is read as a signed number and
    // converted for the call below, so "-1" becomes 4294967295.
    const qint32 size = params.value(QStringLiteral("size")).toString().toInt();
    const qint32 crc32 = params.value(QStringLiteral("crc32")).toString().toInt();
    const qint32 sender = params.value(QStringLiteral("qx")).toString().toInt();
    const auto context = this->context();
    const auto module = moduleController_.lock();
    const auto messages = context ? context->messagesController() : nullptr;
    const QString path =
        messages ? messages->getCachedEmbedImageOrRequestNewOneWithSizeCrc32FromInterlocutor(quint32(size), quint32(crc32), sender)
                 : QString();
    auto preview = std::make_shared<QXImagePreviewViewController>();
    // An empty path, which is also what a missing messages controller gives, opens the preview
    // with an empty image.
    preview->setPreviewImage(path.isEmpty() ? ui::Image() : ui::Image::imageWithContentsOfFile(path));
    if (module)
        module->presentModalViewControllerAnimated(preview, true);
}
