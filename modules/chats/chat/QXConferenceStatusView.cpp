/*
 * Shows which conference a chat belongs to and passes taps on the bar, its badge and its leave
 * button to a weakly held delegate. The constructor builds the parts, wires the taps and observes
 * the conference table; each change there runs setConference again with the id already held, so
 * the name is looked up afresh. setConference only sets the label's text and asks for a layout,
 * and layoutSubviews then places the parts from both edges inward, leaving the name the room
 * between them.
 */
#include "modules/chats/chat/QXConferenceStatusView.h"

#include "modules/chats/QXChatsChat.h"
#include "modules/chats/QXConference.h"
#include "modules/chats/messages/QXMessagesController.h"

#include "Framework/QXFramework/QXBadge/QXBadgeButton.h"
#include "accounts/QXContextMutable.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QPointer>

#include <cmath>

QXConferenceStatusView::QXConferenceStatusView(const QRectF& frame,
                                               std::weak_ptr<QXConferenceStatusViewDelegate> delegate,
                                               const std::shared_ptr<QXContextMutable>& context)
    : ui::Button(frame), delegate_(std::move(delegate)), context_(context)
{
    setBackgroundColor(ui::Color::clearColor());
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The handlers below capture this guarded pointer instead of a bare one: it turns null when
    // the view is destroyed, so a late call returns early.
    QPointer<QXConferenceStatusView> self(this);

    leaveButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    leaveButton_->setImageForState(ui::Image::imageNamed(QStringLiteral("conference_exit.png")), ui::ControlStateFlag::Normal);
    leaveButton_->setImageForState(ui::Image::imageNamed(QStringLiteral("conference_exit_hover.png")),
                                   ui::ControlStateFlag::Highlighted);
    // The button takes its natural size first and then gains 6 in width, so a 24 wide button
    // becomes 30. layoutSubviews only moves the button, so the size set here is the one it keeps.
    leaveButton_->sizeToFit();
    QRectF leaveFrame = leaveButton_->frame();
    leaveFrame.setWidth(leaveFrame.width() + 6);
    leaveButton_->setFrame(leaveFrame);
    leaveButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin | FlexibleBottomMargin);
    leaveButton_->addTargetActionForControlEvents(ui::Target(this), [self](ui::Control*, ui::Event*) {
        if (!self)
            return;
        if (const auto delegate = self->delegate_.lock())
            delegate->leaveConferenceClicked(self);
    }, ui::ControlEvent::TouchUpInside);

    leaveButtonCrook_ = new ui::View(frame);
    leaveButtonCrook_->setAutoresizingMask(FlexibleHeight);
    leaveButtonCrook_->setBackgroundColor(ui::Color::rgb255(9, 10, 11));

    badgeButton_ = new QXBadgeButton(frame);
    badgeButton_->setAutoresizingMask(FlexibleLeftMargin | FlexibleTopMargin | FlexibleBottomMargin);
    badgeButton_->addTargetActionForControlEvents(ui::Target(this), [self](ui::Control*, ui::Event*) {
        if (!self)
            return;
        if (const auto delegate = self->delegate_.lock())
            delegate->badgeButtonPressed(self);
    }, ui::ControlEvent::TouchUpInside);

    statusIconView_ = new ui::ImageView(ui::Image::imageNamed(QStringLiteral("group_chat_active")));

    name_ = new ui::Label(frame);
    name_->setBackgroundColor(ui::Color::clearColor());
    name_->setFont(ui::Font::boldSystemFontOfSize(12));
    name_->setTextColor(ui::Color::whiteColor());
    name_->setShadowColor(ui::Color::blackColor());
    name_->setShadowOffset(QSizeF(0, 1));
    name_->setUserInteractionEnabled(false);

    // A braced list in a range-for needs one element type, hence the casts; leaveButtonCrook_ is a
    // plain view already.
    for (ui::View* part : {static_cast<ui::View*>(statusIconView_), static_cast<ui::View*>(name_),
                           leaveButtonCrook_, static_cast<ui::View*>(badgeButton_),
                           static_cast<ui::View*>(leaveButton_)})
        addSubview(part);

    addTargetActionForControlEvents(ui::Target(this), [self](ui::Control*, ui::Event*) {
        if (!self)
            return;
        if (const auto delegate = self->delegate_.lock())
            delegate->statusViewTapped(self);
    }, ui::ControlEvent::TouchUpInside);

    // Without a context or a messages controller nothing is observed, and the name then changes
    // only when setConference is called from outside. The change's content is ignored, because
    // setConference reads the table itself.
    if (context)
        if (const auto messages = context->messagesController())
            conferencesObservation_ = messages->observe(QXMessagesController::kConferencesKey,
                                                        fnd::ObservingOption::New, [self](const fnd::KeyValueChange&) {
                                                            if (self)
                                                                self->setConference(self->conference_);
                                                        });
}

QXConferenceStatusView::~QXConferenceStatusView()
{
    // Ended here because the guarded pointer in the callback is cleared only in QObject's
    // destructor, which runs after this one; until then it would still let a change through to a
    // half-destroyed view.
    conferencesObservation_.reset();
}

void QXConferenceStatusView::setConference(const QString& conferenceId)
{
    conference_ = conferenceId;
    QString name;
    const auto context = context_.lock();
    // Only a null id skips the lookup; an empty but non-null one is still searched for.
    if (context && !conference_.isNull())
        if (const auto messages = context->messagesController()) {
            if (const auto conference = messages->conferenceForIdString(conference_))
                name = conference->nameInContext(*context);
            else if (const auto chat = QXChatsChat::chatWithConferenceActiveOrLatestInContext(conference_, true, *context))
                name = messages->nameOfConferenceChat(*chat);
        }
    // Set even when nothing was found, so that the label never keeps the name of the conference
    // shown before.
    name_->setText(name);
    setNeedsLayout();
}

void QXConferenceStatusView::layoutStatusViewWithWidth(qreal)
{
    setNeedsLayout();
}

void QXConferenceStatusView::layoutSubviews()
{
    ui::Button::layoutSubviews();
    const qreal width = bounds().width();
    const qreal height = bounds().height();
    // Rounded to a whole coordinate: a part 19 high in a bar 44 high gives 12.5 and is placed at
    // 13.
    const auto centred = [height](qreal partHeight) { return std::round((height - partHeight) / 2); };

    QRectF icon = statusIconView_->frame();
    icon.moveTo(5, centred(icon.height()));
    statusIconView_->setFrame(icon);

    QRectF leave = leaveButton_->frame();
    leave.moveTo(width - leave.width() - 4, centred(leave.height()));
    leaveButton_->setFrame(leave);

    const QRectF crook(leave.left() - 4, 0, 1, height);
    leaveButtonCrook_->setFrame(crook);

    // The icon's width plus 12 is where the name starts (5 before the icon, 7 after it); the leave
    // button's width plus 9 covers its margin, the gap and the line. With an icon 20 wide in the
    // bar above, 320 - 32 - 39 leaves 249, from 32 to 281.
    qreal nameWidth = width - (icon.width() + 12) - (leave.width() + 9);
    // A visible badge sits 8 left of the line and costs the name its own width plus 16. A badge 24
    // wide starts at 250 and cuts the name from 249 to 209; a hidden one takes no room.
    if (!badgeButton_->isHidden()) {
        QRectF badge = badgeButton_->frame();
        badge.moveTo(crook.left() - (badge.width() + 8), centred(badge.height()));
        badgeButton_->setFrame(badge);
        nameWidth -= badge.width() + 16;
    }

    // Fitting serves only to learn the text's height; the width it yields is replaced by the one
    // worked out above.
    name_->sizeToFit();
    const qreal nameHeight = name_->frame().height();
    name_->setFrame(QRectF(icon.right() + 7, centred(nameHeight) - 1, nameWidth, nameHeight));
}
