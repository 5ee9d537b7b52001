#pragma once

#include "modules/chats/cells/QXChatsLinkViewDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableViewDataSource.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <vector>

class QXChatsInterlocutorContactManager;
class QXChatsMessage;
class QXChatsModuleController;
class QXChatsQXInterlocutor;
class QXContextMutable;
class QXChatsNotificationLinkActions;

// Posted (object: the list) when the emoticon setting changes, and when the list's messages
// change with no table named to follow them (the page model keeps the lists of chats whether or
// not a page shows them), so a table showing the list loads its rows again.
inline const QString kQXChatsMessagesTableViewDataSourceDidChangeNotification =
    QStringLiteral("kQXChatsMessagesTableViewDataSourceDidChangeNotification");

// The rows of one chat: its messages oldest first, one "BEST" cell per row, the row of the
// first unread message, the chat screen's scroll questions and the taps on links inside
// messages. Hold it in a std::shared_ptr (initWithContactsManagerModuleControllerMe); the
// table keeps only a weak reference. Main thread only.
class QXChatsMessagesTableViewDataSource : public ui::TableViewDataSource,
                                           public QXChatsLinkViewDelegate,
                                           public std::enable_shared_from_this<QXChatsMessagesTableViewDataSource> {
public:
    using Messages = std::vector<std::shared_ptr<QXChatsMessage>>;

    static constexpr qint32 kNoUnreadMessage = -1;
    // The same author within this many seconds shares one name line.
    static constexpr double kSameAuthorInterval = 60.0;

    static std::shared_ptr<QXChatsMessagesTableViewDataSource>
    initWithContactsManagerModuleControllerMe(std::weak_ptr<QXChatsInterlocutorContactManager> contactsManager,
                                              std::weak_ptr<QXChatsModuleController> moduleController,
                                              std::shared_ptr<QXChatsQXInterlocutor> me);
    ~QXChatsMessagesTableViewDataSource() override;
    QXChatsMessagesTableViewDataSource(const QXChatsMessagesTableViewDataSource&) = delete;
    QXChatsMessagesTableViewDataSource& operator=(const QXChatsMessagesTableViewDataSource&) = delete;

    const Messages& messages() const { return messages_; }
    const std::shared_ptr<QXChatsQXInterlocutor>& me() const { return me_; }
    std::shared_ptr<QXChatsModuleController> moduleController() const { return moduleController_.lock(); }
    // The list keeps no row measurements, so a caller comparing widths always reloads.
    float messagesWidth() const { return 0.0f; }
    qint32 firstUnreadMsgIdx() const { return firstUnreadMsgIdx_; }

    qsizetype numberOfSectionsInTableView(ui::TableView*) override { return 1; }
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override { return qsizetype(messages_.size()); }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* tableView, const ui::IndexPath& indexPath) override;
    // The row's message and whether it shows its author: a text arriving below leaves the
    // rows above as they are, and a press on one of them goes on.
    QVariant tableViewIdentityForRowAtIndexPath(ui::TableView*, const ui::IndexPath& indexPath) override;
    // How many cells the list has made: the table reuses them, so a scroll through any number
    // of rows makes only about a screenful.
    qsizetype cellsMade() const { return cellsMade_; }
    // Whether the row shows its author's name line.
    bool showsNameAtRow(qsizetype row) const;

    void tableViewSetMessages(ui::TableView* tableView, Messages messages);
    void tableViewAppendMessages(ui::TableView* tableView, const Messages& messages);
    void tableViewAppendMessagesAnimated(ui::TableView* tableView, const Messages& messages, bool)
    {
        tableViewAppendMessages(tableView, messages);
    }
    void tableViewPrependMessages(ui::TableView* tableView, const Messages& messages);
    void tableViewPrependMessagesAnimated(ui::TableView* tableView, const Messages& messages, bool)
    {
        tableViewPrependMessages(tableView, messages);
    }
    // For the page's merge of older history: the list as it now stands, no unread row moved.
    Messages& mutableMessages() { return messages_; }

    bool tableViewScrollToFirstUnreadMessageAnimated(ui::TableView* tableView, bool animated);
    bool tableViewScrollToLatestMessageAnimated(ui::TableView* tableView, bool animated);
    bool tableViewIsPositionedAtLatestMessage(ui::TableView* tableView);
    void resetUnreadMessages() { firstUnreadMsgIdx_ = kNoUnreadMessage; }
    // Nothing shown depends on the date.
    void handleApplicationSignificantTimeChangeNotification(const fnd::Notification&) {}

    void linkViewClickedURL(QXChatsLinkView* linkView, const QUrl& url) override;

    // The server-notification actions of this list (made on the first notification tap).
    QXChatsNotificationLinkActions& notificationActions();

protected:
    QXChatsMessagesTableViewDataSource(std::weak_ptr<QXChatsInterlocutorContactManager> contactsManager,
                                       std::weak_ptr<QXChatsModuleController> moduleController,
                                       std::shared_ptr<QXChatsQXInterlocutor> me);
    // Second step of making: what needs the list's own shared pointer.
    void start();

private:
    std::shared_ptr<QXContextMutable> context() const;
    // A message the user has yet to read: not read, and written by someone else. The user's
    // own texts stay unread in the store until the chat is marked read, but hold nothing new.
    bool waitsToBeRead(const QXChatsMessage& message) const;
    // The messages changed and no table was named: a table showing the list must not keep rows
    // the list no longer has.
    void announceChangeUnlessShownIn(ui::TableView* tableView);
    void showEmbeddedImagePreview(const QString& link);

    Messages messages_;
    qsizetype cellsMade_ = 0;
    qint32 firstUnreadMsgIdx_ = kNoUnreadMessage;
    std::shared_ptr<QXChatsQXInterlocutor> me_;
    std::weak_ptr<QXChatsInterlocutorContactManager> contactsManager_;
    std::weak_ptr<QXChatsModuleController> moduleController_;
    fnd::ObserverRegistration preferencesObservation_;
    std::shared_ptr<QXChatsNotificationLinkActions> notificationActions_;
};
