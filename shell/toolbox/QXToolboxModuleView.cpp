/*
 * Draws one toolbox icon and keeps its picture, name, badge and spinner up to date. The
 * constructor looks for a picture through the icon source or the bundle, falls back to the default
 * one and builds the subviews. Pictures found there or arriving later pass through
 * updateIconWithImage(), which crops, and then setImage(), which tints, centres and stores what is
 * drawn. A bound badge value travels from the forwarder through setValueForKey() and
 * setBadgeWithObject() to setBadge(). The owner switches the highlight on and off.
 */
#include "shell/toolbox/QXToolboxModuleView.h"

#include "shell/toolbox/QXToolboxEntry.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "Framework/QXFramework/QXCategories/UIImage+Extras.h"
#include "Framework/QXFramework/QXKVForwarder/QXKVForwarder.h"
#include "Framework/QXFramework/QXSpinnerView/QXSpinnerView.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StringDrawing.h"

#include <cmath>

namespace {

const QString kBadgeValueKey = QStringLiteral("badgeValue");

// One source serves all icons. As a function-local static it is built at first use, so
// registration works whatever the order of static initialisation; until then it is empty and must
// be tested before a call.
QXToolboxModuleView::IconSource& iconSource()
{
    static QXToolboxModuleView::IconSource source;
    return source;
}

// The bundle image of an icon named without a host: for a selected entry its "selected" form
// first ("mail_unselected.png" → "mail_selected"), then the name as given.
ui::Image bundleIcon(const QUrl& url, bool selected)
{
    const QString text = url.toString();
    if (text.isEmpty())
        return {};
    if (selected) {
        // A name without "unselected" only loses what follows its first dot: "mail.png" is looked
        // up as "mail".
        QString base = text.section(u'.', 0, 0);
        base.replace(QStringLiteral("unselected"), QStringLiteral("selected"));
        if (auto image = ui::Image::imageNamed(base))
            return image;
    }
    return ui::Image::imageNamed(text);
}

} // namespace

void QXToolboxModuleView::setIconSource(IconSource source)
{
    iconSource() = std::move(source);
}

QXToolboxModuleView::QXToolboxModuleView(const QUrl& imageURL, const QString& name, bool blackAndWhite, bool selected)
    : ui::Control(QRectF(0, 0, kWidth, kHeight)), blackAndWhite_(blackAndWhite), iconSelected_(selected),
      forwarder_(std::make_unique<QXKVForwarder>())
{
    setMultipleTouchEnabled(false);
    iconView_ = new ui::ImageView(QRectF(0, 0, kWidth, 57));
    iconView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    addSubview(iconView_);
    // The picture is opaque while pressed and dimmed otherwise.
    addTargetActionForControlEvents(nullptr, [this](ui::Control*, ui::Event*) { iconView_->setAlpha(1.0); },
                                    ui::ControlEvent::TouchDown | ui::ControlEvent::TouchDragEnter);
    addTargetActionForControlEvents(nullptr, [this](ui::Control*, ui::Event*) { iconView_->setAlpha(0.7); },
                                    ui::ControlEvent::TouchDragExit | ui::ControlEvent::TouchUpInside);

    ui::Image image;
    if (!imageURL.host().isEmpty()) {
        // Only pictures from the web are asked for; a source decodes before it caches.
        if ((imageURL.scheme() == QLatin1String("https") || imageURL.scheme() == QLatin1String("http")) && iconSource()) {
            // The callback holds a raw this, so it tests the token before touching the view. A
            // null picture is ignored and leaves the current one in place.
            std::weak_ptr<bool> alive = alive_;
            image = iconSource()(imageURL, [this, alive](const ui::Image& arrived) {
                if (alive.lock() && arrived)
                    updateIconWithImage(arrived);
            });
        }
        // Bundle icons skip this and keep the image view's initial alpha until the first touch.
        iconView_->setAlpha(0.7);
    } else {
        image = bundleIcon(imageURL, selected);
    }
    // Reached when no source is registered, when a network picture is not cached yet and when the
    // bundle has no such image. The default then stays until a picture arrives.
    if (!image)
        image = ui::Image::imageNamed(kDefaultIcon);

    nameLabel_ = new ui::Label(QRectF(6, 60, 59, 17));
    nameLabel_->setFont(ui::Font::systemFontOfSize(11));
    nameLabel_->setTextAlignment(ui::TextAlignment::Center);
    nameLabel_->setBackgroundColor(ui::Color());
    nameLabel_->setShadowColor(ui::Color::colorWithWhiteAlpha(0, 0.7));
    nameLabel_->setShadowOffset(QSizeF(0, 1));
    nameLabel_->setTextColor(selected ? ui::Color::rgb255(255, 192, 0) : ui::Color(Qt::white));
    nameLabel_->setText(name);
    addSubview(nameLabel_);

    badge_ = new QXBadgeButton();
    badge_->setTextFont(ui::Font::boldSystemFontOfSize(12));
    badge_->setUserInteractionEnabled(false);
    badge_->setAutoresizingMask(ui::View::FlexibleLeftMargin);
    badge_->setHidden(true);
    addSubview(badge_);

    spinner_ = new QXSpinnerView(QRectF(0, 0, kWidth, 62));
    spinner_->setBackgroundColor(ui::Color());
    spinner_->setCornerRadius(0);
    spinner_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin
                                  | ui::View::FlexibleTopMargin | ui::View::FlexibleBottomMargin);
    addSubview(spinner_);

    fullImage_ = image;
    updateIconWithImage(image);
}

QXToolboxModuleView::~QXToolboxModuleView() = default;

// A bitmap of 114 × 228 pixels keeps its top 114 × 114. The proportion is tested on size() but the
// cut is made in bitmap pixels, so the scale is passed on to the new image.
void QXToolboxModuleView::updateIconWithImage(const ui::Image& image)
{
    const QSizeF size = image.size();
    if (image && size.width() > 0 && qFuzzyCompare(size.height(), 2 * size.width())) {
        const QImage& bitmap = image.qImage();
        const int side = bitmap.width();
        setImage(ui::Image(bitmap.copy(0, 0, side, side), image.scale()));
        return;
    }
    setImage(image);
}

// Pictures at least 50 wide are fitted into 50 × 50; narrower ones keep their size. In bounds of
// 71 × 77 the centre is (35.5, 32), so a 50 × 50 picture starts at (10.5, 7), floored to (10, 7)
// to stay on whole coordinates.
void QXToolboxModuleView::setImage(const ui::Image& image)
{
    const ui::Image shown = blackAndWhite_ && image ? imageInGrayscale(image) : image;
    iconView_->setImage(shown);
    iconView_->setHighlightedImage(shown ? imageByMultiblyingWithRGB(shown, 0.5f) : ui::Image());
    const QSizeF size = shown.size();
    const QSizeF iconSize = size.width() >= 50 ? QSizeF(50, 50) : size;
    const QPointF center(bounds().width() / 2, bounds().height() / 2 - 6.5);
    iconView_->setFrame(QRectF(std::floor(center.x() - iconSize.width() / 2), std::floor(center.y() - iconSize.height() / 2),
                               iconSize.width(), iconSize.height()));
    // Keeps the drawn form, already grey for a black-and-white icon; image() returns it and both
    // highlight methods pass it through here again.
    fullImage_ = shown;
    setNeedsDisplay();
}

void QXToolboxModuleView::setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& object, const QString& keyPath)
{
    forwarder_->addForwardWithObserveTargetKeyPathForwardTargetKeyPath(object, keyPath, this, kBadgeValueKey);
}

void QXToolboxModuleView::setBadgeWithObject(const QVariant& value)
{
    setBadge(qxtoolbox::badgeText(value));
}

// Empty text hides the badge, so clearing a count needs no separate call.
void QXToolboxModuleView::setBadge(const QString& text)
{
    badge_->setText(text);
    badge_->setHidden(text.isEmpty());
    badge_->setFrame(QRectF(34, 16, 19, 19));
}

QString QXToolboxModuleView::badge() const
{
    return badge_->text();
}

// Full alpha is set here because releasing the touch dims the picture to 0.7, while a chosen icon
// has to stay opaque.
void QXToolboxModuleView::doHighlightedWithSpinner(bool spinner)
{
    setSelected(true);
    iconView_->setAlpha(1.0);
    setImage(fullImage_);
    nameLabel_->setTextColor(ui::Color(Qt::white));
    if (spinner)
        spinner_->start();
}

void QXToolboxModuleView::clearHighlight()
{
    setSelected(false);
    setImage(fullImage_);
    spinner_->end();
}

// No flag is kept: the answer relies on the spinner being visible exactly while it runs.
bool QXToolboxModuleView::isSpinning() const
{
    return !spinner_->isHidden();
}

// Takes "badgeValue" as the raw observed value and has it turned into text; other keys go to the
// base class. Reading the key back gives that text, not the value written.
void QXToolboxModuleView::setValueForKey(const QVariant& value, const QString& key)
{
    if (key == kBadgeValueKey) {
        setBadgeWithObject(value);
        return;
    }
    ui::Control::setValueForKey(value, key);
}

QVariant QXToolboxModuleView::valueForKey(const QString& key) const
{
    if (key == kBadgeValueKey)
        return badge();
    return ui::Control::valueForKey(key);
}
