/*
 * Shows a received gift as a row: the picture on top, three wrapped texts below. One layout
 * routine serves both the height query and layoutSubviews, so the row height and the painted
 * rectangles cannot drift apart as long as both get the same width and texts. The setters store a
 * text and ask for layout, layoutSubviews turns the texts into rectangles, and drawRect paints
 * into those stored rectangles without measuring again. The picture comes from the shared image
 * controller, either at once or later through the listener callback.
 */
#include "modules/chats/oldcells/QXChatsMessagesGiftTableViewCell.h"

#include "modules/status/QXImageControllerRequest.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerInterface.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/StringDrawing.h"

namespace {

// An empty text takes no height at all, rather than one blank line, so an absent signature or
// notify text leaves no gap.
qreal giftTextHeight(const QString& text, const ui::Font& font, qreal width)
{
    if (text.isEmpty())
        return 0;
    return ui::sizeWithFontConstrainedToSizeLineBreakMode(text, font, QSizeF(width, QXChatsMessagesBaseTableViewCell::kMaximumRowHeight),
                                                          ui::LineBreakMode::WordWrap)
        .height();
}

// The picture's square, then the texts stacked below it, each as tall as it wraps.
struct QXGiftCellLayout {
    QRectF image, signature, notify, message;
    qreal height = 0;
};

// With width 320 the picture starts at x = (320 - 60) / 2 = 130 and spans y 10 to 70, so the texts
// start at 75. If the signature is 15 high, the notify text empty and the message 30 high, they
// end at 90, 90 and 120, and the row is 130 high.
QXGiftCellLayout layOutGiftCell(qreal width, const QString& message, const QString& notify, const QString& signature)
{
    const qreal m = QXChatsMessagesGiftTableViewCell::kMargin;
    const qreal textWidth = QXChatsMessagesBaseTableViewCell::widthLeftForContentFrom(width);
    QXGiftCellLayout layout;
    layout.image = QRectF((width - QXChatsMessagesGiftTableViewCell::kImageSide) / 2, m,
                          QXChatsMessagesGiftTableViewCell::kImageSide, QXChatsMessagesGiftTableViewCell::kImageSide);
    qreal top = layout.image.bottom() + m / 2;
    // Each call moves the captured top down, so the order of the three calls below is the order of
    // the texts on screen.
    const auto next = [&](const QString& text, const ui::Font& font) {
        const QRectF rect(m, top, textWidth, giftTextHeight(text, font, textWidth));
        top = rect.bottom();
        return rect;
    };
    layout.signature = next(signature, QXChatsMessagesGiftTableViewCell::signatureFont());
    layout.notify = next(notify, QXChatsMessagesGiftTableViewCell::notifyFont());
    layout.message = next(message, QXChatsMessagesGiftTableViewCell::messageFont());
    layout.height = top + m;
    return layout;
}

} // namespace

const ui::Font& QXChatsMessagesGiftTableViewCell::messageFont()
{
    static const ui::Font font = ui::Font::systemFontOfSize(12);
    return font;
}

// Hands out the message font itself, so a change to messageFont changes the notify text and its
// measured height too.
const ui::Font& QXChatsMessagesGiftTableViewCell::notifyFont()
{
    return messageFont();
}

const ui::Font& QXChatsMessagesGiftTableViewCell::signatureFont()
{
    static const ui::Font font = ui::Font::boldSystemFontOfSize(12);
    return font;
}

// The width must be the one the cell will really have, because layoutSubviews wraps the texts
// again at its own bounds.
qreal QXChatsMessagesGiftTableViewCell::cellHeightForWidth(qreal width, const QString& message, const QString& notify,
                                                           const QString& signature)
{
    return layOutGiftCell(width, message, notify, signature).height;
}

QXChatsMessagesGiftTableViewCell::QXChatsMessagesGiftTableViewCell(std::shared_ptr<QXContext> context)
    : QXChatsMessagesBaseTableViewCell(ui::TableViewCellStyle::Default,
                                       QStringLiteral("QXChatsMessagesGiftTableViewCell")),
      context_(std::move(context))
{
}

// The requests carry this cell as their listener, so it has to be taken off the controller before
// it goes away.
QXChatsMessagesGiftTableViewCell::~QXChatsMessagesGiftTableViewCell()
{
    if (const auto controller = QXImageControllerInterface::sharedImageController())
        controller->unregisterListener(this);
}

void QXChatsMessagesGiftTableViewCell::setImageWithURL(const QUrl& url)
{
    giftImageURL_ = url;
    // The former picture is dropped first, so a cell given a new address does not keep showing the
    // previous gift.
    giftImage_ = ui::Image();
    const auto controller = QXImageControllerInterface::sharedImageController();
    if (!controller || !QXImageControllerRequestDesc::isUsableURL(url)) {
        setLoading(false);
        return;
    }
    auto request = std::make_shared<QXImageRequest>(url);
    request->setListener(this);
    // The controller may answer at once. A null picture means it is still awaited: the spinner
    // starts, and imageControllerDidFinishRequest delivers the picture later.
    giftImage_ = controller->imageForRequest(request);
    setLoading(giftImage_.isNull());
    setNeedsDisplay();
}

void QXChatsMessagesGiftTableViewCell::imageControllerDidFinishRequest(QXImageControllerInterface* controller,
                                                                       const std::shared_ptr<QXImageRequest>& request)
{
    // A request for an earlier address can finish after a new one was set. Comparing the addresses
    // keeps its picture out of the present gift.
    if (!request || request->lowResURL() != giftImageURL_)
        return;
    giftImage_ = controller->imageForRequest(request);
    setLoading(giftImage_.isNull());
    setNeedsDisplay();
}

// The spinner pointer is also the loading state, so repeating a call with the same value neither
// adds a second spinner nor removes one twice.
void QXChatsMessagesGiftTableViewCell::setLoading(bool loading)
{
    if (loading && !spinner_) {
        spinner_ = new ui::ActivityIndicatorView(ui::ActivityIndicatorViewStyle::Gray);
        spinner_->startAnimating();
        addSubview(spinner_);
        // The spinner gets its place in layoutSubviews, where the picture's rectangle is known.
        setNeedsLayout();
    } else if (!loading && spinner_) {
        spinner_->removeFromSuperview();
        spinner_ = nullptr;
    }
}

void QXChatsMessagesGiftTableViewCell::layoutSubviews()
{
    QXChatsMessagesBaseTableViewCell::layoutSubviews();
    const QXGiftCellLayout layout = layOutGiftCell(bounds().width(), message_, notify_, signature_);
    imageBounds_ = layout.image;
    signatureBounds_ = layout.signature;
    notifyBounds_ = layout.notify;
    messageBounds_ = layout.message;
    setBubbleBounds(bounds().adjusted(4, 2, -4, -2));
    if (spinner_)
        spinner_->setCenter(imageBounds_.center());
}

void QXChatsMessagesGiftTableViewCell::drawRect(const QRectF& rect)
{
    QXChatsMessagesBaseTableViewCell::drawRect(rect);
    if (!giftImage_.isNull())
        giftImage_.drawInRect(imageBounds_);
    // The colour is set anew before each text, since the three may differ.
    const auto draw = [](const QString& text, const QRectF& bounds, const ui::Font& font, const ui::Color& color) {
        color.set();
        ui::drawInRectWithFontLineBreakMode(text, bounds, font, ui::LineBreakMode::WordWrap);
    };
    draw(signature_, signatureBounds_, signatureFont(), signatureColor);
    draw(notify_, notifyBounds_, notifyFont(), notifyColor);
    draw(message_, messageBounds_, messageFont(), messageColor);
}
