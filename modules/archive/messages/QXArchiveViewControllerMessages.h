#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"
#include "modules/chats/cells/QXChatsLinkViewDelegate.h"

#include "platform/ui/IndexPath.h"
#include "platform/ui/Range.h"
#include "platform/ui/SearchBarDelegate.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleTableViewController.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantList>

#include <memory>
#include <optional>

class QXArchiveAPI;
class QXArchiveChatsMessage;
class QXRootViewControllerModalViewDelegate;
namespace ui {
class SearchBar;
}

// The archive's third screen: one archived conversation in the chat's message cells, its
// attachments as message links, loaded whole (messages, then attachments). A search within it
// asks nothing of the service: it highlights every hit and scrolls the first to the top.
class QXArchiveViewControllerMessages : public QXModuleTableViewController,
                                        public QXArchiveAPIDelegate,
                                        public QXChatsLinkViewDelegate,
                                        public ui::SearchBarDelegate {
    QX_CLASS_NAME("QXArchiveViewControllerMessages")
public:
    static inline const QString kUnknownMessageLink = QStringLiteral("qx-unknownmessagetype://");

    // The screen as the module makes it from a URL: the route parameters "conversationID" and
    // "title" name the conversation, as the screen's own URL carries them.
    explicit QXArchiveViewControllerMessages(std::shared_ptr<QXContextMutable> context);
    QXArchiveViewControllerMessages(std::shared_ptr<QXContextMutable> context, QString conversationId, QString title,
                                    std::optional<QString> searchPattern);
    ~QXArchiveViewControllerMessages() override;
    static std::shared_ptr<QXArchiveViewControllerMessages> initWithContextAndConversationIDAndTitleAndSearchPattern(
        const std::shared_ptr<QXContextMutable>& context, const QString& conversationId, const QString& title,
        const std::optional<QString>& searchPattern);
    static std::shared_ptr<QXArchiveViewControllerMessages>
    initWithContextAndConversationIDAndTitle(const std::shared_ptr<QXContextMutable>& context, const QString& conversationId,
                                             const QString& title);

    std::shared_ptr<QXRootViewControllerModalViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate) { delegate_ = std::move(delegate); }
    void closeButtonPressed();
    void backButtonPressed();

    QString conversationId() const { return conversationId_; }
    const std::shared_ptr<QXArchiveAPI>& aolAPI() const { return aolAPI_; }
    const QVariantList& messages() const { return messages_; }
    bool isDataLoaded() const { return dataLoaded_; }
    // The messages or their attachments could not be fetched.
    bool hasLoadFailed() const { return loadFailed_; }
    bool isSearchEnabled() const { return isSearchEnabled_; }
    QString searchPattern() const { return searchPattern_; }
    std::optional<ui::IndexPath> firstSearchOccur() const { return firstSearchOccur_; }
    ui::SearchBar* searchBar() const { return searchBar_; }

    // The message object of a row: the body ("&amp;" read as "&", the unknown-type link for a
    // type other than 1, 2, 3 and 6), the time and the row's own attachments.
    std::shared_ptr<QXArchiveChatsMessage> messageForRow(qsizetype row) const;
    // The sender's name shows above the first message of a run and above every SMS.
    bool showsSenderLine(qsizetype row) const;
    // Every hit of the pattern in the body (both simplified, CRLF counted as one character).
    static QList<ui::Range> highlightRanges(const QString& body, const QString& pattern);

    void loadView() override;
    void updateTheme() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setupNavigationItem() override;
    void performActionWithParameters(const QVariantMap& parameters) override;

    void AOLDataReceived() override;
    void AOLDataNotReceived() override;
    void linkViewClickedURL(QXChatsLinkView* linkView, const QUrl& url) override;

    void searchBarTextDidBeginEditing(ui::SearchBar* bar) override;
    void searchBarSearchButtonClicked(ui::SearchBar* bar) override;
    void searchBarCancelButtonClicked(ui::SearchBar* bar) override;

    qsizetype tableViewNumberOfRowsInSection(ui::TableView* table, qsizetype section) override;
    qreal tableViewHeightForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<QXArchiveAPI> archiveAPI();
    // The conversation as route parameters, so that the module's URL names it.
    void setRouteParameters();
    void installSearchBar();
    // Back to a screen just made for the conversation now named: nothing loaded, no search.
    void forgetShownConversation();
    // The answer is complete: attachments indexed by their message, rows made and sized anew.
    void showLoadedData();
    // The first row holding a hit of the pattern, scrolled to the top once the table is laid out.
    void findFirstSearchOccur();

    QString conversationId_;
    QString navTitle_;
    std::shared_ptr<QXArchiveAPI> aolAPI_;
    QVariantList messages_;
    QVariantList attachments_;
    bool messagesLoaded_ = false;
    bool attachmentsLoaded_ = false;
    bool dataLoaded_ = false;
    bool loadFailed_ = false;
    // Each message's attachments, by its "qxMessageID"; the message objects and row heights
    // made so far (heights for the width they were made at).
    QHash<QString, QVariantList> attachmentsByMessage_;
    mutable QHash<qsizetype, std::shared_ptr<QXArchiveChatsMessage>> rowMessages_;
    QHash<qsizetype, qreal> rowHeights_;
    qreal rowHeightsWidth_ = 0;
    bool isSearchEnabled_ = false;
    QString searchPattern_;
    std::optional<ui::IndexPath> firstSearchOccur_;
    QPointer<ui::SearchBar> searchBar_;
    std::weak_ptr<QXRootViewControllerModalViewDelegate> delegate_;
};
