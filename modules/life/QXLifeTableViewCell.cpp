/*
 * Builds and lays out one feed row whose subviews are made on first access. The owner fills them
 * and sets the display flags, and layoutSubviews then stacks them from top to bottom with a
 * running y, giving a part that is switched off no height instead of removing it. The static
 * height method adds up the same margins without a cell, so a change to a distance in one has to
 * be made in the other. Taps go on to the delegate, which is held weakly.
 */
#include "modules/life/QXLifeTableViewCell.h"

#include "modules/life/QXLifeAccessoryButton.h"
#include "modules/life/QXLifeCommentsButton.h"
#include "modules/life/QXLifeContactHeaderView.h"
#include "modules/life/QXLifePreview.h"
#include "modules/life/QXLifeRepostHeaderView.h"
#include "modules/life/QXLifeScreenServices.h"
#include "modules/life/QXLifeTableViewCellDelegate.h"

#include "Framework/QXFramework/QXNavigationBar/QXBorderedView.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringDrawing.h"

namespace {

ui::Font messageFont()
{
    return ui::Font::systemFontOfSize(12);
}

template <class V>
V* made(V*& slot, ui::View* content)
{
    if (!slot) {
        slot = new V(ui::Screen::mainScreen().bounds());
        content->addSubview(slot);
    }
    return slot;
}

} // namespace

QXLifeTableViewCell::QXLifeTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
{
    setClipsToBounds(true);
    contentView()->setClipsToBounds(true);
}

qreal QXLifeTableViewCell::
    cellHeightForWidthAccessoryButtonVisibleSenderViewVisiblePostDescriptionIsRepostRepostShowNameRepostBodyAttachmentVisibleCommentsButtonVisible(
        qreal width, bool accessoryButtonVisible, bool senderViewVisible, const QString& postDescription, bool isRepost,
        const QString& repostShowName, const QString& repostBody, bool attachmentVisible, bool /*commentsButtonVisible*/)
{
    // The text width leaves 5 on either side, plus the 50 of the accessory button when it shows: a
    // 320 wide row gives 310 or 260.
    const qreal c = accessoryButtonVisible ? width - 60 : width - 10;
    // Take width 320, no sender, no accessory button, a text 15 high, a repost header 40 high and
    // a preview: 5 + (15 + 5) + (40 + 10) + 64 + 5 + 35 + 5 = 184. layoutSubviews then puts the
    // text at 5, the repost header at 30, the preview at 70 and the comments button at 144, which
    // ends at 179 with 5 to spare.
    qreal height = senderViewVisible ? 50 : 5;
    if (!postDescription.isEmpty())
        height += ui::sizeWithFontConstrainedToSizeLineBreakMode(postDescription, messageFont(), QSizeF(c, 1e6),
                                                                 ui::LineBreakMode::WordWrap)
                      .height()
                  + 5;
    if (isRepost)
        height += QXLifeRepostHeaderView::heightForWidthWithShowNameMessageBody(c - 10, repostShowName, repostBody) + 10;
    if (attachmentVisible)
        height += kPreviewHeight;
    if (attachmentVisible || isRepost)
        height += 5;
    return height + kCommentsButtonHeight + 5;
}

QXLifeContactHeaderView* QXLifeTableViewCell::senderView()
{
    return made(senderView_, contentView());
}

ui::LinkLabel* QXLifeTableViewCell::messageLabel()
{
    if (!messageLabel_) {
        messageLabel_ = made(messageLabel_, contentView());
        messageLabel_->setFont(messageFont());
        messageLabel_->setBackgroundColor(ui::Color::clearColor());
        // Zero lifts the limit on lines, so the label can fill whatever height was measured for
        // the text.
        messageLabel_->setNumberOfLines(0);
        messageLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
        // Drawn so on either theme's cell, as a status's links are.
        messageLabel_->setLinkColor(ui::Color::colorWithRedGreenBlueAlpha(50.0 / 255, 160.0 / 255, 230.0 / 255, 1));
        messageLabel_->setLinkTapped([](const QUrl& url) { qxlife::openPreviewLink(url); });
    }
    return messageLabel_;
}

void QXLifeTableViewCell::setMessage(const QString& text)
{
    ui::LinkLabel* label = messageLabel();
    label->setTextAndFindLinks(text);
    // Without a link a tap on the text is the row's, as before.
    label->setUserInteractionEnabled(!label->linkRanges().isEmpty());
    // The label's frame and everything below it depend on the text, so a new text needs a new
    // layout.
    setNeedsLayout();
}

QXLifeRepostHeaderView* QXLifeTableViewCell::repostSenderView()
{
    if (!repostSenderView_)
        made(repostSenderView_, contentView())->setBackgroundColor(ui::Color::clearColor());
    return repostSenderView_;
}

QXLifePreview* QXLifeTableViewCell::preview()
{
    if (!preview_) {
        made(preview_, contentView())->setBackgroundColor(ui::Color::clearColor());
        // Set up inside the null check so that the action is added once; a second one would report
        // each tap twice.
        preview_->addTargetActionForControlEvents(ui::Target(this), [this](ui::Control* sender, ui::Event*) { previewPressed(sender); },
                                                  ui::ControlEvent::TouchUpInside);
    }
    return preview_;
}

QXLifeCommentsButton* QXLifeTableViewCell::commentsButton()
{
    if (!commentsButton_) {
        made(commentsButton_, contentView());
        commentsButton_->addTargetActionForControlEvents(
            ui::Target(this), [this](ui::Control* sender, ui::Event*) { commentsButtonPressed(sender); }, ui::ControlEvent::TouchUpInside);
    }
    return commentsButton_;
}

QXLifeAccessoryButton* QXLifeTableViewCell::accessoryButton()
{
    if (!accessoryButton_) {
        made(accessoryButton_, contentView());
        accessoryButton_->addTargetActionForControlEvents(
            ui::Target(this), [this](ui::Control* sender, ui::Event*) { accessoryButtonPressed(sender); }, ui::ControlEvent::TouchUpInside);
    }
    return accessoryButton_;
}

QXBorderedView* QXLifeTableViewCell::repostContainer()
{
    return made(repostContainer_, contentView());
}

ui::View* QXLifeTableViewCell::freshPostIndicator()
{
    if (!freshPostIndicator_) {
        made(freshPostIndicator_, contentView());
        freshPostIndicator_->setBackgroundColor(ui::Color::colorWithPatternImage(ui::Image::imageNamed(QStringLiteral("recent_new_notification"))));
    }
    return freshPostIndicator_;
}

ui::View* QXLifeTableViewCell::topSeparator()
{
    if (!topSeparator_)
        made(topSeparator_, contentView())->setBackgroundColor(ui::Color::clearColor());
    return topSeparator_;
}

ui::View* QXLifeTableViewCell::bottomSeparator()
{
    if (!bottomSeparator_)
        made(bottomSeparator_, contentView())->setBackgroundColor(ui::Color::colorWithWhiteAlpha(200.0 / 255.0, 1));
    return bottomSeparator_;
}

void QXLifeTableViewCell::previewPressed(ui::Control*)
{
    // A tap that comes after the owner has gone finds no delegate and does nothing.
    if (const auto delegate = delegate_.lock())
        delegate->previewPressedInTableViewCell(this);
}

void QXLifeTableViewCell::commentsButtonPressed(ui::Control*)
{
    if (const auto delegate = delegate_.lock())
        delegate->commentsButtonPressedInTableViewCell(this);
}

void QXLifeTableViewCell::accessoryButtonPressed(ui::Control*)
{
    if (const auto delegate = delegate_.lock())
        delegate->accessoryButtonPressedInTableViewCell(this);
}

void QXLifeTableViewCell::layoutSubviews()
{
    // The base class goes first, because the content view's bounds read next are the measure for
    // all that follows.
    ui::TableViewCell::layoutSubviews();
    const QRectF content = contentView()->bounds();
    const qreal W = content.width();
    const qreal H = content.height();
    const qreal c = shouldDisplayAccessoryButton_ ? W - 60 : W - 10;

    topSeparator()->setFrame(QRectF(0, 0, W, 1));
    bottomSeparator()->setFrame(QRectF(0, H - 1, W, 1));
    // When switched off, the button is parked at the right edge with no width, so it neither shows
    // nor takes taps.
    accessoryButton()->setFrame(shouldDisplayAccessoryButton_ ? QRectF(W - kAccessoryButtonWidth, 0, kAccessoryButtonWidth, H)
                                                              : QRectF(W, 0, 0, H));
    senderView()->setFrame(QRectF(5, 5, c, shouldDisplaySenderView_ ? kSenderHeight : 0));
    // 40 for the sender with 5 above and 5 below gives 50, the same start the height method uses.
    qreal y = shouldDisplaySenderView_ ? kSenderHeight + 10 : 5;

    ui::LinkLabel* label = messageLabel();
    QSizeF labelSize(0, 0);
    // An empty text is not measured and adds no gap, which matches the height method's test.
    if (!label->text().isEmpty())
        labelSize = ui::sizeWithFontConstrainedToSizeLineBreakMode(label->text(), label->font(), QSizeF(c, H - 10),
                                                                   ui::LineBreakMode::WordWrap);
    // The whole width: a link wraps where the height was measured, and is found where drawn.
    label->setFrame(QRectF(5, y, labelSize.isEmpty() ? 0 : c, labelSize.height()));
    y += labelSize.height();
    if (!label->text().isEmpty())
        y += 5;

    QXLifeRepostHeaderView* repost = repostSenderView();
    if (shouldDisplayRepost_) {
        y += 5;
        // Inside the box the width is 10 less than the text's. The height found here has to agree
        // with heightForWidthWithShowNameMessageBody, or the parts below drift from the row's
        // computed height.
        const QSizeF size = repost->sizeThatFits(QSizeF(c - 10, 1e6));
        repost->setFrame(QRectF(QPointF(10, y), size));
    } else {
        // With no height the header moves y by nothing, so the steps below need no separate case.
        repost->setFrame(QRectF(5, y, c, 0));
    }
    y += repost->frame().height();

    QXLifePreview* box = preview();
    if (shouldDisplayPreview_ && shouldDisplayRepost_)
        box->setFrame(QRectF(10, y, c - 10, kPreviewHeight));
    else if (shouldDisplayPreview_)
        box->setFrame(QRectF(5, y, c, kPreviewHeight));
    else
        box->setFrame(QRectF(5, y, c, 0));
    y += box->frame().height();

    // These two gaps and the 5 put above the repost header make up the height method's + 10 for a
    // repost and + 5 for either part.
    if (shouldDisplayRepost_ || shouldDisplayPreview_)
        y += 5;
    if (shouldDisplayRepost_)
        y += 5;
    commentsButton()->setFrame(QRectF(5, y, c, kCommentsButtonHeight));

    QXBorderedView* container = repostContainer();
    if (shouldDisplayRepost_) {
        container->setHidden(false);
        // The container may have been made after the views it frames, so it is sent behind them or
        // its fill would cover them.
        contentView()->sendSubviewToBack(container);
        const qreal t = repost->frame().y() - 5;
        // The box starts 5 above the repost header and ends 5 above the comments button: in a 184
        // high row with the header at 30, t is 25, the height 184 - 10 - 25 - 35 = 114, and the
        // bottom 139 against the button's 144.
        container->setFrame(QRectF(5, t, c, H - 10 - t - kCommentsButtonHeight));
    } else {
        container->setHidden(true);
        container->setFrame(QRectF());
    }
}
