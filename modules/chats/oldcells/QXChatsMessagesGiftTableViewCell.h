#pragma once

#include "modules/chats/oldcells/QXChatsMessagesBaseTableViewCell.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "platform/ui/Color.h"

#include <QUrl>

#include <memory>

class QXContext;
namespace ui {
class ActivityIndicatorView;
}

// An older cell for a received gift: the gift's picture (a spinner while it loads), then the
// giver's signature, the notify text and the message, each on its own lines.
class QXChatsMessagesGiftTableViewCell : public QXChatsMessagesBaseTableViewCell, public QXImageControllerListener {
public:
    static constexpr qreal kImageSide = 60;
    static constexpr qreal kMargin = 10;

    static const ui::Font& messageFont();
    static const ui::Font& notifyFont();
    static const ui::Font& signatureFont();
    // The row height for the texts at a cell width: picture, then the three texts word-wrapped.
    static qreal cellHeightForWidth(qreal width, const QString& message, const QString& notify, const QString& signature);

    explicit QXChatsMessagesGiftTableViewCell(std::shared_ptr<QXContext> context);
    ~QXChatsMessagesGiftTableViewCell() override;

    const std::shared_ptr<QXContext>& context() const { return context_; }
    const QUrl& giftImageURL() const { return giftImageURL_; }
    // Asks the shared image controller for the picture; the spinner runs until it comes.
    void setImageWithURL(const QUrl& url);
    const ui::Image& giftImage() const { return giftImage_; }
    ui::ActivityIndicatorView* spinner() const { return spinner_; }

    const QString& message() const { return message_; }
    void setMessage(const QString& message) { message_ = message; setNeedsLayout(); }
    const QString& notify() const { return notify_; }
    void setNotify(const QString& notify) { notify_ = notify; setNeedsLayout(); }
    const QString& signature() const { return signature_; }
    void setSignature(const QString& signature) { signature_ = signature; setNeedsLayout(); }
    ui::Color messageColor = ui::Color::blackColor();
    ui::Color notifyColor = ui::Color::blackColor();
    ui::Color signatureColor = ui::Color::blackColor();

    const QRectF& imageBounds() const { return imageBounds_; }
    const QRectF& signatureBounds() const { return signatureBounds_; }
    const QRectF& notifyBounds() const { return notifyBounds_; }
    const QRectF& messageBounds() const { return messageBounds_; }

    void imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                         const std::shared_ptr<QXImageRequest>& request) override;
    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;
    QString className() const override { return QStringLiteral("QXChatsMessagesGiftTableViewCell"); }

private:
    void setLoading(bool loading);

    std::shared_ptr<QXContext> context_;
    QUrl giftImageURL_;
    ui::Image giftImage_;
    ui::ActivityIndicatorView* spinner_ = nullptr;
    QString message_;
    QString notify_;
    QString signature_;
    QRectF imageBounds_;
    QRectF signatureBounds_;
    QRectF notifyBounds_;
    QRectF messageBounds_;
};
