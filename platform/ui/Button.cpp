/*
 * Builds a push button from a background image view, an image view and a title label, fed from
 * tables of titles, colours and images keyed by control state. Setters and state changes lead to
 * updateContent, which looks up the values for the current state, hands them to the subviews and
 * asks for layout and drawing. layoutSubviews then places image and title side by side as one
 * group inside the content insets. drawRect adds what the subviews do not show: the rounded body
 * and the glow under a finger.
 */
#include "platform/ui/Button.h"

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"

#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace ui {

namespace {

const Color kRoundedTitleColor = Color::colorWithRedGreenBlueAlpha(0.196, 0.31, 0.522, 1);

// A darker (highlighted) or paler (disabled) copy of an image.
Image tintedImage(const Image& image, const QColor& overlay)
{
    if (!image)
        return image;
    // The overlay is painted on a separate copy, so the picture stored for the normal state stays
    // as it was.
    QImage bitmap = image.qImage().copy();
    QPainter painter(&bitmap);
    // SourceAtop keeps the picture's own transparency, so the overlay colours its painted pixels
    // and not the empty area around them. Black at alpha 90 turns opaque white from 255 to 165.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(bitmap.rect(), overlay);
    painter.end();
    Image result(bitmap, image.scale());
    // The new image is built from pixels and scale alone. Without putting the cap insets back, a
    // stretchable background would lose its fixed edges as soon as it was tinted.
    const EdgeInsets caps = image.capInsets();
    if (caps.left > 0 || caps.top > 0 || caps.right > 0 || caps.bottom > 0)
        result = result.resizableImageWithCapInsets(caps);
    return result;
}

} // namespace

Button::Button(const QRectF& frame) : Control(frame)
{
    backgroundView_ = new ImageView();
    imageView_ = new ImageView();
    // The image view is as large as the image, or smaller when the button has less room: the
    // image is then drawn shrunk into it, never at its own size beyond the button.
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    titleLabel_ = new Label();
    titleLabel_->setBackgroundColor(Color());
    titleLabel_->setOpaque(false);
    titleLabel_->setFont(Font::boldSystemFontOfSize(15));
    titleLabel_->setLineBreakMode(LineBreakMode::MiddleTruncation);
    titleLabel_->setShadowOffset(QSizeF(0, 0));
    addSubview(backgroundView_);
    addSubview(imageView_);
    addSubview(titleLabel_);
    setOpaque(false);
    updateContent();
}

Button::Button(ButtonType type) : Button(QRectF())
{
    // The delegated constructor has already run updateContent with the type not yet set, hence the
    // second call at the end. The add, disclosure and info types get a fixed size of 29 by 31; the
    // others start with an empty frame.
    type_ = type;
    if (type == ButtonType::RoundedRect) {
        setTitleColorForState(kRoundedTitleColor, ControlStateFlag::Normal);
        setTitleColorForState(Color::whiteColor(), ControlStateFlag::Highlighted);
    } else if (type == ButtonType::ContactAdd || type == ButtonType::DetailDisclosure || type == ButtonType::InfoLight
               || type == ButtonType::InfoDark) {
        setFrame(QRectF(0, 0, 29, 31));
        setShowsTouchWhenHighlighted(true);
    }
    updateContent();
}

// The button is made with plain new, so it belongs to the caller until something else takes it
// over.
Button* Button::buttonWithType(ButtonType type)
{
    return new Button(type);
}

Button::~Button() = default;

QString Button::shownItem() const
{
    const QString title = currentTitle();
    // With tag 7 and title OK this gives button:7:OK. The title is filled in last, so a percent
    // sign followed by a digit in it is not taken for a placeholder.
    return title.isEmpty() ? Control::shownItem() : QStringLiteral("button:%1:%2").arg(tag()).arg(title);
}

template <class T>
T Button::valueForState(const QHash<unsigned, T>& values, ControlState state) const
{
    // The key is the whole combination of flags, so an entry for exactly this combination wins
    // over the fallbacks below.
    const unsigned key = unsigned(state.toInt());
    auto it = values.constFind(key);
    if (it != values.constEnd())
        return *it;
    // A selected button keeps its selected look while pressed, unless the combination has an entry
    // of its own. Other combinations, such as disabled and selected, go straight to the normal
    // entry.
    if (state.testFlag(ControlStateFlag::Selected) && state.testFlag(ControlStateFlag::Highlighted)) {
        it = values.constFind(unsigned(ControlStateFlag::Selected));
        if (it != values.constEnd())
            return *it;
    }
    // With no normal entry either, the result is a default-made value, such as an empty title or a
    // null image.
    return values.value(unsigned(ControlStateFlag::Normal));
}

void Button::setTitleForState(const QString& title, ControlState state)
{
    // An empty title is stored as an entry too: it blocks the fallback, so that state shows no
    // title instead of the normal one.
    titles_.insert(unsigned(state.toInt()), title);
    updateContent();
}

void Button::setTitleColorForState(const Color& color, ControlState state)
{
    titleColors_.insert(unsigned(state.toInt()), color);
    updateContent();
}

void Button::setTitleShadowColorForState(const Color& color, ControlState state)
{
    titleShadowColors_.insert(unsigned(state.toInt()), color);
    updateContent();
}

void Button::setImageForState(const Image& image, ControlState state)
{
    // Owners set their icons again whenever a setting may have changed; the same picture
    // must not cost a drawing.
    const auto known = images_.constFind(unsigned(state.toInt()));
    // The entry must exist as well as match. Setting a null image for a state without an entry
    // still has to be stored, because it stops that state from borrowing the normal image.
    if (known != images_.constEnd() && *known == image)
        return;
    images_.insert(unsigned(state.toInt()), image);
    updateContent();
}

void Button::setBackgroundImageForState(const Image& image, ControlState state)
{
    const auto known = backgroundImages_.constFind(unsigned(state.toInt()));
    if (known != backgroundImages_.constEnd() && *known == image)
        return;
    backgroundImages_.insert(unsigned(state.toInt()), image);
    updateContent();
}

QString Button::titleForState(ControlState state) const { return valueForState(titles_, state); }
Color Button::titleColorForState(ControlState state) const { return valueForState(titleColors_, state); }
Color Button::titleShadowColorForState(ControlState state) const { return valueForState(titleShadowColors_, state); }
Image Button::imageForState(ControlState state) const { return valueForState(images_, state); }
Image Button::backgroundImageForState(ControlState state) const { return valueForState(backgroundImages_, state); }

QString Button::currentTitle() const { return titleForState(state()); }
Color Button::currentTitleShadowColor() const { return titleShadowColorForState(state()); }
Image Button::currentImage() const { return imageForState(state()); }
Image Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

Color Button::currentTitleColor() const
{
    Color color = titleColorForState(state());
    // When neither the state nor the normal state has a valid colour, the title is white.
    return color.isValid() ? color : Color::whiteColor();
}

void Button::setContentEdgeInsets(const EdgeInsets& insets)
{
    // Insets move the content without changing it, so a new layout is enough. These content insets
    // also count in sizeThatFits; the title and image insets do not.
    contentEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setTitleEdgeInsets(const EdgeInsets& insets)
{
    titleEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const EdgeInsets& insets)
{
    imageEdgeInsets_ = insets;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts)
{
    adjustsImageWhenHighlighted_ = adjusts;
    updateContent();
}

void Button::setAdjustsImageWhenDisabled(bool adjusts)
{
    adjustsImageWhenDisabled_ = adjusts;
    updateContent();
}

void Button::setShowsTouchWhenHighlighted(bool shows)
{
    showsTouchWhenHighlighted_ = shows;
    // The glow is painted by drawRect and touches no subview, so redrawing is enough here.
    setNeedsDisplay();
}

void Button::setReversesTitleShadowWhenHighlighted(bool reverses)
{
    reversesTitleShadowWhenHighlighted_ = reverses;
    updateContent();
}

void Button::stateDidChange()
{
    // Title, colours and images all depend on the state, so they are looked up afresh before the
    // base class handles the change.
    updateContent();
    Control::stateDidChange();
}

Image Button::adjustedImage(const Image& image) const
{
    // Disabled is tested before highlighted, so a button that is both gets the fade and not the
    // darkening.
    const ControlState s = state();
    if (s.testFlag(ControlStateFlag::Disabled) && adjustsImageWhenDisabled_
        && !images_.contains(unsigned(ControlStateFlag::Disabled)))
        // Faded well past a highlight's darkening: a button that is off must not pass for one
        // that works, also where its picture is a grey line on white.
        return tintedImage(image, QColor(255, 255, 255, 175));
    if (s.testFlag(ControlStateFlag::Highlighted) && adjustsImageWhenHighlighted_)
        return tintedImage(image, QColor(0, 0, 0, 90));
    return image;
}

void Button::updateContent()
{
    // The label is created after the two image views, so once it exists the other subviews do too.
    if (!titleLabel_)
        return;
    const ControlState s = state();
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(currentTitleShadowColor());
    if (reversesTitleShadowWhenHighlighted_ && s.testFlag(ControlStateFlag::Highlighted)) {
        const QSizeF o = titleLabel_->shadowOffset();
        titleLabel_->setShadowOffset(QSizeF(-o.width(), -o.height()));
    }
    Image image = currentImage();
    // Only a picture borrowed from another state is tinted. With just a normal image set, the
    // highlighted button shows it darkened; an image set for the highlighted state itself is shown
    // untouched. The background below follows the same rule.
    if (image && !images_.contains(unsigned(s.toInt())))
        image = adjustedImage(image);
    imageView_->setImage(image);
    Image background = currentBackgroundImage();
    if (background && !backgroundImages_.contains(unsigned(s.toInt())))
        background = adjustedImage(background);
    backgroundView_->setImage(background);
    // New contents may have other sizes, which calls for layout, and drawRect depends on the state
    // and the background image, which calls for drawing.
    setNeedsLayout();
    setNeedsDisplay();
}

QSizeF Button::titleSize() const
{
    const QString title = currentTitle();
    // A button without a title reserves no room for one, not even the height of a line.
    if (title.isEmpty())
        return QSizeF(0, 0);
    return sizeWithFont(title, titleLabel_->font());
}

QRectF Button::backgroundRectForBounds(const QRectF& bounds) const
{
    // The background covers the whole button; the content insets apply to image and title alone.
    return bounds;
}

QRectF Button::contentRectForBounds(const QRectF& bounds) const
{
    return edgeInsetsInsetRect(bounds, contentEdgeInsets_);
}

namespace {

// Gives the left edge for something of the given width. Centred, 40 wide in an area from 10 to 110
// starts at 10 + (100 - 40) / 2 = 40. Fill starts at the left like Left, and stretching is up to
// the caller.
qreal alignedX(ControlContentHorizontalAlignment alignment, const QRectF& area, qreal width)
{
    switch (alignment) {
    case ControlContentHorizontalAlignment::Left:
    case ControlContentHorizontalAlignment::Fill:
        return area.x();
    case ControlContentHorizontalAlignment::Right:
        return area.right() - width;
    case ControlContentHorizontalAlignment::Center:
        break;
    }
    return area.x() + (area.width() - width) / 2;
}

// The vertical counterpart of alignedX: Fill starts at the top, and the caller sets the height.
qreal alignedY(ControlContentVerticalAlignment alignment, const QRectF& area, qreal height)
{
    switch (alignment) {
    case ControlContentVerticalAlignment::Top:
    case ControlContentVerticalAlignment::Fill:
        return area.y();
    case ControlContentVerticalAlignment::Bottom:
        return area.bottom() - height;
    case ControlContentVerticalAlignment::Center:
        break;
    }
    return area.y() + (area.height() - height) / 2;
}

} // namespace

QRectF Button::imageRectForContentRect(const QRectF& contentRect) const
{
    const Image image = currentImage();
    if (!image)
        return QRectF(contentRect.center(), QSizeF(0, 0));
    const QRectF area = edgeInsetsInsetRect(contentRect, imageEdgeInsets_);
    QSizeF size = image.size();
    // An image larger than its button is shrunk to fit, keeping its proportions, so a button
    // given no room shows nothing instead of spilling its image around its origin.
    if (!size.isEmpty() && (size.width() > area.width() || size.height() > area.height())) {
        // Insets larger than the button make the area negative, and the lower bound of 0 then
        // gives an empty image instead of a mirrored one. An image of 60 by 40 in an area of 30 by
        // 30 gets the smaller factor, 0.5, and becomes 30 by 20.
        const qreal scale = std::max<qreal>(0, std::min(area.width() / size.width(), area.height() / size.height()));
        size *= scale;
    }
    const QSizeF title = titleSize();
    // Image and title are aligned as one group, with the image first. In an area 100 wide, an
    // image of 20 and a title of 40 make 60, so the image starts at 20 and titleRectForContentRect
    // puts the title at 40. The two methods must keep the same reckoning, or image and title would
    // overlap or drift apart.
    const qreal total = size.width() + title.width();
    // The view becomes as high as the area, but its aspect-fit mode keeps the picture's
    // proportions.
    if (contentVerticalAlignment() == ControlContentVerticalAlignment::Fill)
        size.setHeight(area.height());
    const qreal x = alignedX(contentHorizontalAlignment(), area, std::min(total, area.width()));
    return QRectF(x, alignedY(contentVerticalAlignment(), area, size.height()), size.width(), size.height());
}

QRectF Button::titleRectForContentRect(const QRectF& contentRect) const
{
    const QSizeF title = titleSize();
    const Image image = currentImage();
    const qreal imageWidth = image ? image.size().width() : 0;
    const QRectF area = edgeInsetsInsetRect(contentRect, titleEdgeInsets_);
    // The title gets at most what the image leaves. In an area 100 wide, an image of 30 cuts a
    // title of 90 down to 70, starting at 30, and the label then shortens the text in the middle.
    qreal width = std::min(title.width(), std::max<qreal>(0, area.width() - imageWidth));
    const qreal total = imageWidth + width;
    qreal x = alignedX(contentHorizontalAlignment(), area, std::min(total, area.width())) + imageWidth;
    // Here Fill does stretch: the label reaches the right end of the area, and the text is centred
    // in it by layoutSubviews.
    if (contentHorizontalAlignment() == ControlContentHorizontalAlignment::Fill)
        width = std::max<qreal>(0, area.right() - x);
    return QRectF(x, alignedY(contentVerticalAlignment(), area, title.height()), width, title.height());
}

void Button::layoutSubviews()
{
    const QRectF b = bounds();
    backgroundView_->setFrame(backgroundRectForBounds(b));
    const QRectF content = contentRectForBounds(b);
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
    // The alignment is put back to centred at layout, so another alignment set on the label does
    // not last. It matters where the label is wider than its text.
    if (titleLabel_->textAlignment() != TextAlignment::Center)
        titleLabel_->setTextAlignment(TextAlignment::Center);
}

void Button::drawRect(const QRectF&)
{
    QPainter* painter = graphicsGetCurrentContext();
    if (!painter)
        return;
    const QRectF b = bounds();
    // The drawn body stands in for a missing background image; once the current state has one, the
    // image view shows that instead.
    if (type_ == ButtonType::RoundedRect && !currentBackgroundImage()) {
        painter->save();
        // Half a unit inwards, so that the 1 wide grey outline lies wholly inside the bounds.
        const QRectF r = b.adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(r, 9, 9);
        if (isHighlighted()) {
            QLinearGradient g(r.topLeft(), r.bottomLeft());
            g.setColorAt(0, QColor(5, 140, 245));
            g.setColorAt(1, QColor(1, 93, 230));
            painter->fillPath(path, g);
        } else {
            painter->fillPath(path, Qt::white);
        }
        painter->setPen(QPen(QColor(153, 153, 153), 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        painter->restore();
    }
    // Painted after the rounded body so that it lies on top of it: nearly opaque white in the
    // centre, fading to nothing at a radius of 20.
    if (showsTouchWhenHighlighted_ && isHighlighted()) {
        painter->save();
        const QPointF c = b.center();
        QRadialGradient glow(c, 20);
        glow.setColorAt(0, QColor(255, 255, 255, 230));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(glow);
        painter->drawEllipse(c, 20, 20);
        painter->restore();
    }
}

QSizeF Button::sizeThatFits(const QSizeF&) const
{
    const Image image = currentImage();
    const QSizeF imageSize = image ? image.size() : QSizeF(0, 0);
    const QSizeF title = titleSize();
    // Image and title stand side by side, so their widths add up while the taller one sets the
    // height. An image of 20 by 20, a title of 40 by 18 and insets of 9 left and right give 78 by
    // 20.
    qreal w = imageSize.width() + title.width() + contentEdgeInsets_.left + contentEdgeInsets_.right;
    qreal h = std::max(imageSize.height(), title.height()) + contentEdgeInsets_.top + contentEdgeInsets_.bottom;
    // A background image acts as a minimum: one of 100 by 30 raises that 78 by 20 to 100 by 30,
    // while a smaller one changes nothing.
    if (const Image background = currentBackgroundImage()) {
        w = std::max(w, background.size().width());
        h = std::max(h, background.size().height());
    }
    return QSizeF(w, h);
}

} // namespace ui
