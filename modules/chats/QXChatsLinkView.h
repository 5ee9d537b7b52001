#pragma once

#include "modules/chats/cells/QXChatsLinkViewDelegate.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Font.h"
#include "platform/ui/View.h"

#include <QUrl>

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QXContextMutable;
class QXServerNotification;
namespace ui {
class AlertView;
class AlertViewDelegate;
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class ProgressView;
}

// The kinds of message link, numbered as the link view takes them.
enum class QXChatsLinkKind {
    WebAddress = 0,
    Edisc = 1,
    ArchiveEdisc = 2,
    EmbeddedImage = 3,
    Notification = 4,
    Conference = 5,
    Gift = 6,
    UnknownMessageType = 7,
};

// Parameter keys that more than one writer or reader of message links uses.
inline const QString kQXLinkViewLocalNotificationBody = QStringLiteral("kQXLinkViewLocalNotificationBody");

// A message link: "qx-" and the kind's word, "://", and key=value pairs joined by "&", keys and
// values escaped with the shared link escape. It stands in a chat message for something that is
// not plain text (a file, an embedded image, a server notification, a conference line, a gift).
// These class operations are the one definition of the format. A view draws one link (or web
// address) in a box 60 points high, follows what changes it (previews, transfers, embedded
// images, the server-notification list) and hands a tap to its delegate.
class QXChatsLinkView : public ui::View, public QXImageControllerListener {
public:
    static inline const QString kSchemeSeparator = QStringLiteral("://");
    static inline const QString kEdiscScheme = QStringLiteral("qx-edisc");
    static inline const QString kArchiveEdiscScheme = QStringLiteral("qx-archiveedisc");
    static inline const QString kEmbeddedImageScheme = QStringLiteral("qx-embedimg");
    static inline const QString kNotificationScheme = QStringLiteral("qx-notification");
    static inline const QString kConferenceScheme = QStringLiteral("qx-conference");
    static inline const QString kGiftScheme = QStringLiteral("qx-gift");
    static inline const QString kUnknownMessageTypeScheme = QStringLiteral("qx-unknownmessagetype");

    // The scheme, "://" and each pair escaped, in the map's order, joined by "&". A null text
    // (and no partial link) for an empty scheme, an empty map, or a key or value that is not text.
    static QString linkWithSchemeAndParameters(const QString& scheme, const QVariantMap& parameters);
    // The pairs after the first "://" (the whole text without one). A piece that is not exactly
    // one key and one value around a single "=" is passed over; a later key replaces an earlier
    // one. Escapes that do not decode stay as written: this never fails and never drops text.
    static QVariantMap paramsForLink(const QString& link);
    // The text of a message's local notification carried in the link, or a null text.
    static QString plainTextFromMessage(const QString& body);
    // Whether the text begins, with exact case, with a scheme the message cell draws as a link.
    static bool isMessageHandledExceptionally(const QString& text);
    // The kind of a link set on a view: a web address ("http://", "https://" or "www", any case)
    // or, with exact case, one of the "qx-" schemes; none for any other text.
    static std::optional<QXChatsLinkKind> kindForLink(const QString& link);
    // "qx-embedimg://size=…&crc32=…&qx=…" with each number as a signed 32-bit decimal (a CRC of
    // 2^31 or more is written negative), in this fixed order.
    static QString embeddedImageLinkWithSizeCrc32QxNumber(std::uint32_t size, std::uint32_t crc32, std::int32_t qxNumber);

    // The link escape and its lenient inverse, as the builder and the parser apply them.
    static QString escapedLinkText(const QString& text);
    static QString unescapedLinkText(const QString& text);

    // ---- The view ----
    static constexpr qreal kHeight = 60;
    explicit QXChatsLinkView(const QRectF& frame = QRectF());
    ~QXChatsLinkView() override;

    static const ui::Font& linkLabelFont();
    static const ui::Font& titleLabelFont();

    void setLink(const QString& link);
    const QString& link() const { return link_; }
    // The kind recognised at setLink:, none for a text of no kind.
    std::optional<QXChatsLinkKind> type() const { return type_; }
    const std::optional<QVariantMap>& apiDictionary() const { return apiDictionary_; }
    const QString& ediscTicketId() const { return ediscTicketId_; }
    const QString& ediscFileUrl() const { return ediscFileUrl_; }
    bool isHighlightedForSearch() const { return highlightedForSearch_; }
    void setHighlightedForSearch(bool highlighted);
    std::weak_ptr<QXChatsLinkViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXChatsLinkViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void layoutSubviews() override;
    QString className() const override { return QStringLiteral("QXChatsLinkView"); }
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformActionWithSender(const QString& action, const void* sender) const override;
    void copy(const void* sender) override;

    // The URL a tap hands to the delegate: the text, with "http://" before one without scheme.
    QUrl tappedURL() const;
    void handleTap(ui::GestureRecognizer* recognizer);
    void handleLongPress(ui::GestureRecognizer* recognizer);
    // Whether a long press offers Copy for this kind.
    bool offersCopyMenu() const;
    void cancelButtonPressed();
    void alertViewClickedButtonAtIndex(ui::AlertView* alert, qsizetype index);
    ui::AlertView* cancelAlert() const { return cancelAlert_; }

    void imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                         const std::shared_ptr<QXImageRequest>& request) override;

    // Subviews, for the cell and for tests.
    ui::ImageView* thumbnail() const { return thumbnail_; }
    ui::ImageView* downloadIcon() const { return downloadIcon_; }
    ui::Label* titleLabel() const { return titleLabel_; }
    ui::Label* linkLabel() const { return linkLabel_; }
    ui::Label* descriptionLabel() const { return descriptionLabel_; }
    ui::Label* openLabel() const { return openLabel_; }
    ui::ProgressView* progressBar() const { return progressBar_; }
    ui::Button* cancelButton() const { return cancelButton_; }

private:
    void resetLink();
    void setWebLink();
    void setEdiscLink(const QVariantMap& params);
    void setEmbeddedImageLink(const QVariantMap& params);
    void setGiftLink(const QVariantMap& params);
    void setArchiveLink(const QVariantMap& params);
    void hideAll();
    void layoutWeb();
    void layoutEdisc();
    void layoutEmbeddedImage();
    void layoutNotification();
    void layoutConference();
    void layoutGift();
    void layoutUnknown();
    void applyEdiscState(int state);
    int currentEdiscState() const;
    bool hasPreviewLayout() const;
    ui::Label* ensureOpenLabel();
    ui::ProgressView* ensureProgressBar();
    ui::Button* ensureCancelButton();
    void fileChanged(const fnd::Notification& notification);
    void previewArrived(const fnd::Notification& notification);
    void embeddedImageArrived(const fnd::Notification& notification);
    void animatePreviewIn();
    // The live item of a notification link in the current profile's list; null when it left.
    std::shared_ptr<QXServerNotification> listedNotification() const;

    QString link_;
    std::optional<QXChatsLinkKind> type_;
    std::optional<QVariantMap> apiDictionary_;
    QVariantMap params_;
    QString ediscTicketId_;
    QString ediscFileUrl_;
    int ediscSentFileCurrentState_ = 0;
    QString iconURL_;
    QString retinaIconURL_;
    std::int32_t embeddedSize_ = 0;
    std::int32_t embeddedCrc32_ = 0;
    std::int32_t embeddedSender_ = 0;
    int notificationType_ = 0;
    bool highlightedForSearch_ = false;
    std::weak_ptr<QXChatsLinkViewDelegate> delegate_;
    std::weak_ptr<QXContextMutable> context_;

    ui::ImageView* thumbnail_ = nullptr;
    ui::ImageView* downloadIcon_ = nullptr;
    ui::Label* titleLabel_ = nullptr;
    ui::Label* linkLabel_ = nullptr;
    ui::Label* descriptionLabel_ = nullptr;
    ui::Label* openLabel_ = nullptr;
    ui::ProgressView* progressBar_ = nullptr;
    ui::Button* cancelButton_ = nullptr;
    ui::AlertView* cancelAlert_ = nullptr;
    std::shared_ptr<ui::AlertViewDelegate> alertForwarder_;
    std::vector<fnd::ObserverRegistration> registrations_;
    fnd::Observation notificationsCount_;
};
