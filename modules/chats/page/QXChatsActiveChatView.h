#pragma once

#include "modules/archive/QXArchiveAPIDelegate.h"
#include "modules/chats/QXChatsArchivePage.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <QVariantList>

#include <memory>
#include <optional>

class QXArchiveAPI;
class QXChatsActiveChatTableViewDataSource;
class QXChatsActiveChatViewOwner;
class QXChatsMessage;
class QXTableViewWithPinchRecognition;
namespace fnd {
class Timer;
}
namespace ui {
class ActivityIndicatorView;
class ImageView;
class Label;
}

// One page of the chat screen: the table of one chat's message list, the typing line while
// the partner types, and the pull-to-load view above the first message that fetches older
// history from the online archive, 20 messages at a time.
class QXChatsActiveChatView : public ui::View {
public:
    static constexpr qreal kPullViewHeight = 40;
    static constexpr qreal kPullThreshold = 40;
    static constexpr int kArchivePageSize = QXChatsArchivePage::kPageSize;
    // Pages before the latest one asked, at most, for the texts not known yet that are older
    // than it (those still older are then taken as not delivered) and for the texts between it
    // and what the chat held (those still between are read a page a pull).
    static constexpr int kSettlingPagesAtMost = 25;
    static constexpr double kTypingLineLifetime = 3.0;
    static constexpr qreal kTypingFooterHeight = 30;
    static inline const QString kUpdatedPreviewThumbnailsNotification = QStringLiteral("UPDATED_PREVIEW_THUMBNAILS");
    static inline const QString kLoadingText = QStringLiteral("Trwa ładowanie historii...");
    static inline const QString kReleaseText = QStringLiteral("Puść, żeby wczytać wcześniejsze...");
    static inline const QString kPullText = QStringLiteral("Wcześniejsze rozmowy");
    static inline const QString kFailureText = QStringLiteral("Nie udało się pobrać danych z archiwum, spróbuj jeszcze raz.");

    QXChatsActiveChatView(const QRectF& frame, int tag, std::weak_ptr<QXChatsActiveChatViewOwner> controller);
    ~QXChatsActiveChatView() override;

    QXTableViewWithPinchRecognition* tableView() const { return tableView_; }
    const std::shared_ptr<QXChatsActiveChatTableViewDataSource>& dataSource() const { return dataSource_; }
    void setDataSource(std::shared_ptr<QXChatsActiveChatTableViewDataSource> dataSource);
    void updateTheme();
    void reloadTableViewData();
    void handleTableViewDataSourceDidChangeNotification(const fnd::Notification& notification);
    bool isSingleChatView() const { return isSingleChatView_; }
    void setIsSingleChatView(bool single) { isSingleChatView_ = single; }

    // ---- Typing line ----
    void setTypingIndicatorVisibleAnimatedWithShowName(bool visible, bool animated, const QString& showName);
    void typingIndicatorTimeout(fnd::Timer& timer);
    const std::shared_ptr<fnd::Timer>& typingIndicatorTimer() const { return typingIndicatorTimer_; }
    ui::Label* typingLabel() const;

    // ---- Older history ----
    void loadDataFromAOL();
    // `quiet`: a failure is not told (a fetch the user did not ask for and the chat did not
    // need, of an empty chat's history).
    void forceChatReloadFromAOL(bool quiet = false);
    void checkForAOLLoadRequest();
    // `covered`: how much of the page's top something over it (the banner) hides.
    void setLoadFromAOLViewYWithDistanceToBottom(qreal distance, qreal covered = 0);
    void updateLoadFromAOLView();
    void resetAOLView();
    void setLoadFromAOLViewVisibility();
    void showLoadingInProgress();
    void hideLoadingInProgress();
    bool isContentHigherThenView() const;
    bool isPulled() const;
    bool isLoadingFromAOL() const { return isLoadingFromAOL_; }
    bool isForcedToReload() const { return isForcedToReload_; }
    ui::View* loadFromAOLView() const { return loadFromAOLView_; }
    ui::Label* loadLabel() const { return loadLabel_; }
    ui::ImageView* loadArrow() const { return loadArrow_; }
    const std::shared_ptr<QXArchiveAPI>& archiveAPI() const { return archiveAPI_; }

    // ---- Archive answers ----
    void AOLDataReceived();
    void AOLDataNotReceived();
    // Forgets the archive request the page waited for (ended elsewhere), so the next one starts.
    void letGoOfArchiveRequest();
    // The merge of an archive answer (messages newest first, attachments) into the list.
    void mergeMessagesFromAOL(const QVariantList& messagesFromAOL);

private:
    class ArchiveListener;
    void loadTableView();
    void requestHistory(bool withReference);
    // The page of the messages before the referenced one (decimal ids), the latest without one.
    void requestHistoryBefore(const QString& referenceMessage, const QString& referenceConversation);
    void removeTypingFooter();
    void notifyOwner();
    // How far the server's clock is ahead of the device's, in seconds.
    double serverTimeInterval() const;
    std::shared_ptr<QXChatsMessage> messageFromAOL(const QXChatsArchivePage::Entry& item, qint64 order);

    std::weak_ptr<QXChatsActiveChatViewOwner> controller_;
    QXTableViewWithPinchRecognition* tableView_ = nullptr;
    std::shared_ptr<QXChatsActiveChatTableViewDataSource> dataSource_;
    std::shared_ptr<ArchiveListener> archiveListener_;
    std::shared_ptr<QXArchiveAPI> archiveAPI_;
    ui::View* loadFromAOLView_ = nullptr;
    ui::ImageView* loadArrow_ = nullptr;
    ui::Label* loadLabel_ = nullptr;
    ui::ActivityIndicatorView* spinner_ = nullptr;
    qreal distToBottom_ = 0;
    bool isLoadingFromAOL_ = false;
    // The room the loading line took above the transcript, given back when it goes.
    qreal loadingInset_ = 0;
    // A forced reload runs: another one is not started meanwhile.
    bool isForcedToReload_ = false;
    bool quietReload_ = false;
    // The pages before the latest asked so far (for texts not known yet or a gap), while one is
    // asked.
    std::optional<int> settlingWalk_;
    // A pull asks for a page of the texts a reload left unread between what the chat held and
    // what it read, while one is asked.
    bool readingUnreadSpan_ = false;
    std::shared_ptr<fnd::Timer> typingIndicatorTimer_;
    std::shared_ptr<int> timerAnchor_ = std::make_shared<int>(0);
    bool isSingleChatView_ = false;
    fnd::ObserverRegistration thumbnailsObservation_;
    fnd::ObserverRegistration dataSourceObservation_;
};
