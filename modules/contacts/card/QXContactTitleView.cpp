/*
 * Shows a person in a compact title whose contents follow observed objects. Every setter of a key
 * path goes through one registration routine, and its callback hands each new value to the
 * matching subview; changes of text, userbar or avatar visibility ask for a new layout, which
 * places everything from left to right. Touch handling follows a single touch and sends the stored
 * action when it ends inside. The avatar button exists only while enabled, so enable it before
 * following an avatar or giving the button an action.
 */
#include "modules/contacts/card/QXContactTitleView.h"

#include "modules/contacts/list/QXContactStatusIconView.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXContextMutable.h"
#include "accounts/QXProfile.h"
#include "accounts/QXProfileModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Touch.h"
#include "resources/QXResources.h"

#include <cmath>

namespace {

constexpr qreal kIconSide = 20;
constexpr qreal kTitleAvatarSide = 30;
constexpr qreal kUserbarMaxWidth = 200;

QRectF integral(const QRectF& frame)
{
    // Rounds outward to whole points so that content is not cut: a frame from x 10.4 to 50.2
    // becomes 10 to 51, 41 wide.
    const qreal left = std::floor(frame.left());
    const qreal top = std::floor(frame.top());
    return QRectF(left, top, std::ceil(frame.right()) - left, std::ceil(frame.bottom()) - top);
}

// Cut so that the frame ends a point before the right edge.
QRectF clippedAtRight(QRectF frame, qreal width)
{
    // With a width of 100, a frame starting at 40 and 80 wide ends at 120 and is cut to 59, ending
    // at 99. One that starts past the edge gets width 0 rather than a negative one, and one ending
    // exactly at 100 stays as it is.
    if (frame.right() > width)
        frame.setWidth(std::max<qreal>(0, width - 1 - frame.left()));
    return frame;
}

} // namespace

QXContactTitleView::QXContactTitleView(const QRectF& frame, const std::shared_ptr<QXContextMutable>& context)
    : ui::View(frame), context_(context)
{
    qxInitResources();
    setBackgroundColor(ui::Color::clearColor());
    statusImageView_ = new QXContactStatusIconView(QRectF(0, 0, kIconSide, kIconSide));
    statusImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    statusImageView_->setBackgroundColor(ui::Color::clearColor());
    addSubview(statusImageView_);

    nameLabel_ = new ui::Label(QRectF());
    nameLabel_->setFont(ui::Font::boldSystemFontOfSize(12));
    nameLabel_->setTextColor(ui::Color::blackColor());
    nameLabel_->setTextAlignment(ui::TextAlignment::Left);
    nameLabel_->setBackgroundColor(ui::Color::clearColor());
    nameLabel_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    nameLabel_->setNumberOfLines(1);
    addSubview(nameLabel_);

    statusDescriptionLabel_ = new ui::Label(QRectF());
    statusDescriptionLabel_->setFont(ui::Font::systemFontOfSize(11));
    statusDescriptionLabel_->setTextColor(ui::Color::lightGrayColor());
    statusDescriptionLabel_->setTextAlignment(ui::TextAlignment::Left);
    statusDescriptionLabel_->setBackgroundColor(ui::Color::clearColor());
    statusDescriptionLabel_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    statusDescriptionLabel_->setBaselineAdjustment(ui::BaselineAdjustment::AlignBaselines);
    statusDescriptionLabel_->setNumberOfLines(1);
    addSubview(statusDescriptionLabel_);

    statusUserbarView_ = new ui::ImageView(QRectF());
    statusUserbarView_->setHidden(true);
    addSubview(statusUserbarView_);

    if (ui::Device::currentDevice().userInterfaceIdiom() == ui::UserInterfaceIdiom::Phone)
        setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // Touches stay off until setTargetAction stores an action, so a plain title does not react to
    // taps.
    setUserInteractionEnabled(false);
}

QXContactTitleView::~QXContactTitleView()
{
    endFollowing();
}

void QXContactTitleView::endFollowing()
{
    for (Observed& item : observed_) {
        // The observation is dropped before the object it was made on is released, so it ends
        // while this view still keeps that object alive.
        item.observation.reset();
        item.object.reset();
    }
}

// ---- Observed items ----------------------------------------------------------------------------

void QXContactTitleView::setStatusObservableKeyPath(std::shared_ptr<fnd::Observable> object, const QString& keyPath)
{
    setObservableKeyPath(Status, std::move(object), keyPath);
}

void QXContactTitleView::setStatusDescriptionObservableKeyPath(std::shared_ptr<fnd::Observable> object,
                                                               const QString& keyPath)
{
    setObservableKeyPath(StatusDescription, std::move(object), keyPath);
}

void QXContactTitleView::setNameObservableKeyPath(std::shared_ptr<fnd::Observable> object, const QString& keyPath)
{
    setObservableKeyPath(Name, std::move(object), keyPath);
}

void QXContactTitleView::setAvatarObservableKeyPath(std::shared_ptr<fnd::Observable> object, const QString& keyPath)
{
    setObservableKeyPath(Avatar, std::move(object), keyPath);
}

void QXContactTitleView::setUserbarObservableKeyPath(std::shared_ptr<fnd::Observable> object, const QString& keyPath)
{
    setObservableKeyPath(Userbar, std::move(object), keyPath);
}

void QXContactTitleView::setObservableKeyPath(Item item, std::shared_ptr<fnd::Observable> object, const QString& keyPath)
{
    if (!object || keyPath.isEmpty())
        return;
    Observed& observed = observed_[std::size_t(item)];
    // Setting the same pair again leaves the running observation alone and does not apply the
    // present value a second time.
    if (observed.object == object && observed.keyPath == keyPath)
        return;
    observed.observation.reset();
    // Object and key path must be stored before observe() is called: the Initial option delivers
    // the present value at once, and the avatar case reads both from this slot.
    observed.object = std::move(object);
    observed.keyPath = keyPath;
    // The callback holds a guarded pointer, which turns null when the view is destroyed, so a late
    // change does nothing.
    QPointer<QXContactTitleView> self(this);
    observed.observation = observed.object->observe(
        keyPath, fnd::ObservingOption::New | fnd::ObservingOption::Initial, [self, item](const fnd::KeyValueChange& change) {
            if (self)
                self->observedValueChanged(item, change.newValue);
        });
}

void QXContactTitleView::observedValueChanged(Item item, const QVariant& value)
{
    switch (item) {
    case StatusDescription:
        // A null value clears the text, and the label then takes its new size in the next layout.
        statusDescriptionLabel_->setText(value.isNull() ? QString() : value.toString());
        setNeedsLayout();
        break;
    case Status:
        // A value that does not convert to a number gives status code 0.
        statusImageView_->setStatusCode(value.toInt());
        break;
    case Name:
        nameLabel_->setText(value.toString());
        setNeedsLayout();
        break;
    case Avatar: {
        // A value arriving without a button is dropped, and enabling the button later does not
        // fetch it; the next change is the first one shown.
        if (!isAvatarEnabled())
            break;
        const Observed& observed = observed_[Avatar];
        // The image is read from the followed object again, so what is shown is its value at this
        // moment and not the one carried by the change.
        const ui::Image image = observed.object->valueForKeyPath(observed.keyPath).value<ui::Image>();
        setAvatarImage(isOwnProfile(observed.object.get()) ? profileAvatarOrPlaceholder(image) : image);
        break;
    }
    case Userbar:
        // A null value becomes a null image, which makes the layout show the status description
        // again.
        setUserbar(value.isNull() ? ui::Image() : value.value<ui::Image>());
        break;
    case ItemCount:
        break;
    }
}

bool QXContactTitleView::isOwnProfile(const fnd::Observable* object) const
{
    const auto context = context_.lock();
    const auto profile = context ? context->profile() : nullptr;
    // This compares identity, not contents: the object must be the very model of the context's
    // profile. With the context gone or without a profile the answer is false.
    return profile && object && object == static_cast<const fnd::Observable*>(profile->model().get());
}

// The profile without an avatar (version 0) offers to add one.
ui::Image QXContactTitleView::profileAvatarOrPlaceholder(const ui::Image& image) const
{
    const auto context = context_.lock();
    const auto profile = context ? context->profile() : nullptr;
    const auto avatars = QXAvatarManagerInterface::shared();
    // A missing avatar manager counts like version 0. In both cases the placeholder wins even over
    // an image that was passed in; without a profile the image is returned unchanged.
    if (profile && (!avatars || avatars->avatarVersionForUin(profile->qxId()) == 0))
        return ui::Image::imageNamed(QStringLiteral("add_avatar"));
    return image;
}

ui::Image QXContactTitleView::ownAvatar() const
{
    const auto context = context_.lock();
    const auto profile = context ? context->profile() : nullptr;
    const auto avatars = QXAvatarManagerInterface::shared();
    // Without a manager this image is null, and the call below then replaces it with the
    // placeholder; without a profile the null image itself is returned.
    const ui::Image image = profile && avatars ? avatars->avatarForUinSize(profile->qxId(), QSizeF(kTitleAvatarSide, kTitleAvatarSide))
                                               : ui::Image();
    return profile ? profileAvatarOrPlaceholder(image) : image;
}

// ---- Avatar and userbar ------------------------------------------------------------------------

void QXContactTitleView::setAvatarEnabled(bool enabled)
{
    if (enabled == isAvatarEnabled())
        return;
    if (enabled) {
        avatarButton_ = new ui::Button(ui::ButtonType::Custom);
        avatarButton_->setFrame(QRectF(0, 0, kTitleAvatarSide, kTitleAvatarSide));
        avatarButton_->layer()->setCornerRadius(3);
        avatarButton_->layer()->setMasksToBounds(true);
        // The button starts with the avatar of the context's own profile, whoever the title is
        // about, until a followed value or setAvatarImage replaces it.
        avatarButton_->setImageForState(ownAvatar(), ui::ControlStateFlag::Normal);
        addSubview(avatarButton_);
    } else {
        avatarButton_->removeFromSuperview();
        delete avatarButton_;
        // The pointer doubles as the enabled flag, so it must be cleared along with the button. An
        // action given to the button goes with it and has to be set again after the next enabling.
        avatarButton_ = nullptr;
    }
    setNeedsLayout();
}

void QXContactTitleView::setAvatarImage(const ui::Image& image)
{
    if (!avatarButton_)
        return;
    // A null image leaves the old picture in the button and merely hides it below.
    if (!image.isNull())
        avatarButton_->setImageForState(image, ui::ControlStateFlag::Normal);
    const bool hidden = image.isNull();
    // Layout is needed only when visibility changes, because the button has a fixed size and a
    // hidden one gives its room to the status icon and the texts.
    if (avatarButton_->isHidden() != hidden) {
        avatarButton_->setHidden(hidden);
        setNeedsLayout();
    }
}

void QXContactTitleView::setAvatarButtonTargetAction(ui::Target target, Action action)
{
    // Without a button the action is not remembered for later.
    if (!avatarButton_ || !action)
        return;
    avatarButton_->addTargetActionForControlEvents(
        std::move(target), [action = std::move(action)](ui::Control*, ui::Event*) { action(); },
        ui::ControlEvent::TouchUpInside);
}

void QXContactTitleView::setUserbar(const ui::Image& image)
{
    // The image is kept here as well because the layout uses it to choose between description and
    // userbar and to work out the scale.
    userbar_ = image;
    statusUserbarView_->setImage(image);
    setNeedsLayout();
}

QRectF QXContactTitleView::statusFrame() const
{
    return statusImageView_->frame();
}

// ---- Touches -----------------------------------------------------------------------------------

void QXContactTitleView::setTargetAction(ui::Target target, Action action)
{
    // A target without identity clears both members, so an action is never stored without a
    // target.
    target_ = target.identity() ? std::move(target) : ui::Target();
    action_ = target_.identity() ? std::move(action) : Action();
    // This follows the action, not the target: a valid target with an empty action still leaves
    // touches off.
    setUserInteractionEnabled(bool(action_));
    setNeedsDisplay();
}

void QXContactTitleView::touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event*)
{
    if (touches.empty())
        return;
    // One touch is followed at a time; a touch that begins later takes over from the earlier one.
    touch_ = touches.front();
    highlight_ = true;
    setNeedsDisplay();
}

void QXContactTitleView::touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event*)
{
    for (ui::Touch* touch : touches)
        if (touch == touch_)
            highlight_ = bounds().contains(touch->locationInView(this));
    setNeedsDisplay();
}

void QXContactTitleView::touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event*)
{
    bool send = false;
    for (ui::Touch* touch : touches)
        if (touch == touch_)
            send = bounds().contains(touch->locationInView(this));
    // The press state is cleared before the action runs, and nothing in the view is used after it.
    touch_ = nullptr;
    highlight_ = false;
    setNeedsDisplay();
    // The target may have gone since it was set, so it is checked at the moment of the tap.
    if (send && action_ && target_.isAlive())
        action_();
}

void QXContactTitleView::touchesCancelledWithEvent(const ui::TouchSet&, ui::Event*)
{
    touch_ = nullptr;
    highlight_ = false;
    setNeedsDisplay();
}

void QXContactTitleView::drawRect(const QRectF& rect)
{
    if (!action_) {
        ui::View::drawRect(rect);
        return;
    }
    // A faint shade tells the tappable title; a darker one while it is pressed.
    if (QPainter* painter = ui::graphicsGetCurrentContext())
        painter->fillRect(bounds(), QColor::fromRgbF(0, 0, 0, highlight_ ? 0.2f : 0.1f));
}

// ---- Layout ------------------------------------------------------------------------------------

void QXContactTitleView::didMoveToSuperview()
{
    ui::View::didMoveToSuperview();
    // On removal there is no superview and the frame keeps its height. The height is taken once on
    // attachment; this method does not follow later changes of the parent.
    if (ui::View* parent = superview()) {
        QRectF frame = this->frame();
        frame.setHeight(parent->bounds().height());
        setFrame(frame);
    }
}

void QXContactTitleView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const qreal width = bounds().width();
    const qreal middle = bounds().height() / 2;
    qreal left = 0;
    // A hidden avatar takes no room. In a view 44 high a visible one covers x 0 to 30 and y 7 to
    // 37, and moves the rest right by 32.
    if (avatarButton_ && !avatarButton_->isHidden()) {
        avatarButton_->setFrame(QRectF(0, middle - kTitleAvatarSide / 2, kTitleAvatarSide, kTitleAvatarSide));
        left = avatarButton_->frame().right() + 2;
    }
    // The icon is 20 wide, so without an avatar it spans x 5 to 25 and the name starts at 34, nine
    // points after it.
    statusImageView_->setCenter(QPointF(left + 15, middle));

    const QSizeF nameSize = nameLabel_->sizeThatFits(QSizeF(width, bounds().height()));
    QRectF name(statusImageView_->center().x() + 19, std::max<qreal>(2, middle - 15), nameSize.width(),
                nameSize.height() - 2);
    // Ending a point early leaves room for the outward rounding below, so a cut frame still does
    // not pass the right edge.
    name = clippedAtRight(name, width);

    // The second line holds either the description or the userbar, never both.
    if (userbar_.isNull()) {
        statusDescriptionLabel_->setHidden(false);
        statusUserbarView_->setHidden(true);
        name = integral(name);
        nameLabel_->setFrame(name);
        const QSizeF size = statusDescriptionLabel_->sizeThatFits(QSizeF(width, bounds().height()));
        // It is placed from the already rounded name frame, so it starts on whole points directly
        // below what is really shown.
        statusDescriptionLabel_->setFrame(
            integral(clippedAtRight(QRectF(name.left(), name.bottom() + 2, size.width(), size.height()), width)));
        return;
    }
    statusDescriptionLabel_->setHidden(true);
    statusUserbarView_->setHidden(false);
    // Raising the name by two points gives the picture more height. In a view 44 high, a name from
    // y 7 to 20 moves to 5 to 18, and the box below runs from 20 to 42.
    name.translate(0, -2);
    nameLabel_->setFrame(name);
    QRectF box(name.left(), name.bottom() + 2, kUserbarMaxWidth, bounds().height() - name.bottom() - 4);
    box = clippedAtRight(box, width);
    QSizeF size = userbar_.size();
    // Pictures are shrunk to fit with their proportions kept, never enlarged. In a view 200 wide
    // with the name at 34, the box is 165 by 22; a 350 by 19 picture is scaled by about 0.47 to
    // 165 by 9.
    if (size.width() > box.width() || size.height() > box.height()) {
        const qreal scale = std::min(box.height() / size.height(), box.width() / size.width());
        size *= scale;
    }
    statusUserbarView_->setFrame(integral(QRectF(box.topLeft(), size)));
}
