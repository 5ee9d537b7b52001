/*
 * Shows a contact's avatar, status icon, name and description, and follows the contact's changes
 * while the view lives. An observed change goes to contactChanged(), which refreshes the view's
 * own copy of a value, and on to updateView(), which hands the copies to the subviews, animates
 * the layout and tells the delegate. layoutSubviews() and sizeForWidth() share textX() and
 * descriptionHeight(), so the size worked out for a width agrees with the layout made at that
 * size.
 */
#include "modules/contacts/list/QXContactStatusView.h"

#include "modules/contacts/QXContactProtocol.h"
#include "modules/contacts/list/QXContactStatusIconView.h"
#include "modules/contacts/list/QXContactStatusViewDelegate.h"

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringDrawing.h"

#include <cmath>

namespace {

const QStringList kObservedKeys = {QStringLiteral("avatar"),    QStringLiteral("statusCode"),
                                   QStringLiteral("statusDescription"), QStringLiteral("userbar"),
                                   QStringLiteral("userbarPresent"),    QStringLiteral("showName")};

ui::Font descriptionFont()
{
    return ui::Font::systemFontOfSize(12);
}

} // namespace

QXContactStatusView::QXContactStatusView(std::shared_ptr<QXContactProtocol> contact)
    : QXContactStatusView(ui::Screen::mainScreen().bounds(), std::move(contact))
{
}

QXContactStatusView::QXContactStatusView(const QRectF& frame, std::shared_ptr<QXContactProtocol> contact)
    : ui::View(frame), contact_(std::move(contact))
{
    // A missing contact, or one that is not observable, gives no observations, and the view keeps
    // the values copied below. The callbacks hold a bare this, so they must not outlive the view.
    if (auto* observable = dynamic_cast<fnd::Observable*>(contact_.get()))
        for (const QString& key : kObservedKeys)
            observations_.push_back(observable->observe(key, fnd::ObservingOption::New,
                                                        [this, key](const fnd::KeyValueChange&) { contactChanged(key); }));
    setBackgroundColor(ui::Color::colorWithWhiteAlpha(237.0 / 255.0, 1));
    setOpaque(true);

    avatarButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    avatarButton_->layer()->setCornerRadius(5);
    avatarButton_->layer()->setMasksToBounds(true);
    avatarButton_->imageView()->setContentMode(ui::ContentMode::ScaleToFill);
    avatarButton_->setUserInteractionEnabled(false);
    statusIconImageView_ = new QXContactStatusIconView(QRectF(0, 0, 20, 20));
    showNameLabel_ = new ui::Label();
    showNameLabel_->setFont(ui::Font::boldSystemFontOfSize(14));
    showNameLabel_->setTextColor(ui::Color::colorWithWhiteAlpha(0.2, 1));
    showNameLabel_->setBackgroundColor(ui::Color::clearColor());
    statusDescriptionLabel_ = new ui::Label();
    statusDescriptionLabel_->setNumberOfLines(0);
    statusDescriptionLabel_->setFont(descriptionFont());
    statusDescriptionLabel_->setTextColor(ui::Color::colorWithWhiteAlpha(145.0 / 255.0, 1));
    statusDescriptionLabel_->setBackgroundColor(ui::Color::clearColor());
    addSubview(avatarButton_);
    addSubview(statusIconImageView_);
    addSubview(showNameLabel_);
    addSubview(statusDescriptionLabel_);

    if (contact_) {
        avatarImage_ = ui::Image(contact_->avatar());
        showName_ = contact_->showName();
        statusDescription_ = contact_->statusDescription();
        statusCode_ = contact_->statusCode();
    }
    avatarButton_->setImageForState(avatarImage_, ui::ControlStateFlag::Normal);
    statusIconImageView_->setStatusCode(statusCode_);
    showNameLabel_->setText(showName_);
    statusDescriptionLabel_->setText(statusDescription_);
}

QXContactStatusView::~QXContactStatusView()
{
    // The contact may outlive this view: stop hearing it before letting it go.
    observations_.clear();
}

void QXContactStatusView::contactChanged(const QString& key)
{
    if (key == QLatin1String("showName")) {
        showName_ = contact_->showName();
    } else if (key == QLatin1String("avatar")) {
        // A missing picture keeps the one shown.
        const QImage avatar = contact_->avatar();
        if (!avatar.isNull())
            avatarImage_ = ui::Image(avatar);
    } else if (key == QLatin1String("statusCode")) {
        statusCode_ = contact_->statusCode();
    } else {
        // The other observed keys, the userbar ones included, end here and read the description
        // again.
        statusDescription_ = contact_->statusDescription();
    }
    updateView();
}

void QXContactStatusView::updateView()
{
    showNameLabel_->setText(showName_);
    statusDescriptionLabel_->setText(statusDescription_);
    avatarButton_->setImageForState(avatarImage_, ui::ControlStateFlag::Normal);
    statusIconImageView_->setStatusCode(statusCode_);
    // The layout runs inside the block so that the frame changes it makes are animated.
    ui::View::animateWithDurationAnimations(0.25, [this] {
        sizeForWidth(bounds().width());
        layoutSubviews();
    });
    if (delegate_)
        delegate_->contactStatusViewDidResizeTo(this, bounds().size());
}

qreal QXContactStatusView::textX() const
{
    // The text starts 10 points after the status icon, which ends at 30 without an avatar and at
    // 80 with one.
    return avatarImage_.isNull() ? 40 : 90;
}

qreal QXContactStatusView::descriptionHeight(qreal textWidth) const
{
    if (statusDescription_.isEmpty())
        return 0;
    // The font must be the label's own or the measured height would not match the text shown. The
    // 20000 limit leaves the text room to wrap over many lines.
    return ui::sizeWithFontConstrainedToSizeLineBreakMode(statusDescription_, descriptionFont(), QSizeF(textWidth, 20000),
                                                          ui::LineBreakMode::WordWrap)
        .height();
}

QSizeF QXContactStatusView::sizeForWidth(qreal width) const
{
    const qreal d = descriptionHeight(width - (textX() + 40));
    // 16 is the name's line and 10 the margins of 5 above and below. A description 60 high needs
    // 76; if that exceeds the minimum, the height is 86.
    return d + 16 <= kMinimumHeight ? QSizeF(width, kMinimumHeight) : QSizeF(width, d + 16 + 10);
}

void QXContactStatusView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const qreal width = bounds().width();
    qreal height = bounds().height();
    const qreal x = textX();
    // The 40 points kept free at the right are the same as in sizeForWidth(); a change in one
    // place only would wrap the text differently from its measured height.
    const qreal textWidth = width - (x + 40);
    const qreal d = descriptionHeight(textWidth);
    qreal nameY = 5;
    qreal descriptionY = 21;
    // Name and description are centred as one block: with height 60 and d = 30 the block is 46
    // high, the name goes to 7 and the description to 23.
    if (d + 16 <= height) {
        nameY = std::floor((height - std::floor(d + 16)) / 2);
        descriptionY = nameY + 16;
    } else {
        // When the text does not fit, it starts at the fixed 5 and 21, and only this local height
        // grows. With d = 60 it becomes 86, which puts the avatar at y 21 while the view's bounds
        // stay as they are.
        height = std::floor(d + 16 + 10);
    }
    avatarButton_->setFrame(QRectF(5, (height - 44) / 2, 44, 44));
    statusIconImageView_->setFrame(QRectF(avatarImage_.isNull() ? 10 : 60, (height - 20) / 2, 20, 20));
    showNameLabel_->setFrame(QRectF(x, nameY, textWidth, 16));
    statusDescriptionLabel_->setFrame(QRectF(x, descriptionY, textWidth, d));
}
