/*
 * Shows the messages of one archived conversation and searches in them. Loading takes two requests
 * in a row, messages and then attachments, and both answers come through AOLDataReceived, which
 * tells them apart by the loaded flags. showLoadedData then groups the attachments by message,
 * drops the row caches and reloads the table. Rows are built lazily by messageForRow, and their
 * heights are cached per view width. A search changes no rows: it highlights the matches and
 * scrolls to the first one.
 */
#include "modules/archive/messages/QXArchiveViewControllerMessages.h"

#include "modules/archive/QXArchiveAPI.h"
#include "modules/archive/QXArchiveChatsMessage.h"
#include "modules/archive/QXArchiveScreenParts.h"
#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/cells/QXChatsBestTableViewCell.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/edisc/QXEdiscManager.h"

#include "accounts/QXContextMutable.h"
#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Color.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "shell/QXAppDelegate.h"
#include "shell/QXRootViewControllerModalViewDelegate.h"

#include <QDateTime>

#include <functional>

namespace {

const QString kMessageRowIdentifier = QStringLiteral("messages");

// A member of a conference the chats know is named as its chat names it (its directory name, else
// its number); anybody else is unknown here.
std::function<QString(qint64)> conferenceMemberNames(const std::shared_ptr<QXContextMutable>& context)
{
    // The returned function is stored in the archive client and may be called late, so it holds
    // the context weakly. Once the context is gone, every number gets an empty name.
    const std::weak_ptr<QXContextMutable> weak = context;
    return [weak](qint64 number) {
        const auto context = weak.lock();
        const auto messages = context ? context->messagesController() : nullptr;
        const auto interlocutors = context ? context->interlocutorsManager() : nullptr;
        if (!messages || !interlocutors)
            return QString();
        // A conference counts when the number has a non-zero privilege in it. If no contact is
        // found for the number, the loop goes on and ends in the empty name.
        for (const auto& conference : messages->conferences())
            if (conference && conference->privilegeForUser(number) != 0)
                if (const auto member = interlocutors->contactWithUin(number))
                    return member->showName();
        return QString();
    };
}

bool isKnownMessageType(int type)
{
    // For any other type messageForRow ignores the entry's content and uses kUnknownMessageLink
    // instead.
    return type == 1 || type == 2 || type == 3 || type == 6;
}

} // namespace

// Without a conversation number viewDidLoad requests nothing; performActionWithParameters supplies
// the number later.
QXArchiveViewControllerMessages::QXArchiveViewControllerMessages(std::shared_ptr<QXContextMutable> context)
    : QXArchiveViewControllerMessages(std::move(context), QString(), QString(), std::nullopt)
{
}

QXArchiveViewControllerMessages::QXArchiveViewControllerMessages(std::shared_ptr<QXContextMutable> context,
                                                                 QString conversationId, QString title,
                                                                 std::optional<QString> searchPattern)
    : QXModuleTableViewController(std::move(context), ui::TableViewStyle::Plain),
      conversationId_(std::move(conversationId)),
      navTitle_(std::move(title))
{
    // A pattern that is present, even an empty one, means the screen was opened from a search and
    // gets no bar of its own. Otherwise a bar is made with a provisional width of 320, which
    // installSearchBar replaces with the table's width.
    if (searchPattern) {
        isSearchEnabled_ = true;
        searchPattern_ = *searchPattern;
    } else {
        searchBar_ = QXArchiveScreenParts::makeSearchBar(320, {});
    }
}

std::shared_ptr<QXArchiveViewControllerMessages> QXArchiveViewControllerMessages::initWithContextAndConversationIDAndTitleAndSearchPattern(
    const std::shared_ptr<QXContextMutable>& context, const QString& conversationId, const QString& title,
    const std::optional<QString>& searchPattern)
{
    auto screen = std::make_shared<QXArchiveViewControllerMessages>(context, conversationId, title, searchPattern);
    // These steps call shared_from_this, directly or further down, so they cannot run in the
    // constructor: the object must already belong to a shared_ptr.
    screen->archiveAPI();
    screen->setRouteParameters();
    screen->setupNavigationItem();
    return screen;
}

std::shared_ptr<QXArchiveViewControllerMessages> QXArchiveViewControllerMessages::initWithContextAndConversationIDAndTitle(
    const std::shared_ptr<QXContextMutable>& context, const QString& conversationId, const QString& title)
{
    return initWithContextAndConversationIDAndTitleAndSearchPattern(context, conversationId, title, std::nullopt);
}

QXArchiveViewControllerMessages::~QXArchiveViewControllerMessages()
{
    if (aolAPI_)
        aolAPI_->cancelConnection();
    // Once the bar sits in a view, the view hierarchy owns it. Only a bar that was never
    // installed, for example because the view was never loaded, is deleted here.
    if (searchBar_ && !searchBar_->superview())
        delete searchBar_.data();
}

std::shared_ptr<QXArchiveAPI> QXArchiveViewControllerMessages::archiveAPI()
{
    // Made on first use and shared by all later calls. The client gets only a weak reference to
    // the screen, so the two do not keep each other alive.
    if (!aolAPI_) {
        aolAPI_ = QXArchiveAPI::initWithContextAndDelegate(
            context(), std::weak_ptr<QXArchiveAPIDelegate>(std::static_pointer_cast<QXArchiveViewControllerMessages>(shared_from_this())));
        aolAPI_->setNameOfConferenceMember(conferenceMemberNames(context()));
    }
    return aolAPI_;
}

void QXArchiveViewControllerMessages::setRouteParameters()
{
    // These are the keys that performActionWithParameters reads, so a screen made again from its
    // parameters opens the same conversation under the same title.
    setParameterValueForKey(conversationId_, QStringLiteral("conversationID"));
    setParameterValueForKey(navTitle_, QStringLiteral("title"));
}

void QXArchiveViewControllerMessages::performActionWithParameters(const QVariantMap& parameters)
{
    QXModuleTableViewController::performActionWithParameters(parameters);
    const QString id = parameters.value(QStringLiteral("conversationID")).toString();
    // A missing number or the one already shown changes nothing, so the loaded messages and a
    // running request are kept.
    if (id.isEmpty() || id == conversationId_)
        return;
    conversationId_ = id;
    navTitle_ = parameters.value(QStringLiteral("title")).toString();
    // Must come before the new request, because it cancels whatever the client is running and
    // would otherwise stop that one.
    forgetShownConversation();
    // With no view yet, viewDidLoad will send the request for the number just stored.
    if (!isViewLoaded())
        return;
    archiveAPI()->messagesRequestWithConversationsID(conversationId_);
    if (tableView())
        tableView()->reloadData();
    setupNavigationItem(); // the title of the new conversation
}

void QXArchiveViewControllerMessages::forgetShownConversation()
{
    // The screen shows another conversation now: the rows, heights and search of the one
    // before mean nothing here, and an answer still on its way is not for it.
    if (aolAPI_)
        aolAPI_->cancelConnection();
    messages_.clear();
    attachments_.clear();
    // Both flags must fall together with the data: with messagesLoaded_ still true, the next
    // answer would be taken for attachments.
    messagesLoaded_ = false;
    attachmentsLoaded_ = false;
    dataLoaded_ = false;
    loadFailed_ = false;
    attachmentsByMessage_.clear();
    rowMessages_.clear();
    rowHeights_.clear();
    isSearchEnabled_ = false;
    searchPattern_.clear();
    firstSearchOccur_.reset();
    if (searchBar_) {
        searchBar_->setText(QString());
        QXArchiveScreenParts::endCancelledSearch(searchBar_, nullptr);
        return;
    }
    // Opened from a search it had no bar of its own; as made for an address, it has one.
    searchBar_ = QXArchiveScreenParts::makeSearchBar(320, {});
    if (isViewLoaded())
        installSearchBar();
}

void QXArchiveViewControllerMessages::loadView()
{
    QXModuleTableViewController::loadView();
    archiveAPI();
    ui::TableView* table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setSeparatorColor(ui::Color::clearColor());
    table->setAllowsSelection(false);
    table->setOpaque(false);
    QXArchiveScreenParts::applyTheme(table, nullptr);
    installSearchBar();
}

void QXArchiveViewControllerMessages::updateTheme()
{
    QXArchiveScreenParts::applyTheme(isViewLoaded() ? tableView() : nullptr, searchBar_);
    QXModuleTableViewController::updateTheme();
}

void QXArchiveViewControllerMessages::installSearchBar()
{
    // Called from loadView and again when a bar is made later, so it does nothing until both the
    // bar and the table exist.
    ui::TableView* table = tableView();
    if (!searchBar_ || !table)
        return;
    searchBar_->setDelegate(std::weak_ptr<ui::SearchBarDelegate>(
        std::static_pointer_cast<QXArchiveViewControllerMessages>(shared_from_this())));
    searchBar_->setFrame(QRectF(0, 0, table->bounds().width(), QXArchiveScreenParts::kSearchBarHeight));
    table->setTableHeaderView(QXArchiveScreenParts::searchBarHeader(searchBar_, table->bounds().width()));
}

void QXArchiveViewControllerMessages::viewDidLoad()
{
    QXModuleTableViewController::viewDidLoad();
    // A screen the module made waits for its route parameters to name the conversation.
    if (!conversationId_.isEmpty())
        archiveAPI()->messagesRequestWithConversationsID(conversationId_);
}

void QXArchiveViewControllerMessages::viewWillAppear(bool animated)
{
    QXModuleTableViewController::viewWillAppear(animated);
    setupNavigationItem();
}

void QXArchiveViewControllerMessages::setupNavigationItem()
{
    // The button actions are kept by the screen's own navigation item. A strong reference in them
    // would form a cycle and the screen would never be destroyed.
    const std::weak_ptr<QXArchiveViewControllerMessages> weak =
        std::static_pointer_cast<QXArchiveViewControllerMessages>(shared_from_this());
    QXArchiveScreenParts::setupNavigationItem(
        *this, navTitle_, true, delegate(),
        [weak] {
            if (const auto screen = weak.lock())
                screen->closeButtonPressed();
        },
        [weak] {
            if (const auto screen = weak.lock())
                screen->backButtonPressed();
        });
}

void QXArchiveViewControllerMessages::closeButtonPressed()
{
    QXArchiveScreenParts::closeArchive(*this, delegate());
}

void QXArchiveViewControllerMessages::backButtonPressed()
{
    QXArchiveScreenParts::goBack(*this);
}

void QXArchiveViewControllerMessages::AOLDataReceived()
{
    if (!aolAPI_)
        return;
    // The first answer holds the messages and starts the second request; the table is not reloaded
    // yet. The second answer brings the attachments and shows everything. With both flags set, a
    // further call does nothing.
    if (!messagesLoaded_) {
        messages_ = aolAPI_->messages();
        messagesLoaded_ = true;
        aolAPI_->attachmentsRequestWithConversationsID(conversationId_);
        return;
    }
    if (!attachmentsLoaded_) {
        attachments_ = aolAPI_->attachments();
        attachmentsLoaded_ = true;
        showLoadedData();
    }
}

void QXArchiveViewControllerMessages::AOLDataNotReceived()
{
    // Messages without their attachments are still shown; nothing at all says so in the
    // status row. Either way an alert tells.
    if (dataLoaded_)
        return;
    // If 12 messages came and only the attachments failed, the 12 rows are shown without them. If
    // there are no messages, the single status row reports the failure.
    loadFailed_ = messages_.isEmpty();
    showLoadedData();
    auto* alert = new ui::AlertView(QString(), fnd::localizedString(QXArchiveScreenParts::kLoadFailedAlertText), {},
                                    fnd::localizedString(QStringLiteral("OK")), {});
    alert->show();
}

void QXArchiveViewControllerMessages::showLoadedData()
{
    dataLoaded_ = true;
    attachmentsByMessage_.clear();
    // An attachment names its message in "qxMessageID", and several with the same number gather in
    // one list in the order received. messageForRow looks them up there.
    for (const QVariant& attachment : std::as_const(attachments_))
        attachmentsByMessage_[attachment.toMap().value(QStringLiteral("qxMessageID")).toString()] << attachment;
    // A cached message carries the attachments known when it was made, and a height was measured
    // from that message. Both caches must therefore go after the grouping and before the search
    // below, which fills the message cache again.
    rowMessages_.clear();
    rowHeights_.clear();
    if (isSearchEnabled_)
        findFirstSearchOccur();
    if (tableView())
        tableView()->reloadData();
}

void QXArchiveViewControllerMessages::findFirstSearchOccur()
{
    // Cleared first, so that when nothing matches, a scroll still pending from an earlier search
    // no longer finds its row here and gives up.
    firstSearchOccur_.reset();
    for (qsizetype row = 0; row < messages_.size(); ++row) {
        if (highlightRanges(messageForRow(row)->body(), searchPattern_).isEmpty())
            continue;
        const ui::IndexPath indexPath(row, 0);
        firstSearchOccur_ = indexPath;
        // Scrolled once the table has sized its rows.
        const std::weak_ptr<QXArchiveViewControllerMessages> weak =
            std::static_pointer_cast<QXArchiveViewControllerMessages>(shared_from_this());
        // By the time this runs the screen may be gone, another search may have moved the first
        // match, or a new conversation may have fewer rows; each case is checked before scrolling.
        fnd::dispatchAfter(fnd::Duration::zero(), [weak, indexPath] {
            const auto screen = weak.lock();
            if (screen && screen->tableView() && screen->firstSearchOccur_ == indexPath
                && indexPath.row() < screen->messages_.size())
                screen->tableView()->scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, ui::TableViewScrollPosition::Top,
                                                                                    true);
        });
        return;
    }
}

// ---- Rows --------------------------------------------------------------------------------------

std::shared_ptr<QXArchiveChatsMessage> QXArchiveViewControllerMessages::messageForRow(qsizetype row) const
{
    // A row not yet cached gives a null pointer and falls through to be built. The same object
    // then serves the search, the height and the cell.
    if (const auto made = rowMessages_.value(row))
        return made;
    const QVariantMap entry = messages_.value(row).toMap();
    const bool known = isKnownMessageType(entry.value(QStringLiteral("messageType")).toInt());
    auto message = std::make_shared<QXArchiveChatsMessage>();
    // The service's text has its ampersands escaped: "a &amp;amp; b" becomes "a &amp; b" by one
    // replacement pass.
    message->setBody(known ? entry.value(QStringLiteral("content")).toString().replace(QStringLiteral("&amp;"), QStringLiteral("&"))
                           : kUnknownMessageLink);
    message->setTimestamp(QDateTime::fromSecsSinceEpoch(entry.value(QStringLiteral("sentTime")).toLongLong()));
    const QString id = entry.value(QStringLiteral("qxMessageID")).toString();
    message->setMessageId(id);
    message->setConversationId(conversationId_);
    QVariantList own = attachmentsByMessage_.value(id);
    // A message of unknown type gets an extra attachment whose content equals its body, besides
    // any attachments of its own.
    if (!known)
        own << QVariantMap{{QStringLiteral("content"), kUnknownMessageLink}};
    message->setAttachments(own);
    // A row outside the list yields a message built from an empty entry. It is returned but not
    // cached, so it cannot stand in for a real row later.
    if (row >= 0 && row < messages_.size())
        rowMessages_.insert(row, message);
    return message;
}

bool QXArchiveViewControllerMessages::showsSenderLine(qsizetype row) const
{
    const QVariantMap entry = messages_.value(row).toMap();
    // The first row has no predecessor to compare with, and a message sent by SMS gets its line
    // even in the middle of a run.
    if (row == 0 || entry.value(QStringLiteral("viaSMS")).toBool())
        return true;
    // Two members may bear one name (the generic participant): a run is one sender's.
    const QVariantMap previous = messages_.value(row - 1).toMap();
    // Two neighbouring rows with the same "senderName" but "senderID" 5 and 9 differ in one key,
    // so the second row starts a new run and shows its line.
    for (const QString& key : {QStringLiteral("sender"), QStringLiteral("senderID"), QStringLiteral("senderName")})
        if (entry.value(key).toString() != previous.value(key).toString())
            return true;
    return false;
}

QList<ui::Range> QXArchiveViewControllerMessages::highlightRanges(const QString& body, const QString& pattern)
{
    QList<ui::Range> ranges;
    const QString needle = QXArchiveAPI::simplifyText(pattern);
    // An empty needle would be found at every position with length 0, so the loop below would
    // never advance.
    if (needle.isEmpty())
        return ranges;
    QString text = QXArchiveAPI::simplifyText(body);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype at = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        ranges << ui::Range{at, needle.size()};
        // The search resumes after the whole match, so ranges never overlap: "aa" in "aaaa" gives
        // starts 0 and 2, and in "aaa" only 0.
        from = at + needle.size();
    }
    return ranges;
}

qsizetype QXArchiveViewControllerMessages::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype)
{
    // An empty list still needs one row, which carries the loading, empty or failure text.
    return messages_.isEmpty() ? 1 : messages_.size();
}

qreal QXArchiveViewControllerMessages::tableViewHeightForRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath)
{
    if (messages_.isEmpty())
        return QXArchiveScreenParts::kStatusRowHeight;
    const qreal width = view() ? view()->bounds().width() : 320;
    // Text wraps differently at another width, so a change, say from 320 to 480 on rotation,
    // invalidates all cached heights at once.
    if (width != rowHeightsWidth_) {
        rowHeights_.clear();
        rowHeightsWidth_ = width;
    }
    if (const auto known = rowHeights_.constFind(indexPath.row()); known != rowHeights_.cend())
        return *known;
    // Measured with the same message and the same sender-line decision that the cell uses. If the
    // two differed, the row would be too tall or would cut off its content.
    const qreal height = QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(
                             width, *messageForRow(indexPath.row()), showsSenderLine(indexPath.row()))
                             .height();
    rowHeights_.insert(indexPath.row(), height);
    return height;
}

ui::TableViewCell* QXArchiveViewControllerMessages::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                                   const ui::IndexPath& indexPath)
{
    if (messages_.isEmpty()) {
        // loadFailed_ is tested first because a failure sets dataLoaded_ as well, and would
        // otherwise read as an empty conversation.
        const QString text = loadFailed_   ? QXArchiveScreenParts::kLoadFailedText
                             : dataLoaded_ ? QStringLiteral("Brak wiadomości")
                                           : QStringLiteral("Trwa wczytywanie...");
        return QXArchiveScreenParts::statusCell(table, 0, QXArchiveScreenParts::kStatusRowHeight, fnd::localizedString(text),
                                                !dataLoaded_);
    }
    auto* cell = dynamic_cast<QXChatsBestTableViewCell*>(table->dequeueReusableCellWithIdentifier(kMessageRowIdentifier));
    if (!cell) {
        cell = new QXChatsBestTableViewCell(ui::TableViewCellStyle::Default, kMessageRowIdentifier);
        cell->setDelegate(std::weak_ptr<QXChatsLinkViewDelegate>(
            std::static_pointer_cast<QXArchiveViewControllerMessages>(shared_from_this())));
    }
    // A reused cell still holds the values of its former row, so each property is set on every
    // pass, including the empty name and the empty highlight list.
    const QVariantMap entry = messages_.value(indexPath.row()).toMap();
    const auto message = messageForRow(indexPath.row());
    message->setAcked(true);
    cell->setMessage(message);
    cell->setMe(entry.value(QStringLiteral("sender")).toString() == QStringLiteral("me"));
    cell->setViaSMS(entry.value(QStringLiteral("viaSMS")).toBool());
    cell->setInterlocutorShowName(showsSenderLine(indexPath.row()) ? entry.value(QStringLiteral("senderName")).toString()
                                                                    : QString());
    cell->setHighlightedTextRanges(isSearchEnabled_ ? highlightRanges(message->body(), searchPattern_) : QList<ui::Range>());
    return cell;
}

// ---- Links and search --------------------------------------------------------------------------

void QXArchiveViewControllerMessages::linkViewClickedURL(QXChatsLinkView* linkView, const QUrl& url)
{
    // The URL class lower-cases schemes and drops what stands where a host would: both are
    // read from the link's own text.
    const QString text = linkView && !linkView->link().isEmpty() ? linkView->link() : url.toString();
    const qsizetype separator = text.indexOf(QStringLiteral("://"));
    if (separator < 0)
        return;
    const QString scheme = text.left(separator);
    if (scheme == QStringLiteral("qx-archiveedisc")) {
        const auto& profileContext = context();
        if (const auto manager = profileContext ? profileContext->ediscManager() : nullptr)
            manager->processArchiveURLStringInViewController(text.mid(separator + 3), shared_from_this());
        return;
    }
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) {
        if (const auto application = QXAppDelegate::sharedAppDelegate())
            application->openURLInApp(QUrl(text));
    }
}

void QXArchiveViewControllerMessages::searchBarTextDidBeginEditing(ui::SearchBar* bar)
{
    if (bar)
        bar->setShowsCancelButtonAnimated(true, true);
}

void QXArchiveViewControllerMessages::searchBarSearchButtonClicked(ui::SearchBar* bar)
{
    if (!bar)
        return;
    // The simplified pattern is written back to the bar, so the user sees the text that is
    // actually searched for.
    bar->setText(QXArchiveAPI::simplifyPattern(bar->text()));
    searchPattern_ = bar->text();
    isSearchEnabled_ = true;
    // The scroll set up here is deferred, so it runs after the reload below. If the messages have
    // not arrived yet, nothing is found now, and showLoadedData repeats the search because
    // isSearchEnabled_ is set.
    findFirstSearchOccur();
    if (tableView())
        tableView()->reloadData();
    QXArchiveScreenParts::endSearchEntry(bar, nullptr);
}

void QXArchiveViewControllerMessages::searchBarCancelButtonClicked(ui::SearchBar* bar)
{
    if (!bar)
        return;
    bar->setText(QString());
    // searchPattern_ keeps its text, but cells highlight only while this flag is set, so the
    // reload removes the marks.
    isSearchEnabled_ = false;
    if (tableView())
        tableView()->reloadData();
    QXArchiveScreenParts::endCancelledSearch(bar, nullptr);
}
