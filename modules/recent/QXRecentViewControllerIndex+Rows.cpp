/*
 * Supplies the recent list's table with rows, headers and cells, and manages the view that covers
 * it when there is nothing to list or chats are loading. Section 0 holds server notifications and
 * section 1 the latest chats. Counting rows also refreshes the covering view, so a table reload
 * keeps the two in step. Each row has a string key that follows its item rather than its position,
 * which lets an open red button move with the item when rows shift. Headers and the covering view
 * take their colours from the theme, and updateTheme renews them.
 */
#include "modules/recent/QXRecentViewControllerIndex.h"

#include "modules/recent/QXChatsListTableViewCell.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContact.h"
#include "modules/chats/interlocutors/QXChatsInterlocutorContactManager.h"
#include "modules/chats/messages/QXMessagesController.h"
#include "modules/chats/servernotifications/QXServerNotificationsController.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXCategories/QXDateFormatter.h"
#include "Framework/QXFramework/QXNavigationBar/QXGradientView.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "accounts/QXContextMutable.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QCollator>
#include <QStringList>

namespace {

// Falls back to a clear colour when there is no theme manager, so views can still be built without
// one.
ui::Color themeColor(const QString& key)
{
    const auto manager = QXAppDelegateServices::sharedThemeManager();
    return manager ? manager->colorNamed(key) : ui::Color::clearColor();
}

// Counts zero when the context, the messages controller or the list is absent. Section 0 then has
// no rows, no title and no header height.
qsizetype notificationsCount(const std::shared_ptr<QXContextMutable>& context)
{
    const auto messages = context ? context->messagesController() : nullptr;
    return messages && messages->serverNotifications() ? messages->serverNotifications()->count() : 0;
}

} // namespace

qsizetype QXRecentViewControllerIndex::tableViewNumberOfRowsInSection(ui::TableView*, qsizetype section)
{
    // The table's question about its size doubles as the moment to update the empty view. While
    // data is loading this is skipped, so a loading message is neither hidden nor replaced by the
    // picture.
    if (!loadingDataSource_)
        showOrHideNoChatsView();
    return section == 0 ? notificationsCount(context()) : qsizetype(latestChats_.size());
}

// May be called repeatedly, once per section in a reload: showNoChatsView returns early when its
// picture is already up, and hiding with no view present just leaves scrolling enabled.
void QXRecentViewControllerIndex::showOrHideNoChatsView()
{
    if (!hasChats())
        showNoChatsView();
    else
        hideNoChatsView();
}

// An empty title means no header: tableViewViewForHeaderInSection returns null for it. The
// conditions must match the row counts used for the header height, or a section would get space
// without a header or a header without space.
QString QXRecentViewControllerIndex::tableViewTitleForHeaderInSection(ui::TableView*, qsizetype section)
{
    if (section == 0)
        return notificationsCount(context()) > 0 ? fnd::localizedString(kNotificationsTitle) : QString();
    if (section == 1)
        return latestChats_.empty() ? QString() : fnd::localizedString(kConversationsTitle);
    return QString();
}

qreal QXRecentViewControllerIndex::tableViewHeightForHeaderInSection(ui::TableView*, qsizetype section)
{
    const qsizetype rows = section == 0 ? notificationsCount(context()) : section == 1 ? qsizetype(latestChats_.size()) : 0;
    return rows > 0 ? kHeaderHeight : 0;
}

// Builds a section's header once and keeps it under the section number; later calls just refresh
// the text. Its colours are read at creation, which is why updateTheme empties the store.
ui::View* QXRecentViewControllerIndex::tableViewViewForHeaderInSection(ui::TableView* table, qsizetype section)
{
    const QString title = tableViewTitleForHeaderInSection(table, section);
    if (title.isEmpty())
        return nullptr;
    const QString key = QString::number(section);
    ui::View* header = sectionHeaderViews_.value(key);
    if (!header) {
        const qreal width = table->bounds().width();
        header = new ui::View(QRectF(0, 0, width, kHeaderHeight));
        auto* gradient = new QXGradientView(QRectF(0, 0, width, kHeaderHeight));
        gradient->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleTopMargin);
        gradient->gradientLayer().setColors({themeColor(kQXThemeRecentSectionHeaderTopBorderColor),
                                             themeColor(kQXThemeRecentSectionHeaderTopBorderColor),
                                             themeColor(kQXThemeRecentSectionHeaderGradientTopColor),
                                             themeColor(kQXThemeRecentSectionHeaderGradientBottomColor)});
        // Two stops at the same place make a hard edge: the first point of height is a solid
        // border line, and the gradient fills the rest. With a height of 20, for example, the
        // stops would be 0, 0.05, 0.05 and 1.
        gradient->gradientLayer().setLocations({0, 1 / kHeaderHeight, 1 / kHeaderHeight, 1});
        header->addSubview(gradient);
        // The text starts 8 points in and the width shrinks by the same amount, so the label ends
        // at the header's right edge: 320 wide gives a label of 312.
        auto* label = new ui::Label(QRectF(8, 0, width - 8, kHeaderHeight));
        label->setTag(kHeaderLabelTag);
        label->setFont(ui::Font::boldSystemFontOfSize(10));
        label->setTextColor(themeColor(kQXThemeRecentSectionHeaderTextColor));
        label->setShadowColor(themeColor(kQXThemeRecentSectionHeaderTextShadowColor));
        label->setShadowOffset(QSizeF(0, 1));
        label->setBackgroundColor(ui::Color::clearColor());
        header->addSubview(label);
        sectionHeaderViews_.insert(key, header);
    }
    // Set outside the creation block so that a stored header gets the current title too. The tag
    // finds the label among the header's subviews.
    if (auto* label = dynamic_cast<ui::Label*>(header->viewWithTag(kHeaderLabelTag)))
        label->setText(title);
    return header;
}

// The table's own editing control is turned off for all rows; closing goes through the red button
// that the cells draw themselves.
ui::TableViewCellEditingStyle QXRecentViewControllerIndex::tableViewEditingStyleForRowAtIndexPath(ui::TableView*,
                                                                                               const ui::IndexPath&)
{
    return ui::TableViewCellEditingStyle::None;
}

ui::TableViewCell* QXRecentViewControllerIndex::tableViewCellForRowAtIndexPath(ui::TableView* table,
                                                                              const ui::IndexPath& indexPath)
{
    // This shared pointer points at the controller but counts references on anchor_, so holding it
    // does not keep the controller alive. Weak pointers made from it expire with the anchor.
    const std::shared_ptr<QXCloseButtonDelegate> delegate(anchor_, static_cast<QXCloseButtonDelegate*>(this));
    const bool notification = indexPath.section() == 0;
    // Cells are created as either notification or chat cells, so each kind has its own reuse
    // identifier and is never dequeued for the other.
    const QString identifier = notification ? QXChatsListTableViewCell::reusableIdentifierForNotifications()
                                            : QXChatsListTableViewCell::reusableIdentifier();
    auto* cell = dynamic_cast<QXChatsListTableViewCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell)
        cell = QXChatsListTableViewCell::initWithDelegateIsNotification(delegate, notification);
    if (notification) {
        const auto messages = context() ? context()->messagesController() : nullptr;
        const auto& notifications = messages ? messages->serverNotifications() : nullptr;
        configureCellWithServerNotification(cell, notifications ? notifications->notification(indexPath.row()) : nullptr);
    } else {
        configureCellWithChatAtIndexPath(cell, indexPath);
    }
    // The open red button belongs to what the row shows: a row that another item now takes
    // (a notification arrived above) shows it no more, and the item's new row shows it.
    if (!currentlyEditedRow_.isEmpty() && rowKeyAtIndexPath(indexPath) == currentlyEditedRow_) {
        if (!cell->isCellEditing())
            showRedCloseButtonOnCellInSection(cell, indexPath.section(), false);
        currentlyEditedCell_ = cell;
    } else {
        // A reused cell may arrive with its button still open from another row. The cell pointer
        // is dropped but currentlyEditedRow_ stays, so the edited item regains its button when its
        // own row is built.
        if (cell->isCellEditing())
            cell->hideRedCloseButtonAnimated(false);
        if (cell == currentlyEditedCell_)
            currentlyEditedCell_ = nullptr;
    }
    // The first row of each section goes without a top line.
    cell->setDrawTopLine(indexPath.row() > 0);
    return cell;
}

// Gives a row a name that stays with its item when positions change. The prefixes keep the two
// kinds apart: a notification with id 5 is "n:5", while a conversation whose key is 5 is "r:5". A
// row with no item gives an empty string.
QString QXRecentViewControllerIndex::rowKeyAtIndexPath(const ui::IndexPath& indexPath) const
{
    if (indexPath.section() == 0) {
        const auto messages = context() ? context()->messagesController() : nullptr;
        const auto& notifications = messages ? messages->serverNotifications() : nullptr;
        const auto item = notifications ? notifications->notification(indexPath.row()) : nullptr;
        return item ? QStringLiteral("n:") + item->idText() : QString();
    }
    // By the conversation, never by the chat object: a placeholder is made anew at each merge,
    // a stored chat takes the place of a placeholder when it opens, and a new object may take
    // the place in memory of one that has gone.
    const Chat chat = chatAtIndexPath(indexPath);
    return chat ? QStringLiteral("r:") + chat->conversationKey() : QString();
}

// Hands the same key to the table as the row's identity; an empty key becomes an invalid variant,
// meaning that the row has none.
QVariant QXRecentViewControllerIndex::tableViewIdentityForRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath)
{
    const QString key = rowKeyAtIndexPath(indexPath);
    return key.isEmpty() ? QVariant() : QVariant(key);
}

// Fills a chat row in three ways: a known conference shows its own name, a chat with one number
// shows that contact, and the rest show a joined list of names. Without a chat or context the cell
// is left untouched.
void QXRecentViewControllerIndex::configureCellWithChatAtIndexPath(QXChatsListTableViewCell* cell, const ui::IndexPath& indexPath)
{
    const Chat chat = chatAtIndexPath(indexPath);
    const auto& profileContext = context();
    if (!chat || !profileContext)
        return;
    // The chat is non-null by now, so an empty chatBeingDeleted_ cannot match and no spinner
    // appears while nothing is being deleted.
    cell->setDisplayActivityIndicator(chat == chatBeingDeleted_);
    // Both icons are cleared before the cases below, because some of them set no icon and a reused
    // cell would keep the earlier one.
    cell->setStatusIcon(ui::Image());
    cell->setContextIcon(ui::Image());
    const auto messages = profileContext->messagesController();
    const QString conferenceId = chat->conferenceId();
    const auto conferenceIcon = [&] {
        cell->setStatusIcon(ui::Image::imageNamed(chat->conferenceActive() ? QStringLiteral("recent_group_icon.png")
                                                                           : QStringLiteral("avatar_conference_blank_inactive.png")));
    };
    // Stays null when the chat has a conference id but the messages controller does not know it.
    // Such a chat is named from its numbers below, yet still gets the conference icon.
    const auto conference = !conferenceId.isEmpty() && messages ? messages->conferenceForIdString(conferenceId) : nullptr;
    const QList<qint64> numbers = chat->qxNumbers();
    if (conference) {
        cell->setName(conference->nameInContext(*profileContext));
        conferenceIcon();
        cell->setUserbar(ui::Image());
    } else if (numbers.size() == 1) {
        const auto manager = profileContext->interlocutorsManager();
        const auto contact = manager ? manager->contactWithUin(numbers.first()) : nullptr;
        if (contact) {
            // Bound to the contact's key path instead of copied as text, so the cell has a source
            // to follow when the name changes. The status icon below is bound in the same way.
            cell->setNameObservableKeyPath(contact, QStringLiteral("showName"));
            if (!conferenceId.isEmpty()) {
                conferenceIcon();
            } else {
                // A contact with no contact() behind it is registered with the messages controller
                // first, and then its status code is observed like that of the others.
                if (!contact->contact() && messages)
                    messages->listenForUnknownInterlocutor(numbers.first());
                cell->setStatusIconObservableKeyPath(contact, QStringLiteral("statusCode"));
            }
        } else {
            // With no contact object the bare number is the name, so 12345 shows as "12345".
            cell->setName(QString::number(numbers.first()));
        }
    } else {
        // Also reached when the chat has no numbers at all; the name is then empty.
        cell->setName(namesOfOthers(*chat, true));
        cell->setUserbar(ui::Image());
        if (!conferenceId.isEmpty())
            conferenceIcon();
    }
    // Stored chats have live counters to observe. Other chat objects have none here, so the badge
    // and mark are set to fixed empty values, which also clears what a reused cell showed.
    if (const auto stored = std::dynamic_pointer_cast<QXChatsChat>(chat)) {
        cell->setBadgeObservableKeyPath(stored, QXChatsChat::kUnreadMessagesCountKey);
        cell->setHasNewMessagesObservableKeyPath(stored, QStringLiteral("hasNewMessages"));
        cell->setNewMessagesMarkON(stored->hasNewMessages());
    } else {
        cell->setBadge(QString());
        cell->setNewMessagesMarkON(false);
    }
    cell->setStatus(QString());
    // The calendar and the formatter are made on first use and kept for later rows, so filling a
    // cell does not build them again.
    if (!currentCalendar_)
        currentCalendar_ = QCalendar();
    if (!dateFormatter_)
        dateFormatter_ = QXDateFormatter::dateFormatter();
    // A chat without a valid time gets an empty timestamp; the formatter is not called for it.
    const QDateTime time = shownTimeOf(*chat);
    cell->setTimestamp(time.isValid() ? QXDateFormatter::formattedTimeIntervalFromDateWithCalendarAndDateFormatter(
                                            time, currentCalendar_, dateFormatter_)
                                      : QString());
    cell->setDisplayClose(false);
}

// Joins the names of the chat's numbers, leaving out the user's own. For own number 1, 2 "bob", 3
// without a name and 4 "Alice", the result is "Alice, bob" when onlyKnown is set; otherwise the
// blank name sorts first and gives ", Alice, bob".
QString QXRecentViewControllerIndex::namesOfOthers(const QXArchiveChatReading& chat, bool onlyKnown) const
{
    const qint64 own = ownNumber();
    QStringList names;
    for (const qint64 number : chat.qxNumbers()) {
        if (number == own)
            continue;
        const QString name = showNameForNumber(number);
        if (!name.isEmpty() || !onlyKnown)
            names << name;
    }
    // Compares by locale rules and without regard to case, so "bob" comes before "Carl"; comparing
    // character codes would put the capital first.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names.join(QStringLiteral(", "));
}

// ---- Empty view ----

void QXRecentViewControllerIndex::showNoChatsView()
{
    // Returns early when the picture is already there, so repeated calls do not restart the fade.
    // A view holding a text message does not count and is replaced.
    if (!isViewLoaded() || !tableView() || (noChatsView_ && noChatsViewHoldsImage_))
        return;
    // Must come before scrolling is switched off below, because it switches scrolling on.
    hideNoChatsView();
    const QRectF frame = tableView()->frame();
    auto* empty = new ui::View(frame);
    empty->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    empty->setBackgroundColor(themeColor(kQXThemeRecentNoConversationsBackgroundColor));
    empty->setAlpha(0);
    auto* image = new ui::ImageView(QRectF(0, 0, frame.width(), frame.height()));
    image->setImage(ui::Image::imageNamed(QStringLiteral("noRecent")));
    image->setContentMode(ui::ContentMode::Center);
    image->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    image->setBackgroundColor(ui::Color::clearColor());
    empty->addSubview(image);
    view()->addSubview(empty);
    noChatsView_ = empty;
    noChatsViewHoldsImage_ = true;
    tableView()->setScrollEnabled(false);
    // The view was added at alpha 0; the change to 1 between begin and commit is what gets
    // animated as the fade-in.
    ui::View::beginAnimationsContext(QStringLiteral("noRecentViewFadeIn"), nullptr);
    ui::View::setAnimationDuration(kNoRecentFadeInDuration);
    empty->setAlpha(1);
    ui::View::commitAnimations();
}

void QXRecentViewControllerIndex::showLoadingChatsView()
{
    showNoChatsViewWithMessage(fnd::localizedString(kLoadingText));
}

// Covers the table with a line of text, rebuilding the view each time so that the new text
// appears. There is no fade, and scrolling is left as it was. Before the view is loaded the call
// has no effect and the text is not remembered.
void QXRecentViewControllerIndex::showNoChatsViewWithMessage(const QString& text)
{
    if (!isViewLoaded() || !tableView())
        return;
    if (noChatsView_) {
        noChatsView_->removeFromSuperview();
        delete noChatsView_.data();
    }
    const QRectF frame = tableView()->frame();
    auto* empty = new ui::View(frame);
    empty->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    empty->setBackgroundColor(themeColor(kQXThemeRecentNoConversationsBackgroundColor));
    auto* label = new ui::Label(QRectF(0, 0, frame.width(), frame.height()));
    label->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    label->setText(text);
    label->setTextColor(themeColor(kQXThemeRecentNoConversationsTextColor));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFontOfSize(18));
    label->setBackgroundColor(ui::Color::clearColor());
    empty->addSubview(label);
    view()->addSubview(empty);
    noChatsView_ = empty;
    // Marks the view as text, so showNoChatsView later replaces it with the picture instead of
    // taking it as already shown.
    noChatsViewHoldsImage_ = false;
}

// Detaches and deletes the covering view, whether it holds the picture or text, and gives
// scrolling back to the table. Safe to call with no view, since the pointer is tested first.
void QXRecentViewControllerIndex::hideNoChatsView()
{
    if (noChatsView_) {
        noChatsView_->removeFromSuperview();
        delete noChatsView_.data();
    }
    noChatsView_ = nullptr;
    noChatsViewHoldsImage_ = false;
    if (isViewLoaded() && tableView())
        tableView()->setScrollEnabled(true);
}

void QXRecentViewControllerIndex::updateTheme()
{
    // The table owns the header views it was given; new ones take the new colours.
    sectionHeaderViews_.clear();
    if (isViewLoaded() && tableView()) {
        tableView()->setBackgroundColor(themeColor(kQXThemeRecentListBackgroundColor));
        if (tableTopView_)
            tableTopView_->setBackgroundColor(themeColor(kQXThemeRecentTopBackgroundColor));
        // The first subview is either the label or the picture. Only the label has a text colour
        // to renew, so the cast skips the picture.
        if (noChatsView_) {
            noChatsView_->setBackgroundColor(themeColor(kQXThemeRecentNoConversationsBackgroundColor));
            const auto subviews = noChatsView_->subviews();
            if (!subviews.empty())
                if (auto* label = dynamic_cast<ui::Label*>(subviews.front()))
                    label->setTextColor(themeColor(kQXThemeRecentNoConversationsTextColor));
        }
    }
    // Called even when the view is not loaded, so the base class takes part in each theme change.
    QXModuleTableViewController::updateTheme();
}
