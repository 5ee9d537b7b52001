/*
 * Stacks a post's parts from top to bottom: text, repost header, preview and comments button. The
 * subviews are made the first time their getter is called, and the setters write straight into
 * them, so the subviews hold the content and this view keeps little more than the visibility
 * flags. The height is worked out twice, by the static height methods without a view and by
 * layoutSubviews() with one; a change to gaps, fonts or order has to be made in both. Taps on the
 * preview and the button travel to the delegate.
 */
#include "modules/life/QXLifePostView.h"

#include "modules/life/QXLifeCommentsButton.h"
#include "modules/life/QXLifePostViewDelegate.h"
#include "modules/life/QXLifePreview.h"
#include "modules/life/QXLifeRepostHeaderView.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StringDrawing.h"

namespace {

// The name a repost's height is measured with: one line of the name font.
const QString kPlaceholderShowName = QStringLiteral("show name");

// The height limit of 1e6 is practically no limit, so only the width makes the text wrap.
qreal wrappedHeight(const QString& text, const ui::Font& font, qreal width)
{
    return ui::sizeWithFontConstrainedToSizeLineBreakMode(text, font, QSizeF(width, 1e6), ui::LineBreakMode::WordWrap).height();
}

} // namespace

QXLifePostView::QXLifePostView(const QRectF& frame) : ui::View(frame)
{
    setClipsToBounds(true);
}

ui::Font QXLifePostView::postDescriptionDefaultFont()
{
    return ui::Font::systemFontOfSize(12);
}

// Adds up the visible parts and the gaps between them. A repost counts one line for the name
// whatever its body, and brings no gap of its own, just as layoutSubviews() puts the preview
// directly under the header.
qreal QXLifePostView::viewHeightForWidthPostDescriptionIsRepostRepostBodyAttachmentVisibleCommentsButtonVisible(
    qreal width, const QString& postDescription, bool isRepost, const QString& repostBody, bool attachmentVisible,
    bool commentsButtonVisible)
{
    qreal height = 0;
    // Counts gaps, not parts, which is why it starts at -1: the first counted part brings it to 0.
    // Text, preview and button give 2, so the height is the text's plus 68 + 35 + 2 * 5 = 113.
    // Without text it ends at 1, giving 68 + 35 + 5 = 108.
    int count = -1;
    if (!postDescription.isEmpty()) {
        height = wrappedHeight(postDescription, postDescriptionDefaultFont(), width);
        count = 0;
    }
    if (isRepost)
        height += QXLifeRepostHeaderView::heightForWidthWithShowNameMessageBody(width, kPlaceholderShowName, repostBody);
    if (attachmentVisible) {
        height += QXLifePreview::kHeight;
        ++count;
    }
    if (commentsButtonVisible) {
        height += kCommentsButtonHeight;
        ++count;
    }
    // With no counted part count is still -1, and multiplying it would take 5 off the height.
    if (count >= 1)
        height += kGap * count;
    return height;
}

qreal QXLifePostView::viewHeightForWidthPostDescriptionAttachmentVisibleCommentsButtonVisible(qreal width,
                                                                                           const QString& postDescription,
                                                                                           bool attachmentVisible,
                                                                                           bool commentsButtonVisible)
{
    return viewHeightForWidthPostDescriptionIsRepostRepostBodyAttachmentVisibleCommentsButtonVisible(
        width, postDescription, false, QString(), attachmentVisible, commentsButtonVisible);
}

// Makes the label on first use, so even reading the text through postDescription() creates it. The
// screen-sized frame is a placeholder until layoutSubviews() sets the real one.
ui::Label* QXLifePostView::postDescriptionLabel()
{
    if (!postDescriptionLabel_) {
        postDescriptionLabel_ = new ui::Label(ui::Screen::mainScreen().bounds());
        postDescriptionLabel_->setFont(postDescriptionDefaultFont());
        postDescriptionLabel_->setBackgroundColor(ui::Color::clearColor());
        // Zero means no limit on the number of lines; the label then shows as many as the measured
        // height has room for.
        postDescriptionLabel_->setNumberOfLines(0);
        postDescriptionLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
        addSubview(postDescriptionLabel_);
    }
    return postDescriptionLabel_;
}

QXLifePreview* QXLifePostView::preview()
{
    if (!preview_) {
        preview_ = new QXLifePreview(ui::Screen::mainScreen().bounds());
        // The tap goes through previewPressed(), which finds the delegate at the time of the tap,
        // so the delegate may be set or changed after the preview is made.
        preview_->addTargetActionForControlEvents(ui::Target(this), [this](ui::Control* sender, ui::Event*) { previewPressed(sender); },
                                                  ui::ControlEvent::TouchUpInside);
        addSubview(preview_);
    }
    return preview_;
}

QXLifeCommentsButton* QXLifePostView::commentsButton()
{
    if (!commentsButton_) {
        commentsButton_ = new QXLifeCommentsButton(ui::Screen::mainScreen().bounds());
        commentsButton_->addTargetActionForControlEvents(
            ui::Target(this), [this](ui::Control* sender, ui::Event*) { commentsButtonPressed(sender); }, ui::ControlEvent::TouchUpInside);
        addSubview(commentsButton_);
    }
    return commentsButton_;
}

QXLifeRepostHeaderView* QXLifePostView::repostHeaderView()
{
    if (!repostHeaderView_) {
        repostHeaderView_ = new QXLifeRepostHeaderView(ui::Screen::mainScreen().bounds());
        repostHeaderView_->setBackgroundColor(ui::Color::greenColor());
        addSubview(repostHeaderView_);
    }
    return repostHeaderView_;
}

QString QXLifePostView::postDescription()
{
    return postDescriptionLabel()->text();
}

void QXLifePostView::setPostDescription(const QString& text)
{
    postDescriptionLabel()->setText(text);
    setNeedsLayout();
}

void QXLifePostView::setRepostedShowName(const QString& name)
{
    repostHeaderView()->setShowName(name);
}

void QXLifePostView::setRepostedMessage(const QString& message)
{
    repostHeaderView()->setMessage(message);
}

// Fills the preview but does not show it: previewVisible_ stays as it is, and
// setPreviewVisible(true) is needed for the preview to take up room.
void QXLifePostView::setPreviewThumbnailTitleDescriptionBadge(const ui::Image& thumbnail, const QString& title,
                                                              const QString& description, const ui::Image& badge)
{
    preview()->setThumbnail(thumbnail);
    preview()->setTitle(title);
    preview()->setDescription(description);
    preview()->setBadge(badge);
    setNeedsLayout();
}

void QXLifePostView::setPreviewThumbnail(const ui::Image& thumbnail)
{
    preview()->setThumbnail(thumbnail);
    setNeedsLayout();
}

bool QXLifePostView::shouldShowThumbnailPlaceholder()
{
    return preview()->shouldShowThumbnailPlaceholder();
}

void QXLifePostView::setShouldShowThumbnailPlaceholder(bool show)
{
    preview()->setShouldShowThumbnailPlaceholder(show);
}

void QXLifePostView::setLikesCountCommentsCount(qint32 likes, qint32 comments)
{
    commentsButton()->setLikesCountCommentsCount(likes, comments);
    setNeedsLayout();
}

void QXLifePostView::setPreviewVisible(bool visible)
{
    previewVisible_ = visible;
    setNeedsLayout();
}

void QXLifePostView::previewPressed(ui::Control*)
{
    // lock() keeps the delegate alive for the length of the call; with none set, or one already
    // gone, the tap does nothing.
    if (const auto delegate = delegate_.lock())
        delegate->previewPressedInPostView(this);
}

void QXLifePostView::commentsButtonPressed(ui::Control*)
{
    if (const auto delegate = delegate_.lock())
        delegate->commentsButtonPressedInPostView(this);
}

QSizeF QXLifePostView::sizeThatFits(const QSizeF& size) const
{
    // The getters make missing subviews and so are not const. Asking for the size can therefore
    // create the label and the header, though it moves nothing.
    auto* self = const_cast<QXLifePostView*>(this);
    QXLifeRepostHeaderView* header = self->repostHeaderView();
    const bool isRepost = !header->message().isEmpty() || !header->showName().isEmpty();
    return QSizeF(size.width(), viewHeightForWidthPostDescriptionIsRepostRepostBodyAttachmentVisibleCommentsButtonVisible(
                                    size.width(), self->postDescription(), isRepost, header->message(), previewVisible_, true));
}

// Moves y down past each visible part; hidden parts take no room. With text 30 high, no repost and
// a preview, the preview sits at 35, y becomes 35 + 68 + 5 = 108 and the button ends at 143, which
// is the 30 + 113 the static height method gives.
void QXLifePostView::layoutSubviews()
{
    const qreal w = bounds().width();
    qreal y = 0;
    ui::Label* label = postDescriptionLabel();
    if (!label->text().isEmpty()) {
        // Measured with the label's own font, while the static height uses
        // postDescriptionDefaultFont(). The two must stay the same font, or the view's height and
        // its contents drift apart.
        const QSizeF size = ui::sizeWithFontConstrainedToSizeLineBreakMode(label->text(), label->font(), QSizeF(w, 1e6),
                                                                           ui::LineBreakMode::WordWrap);
        label->setFrame(QRectF(QPointF(0, 0), size));
        label->setHidden(false);
        y = size.height() + kGap;
    } else {
        label->setHidden(true);
    }
    QXLifeRepostHeaderView* header = repostHeaderView();
    if (!header->showName().isEmpty() || !header->message().isEmpty()) {
        // The header uses only the width, so the height of 0 passed here is no limit.
        const QSizeF size = header->sizeThatFits(QSizeF(w, 0));
        header->setFrame(QRectF(QPointF(0, y), size));
        header->setHidden(false);
        // No gap is added, in step with the height method, where a repost does not raise the gap
        // count.
        y += size.height();
    } else {
        header->setHidden(true);
    }
    if (previewVisible_) {
        preview()->setFrame(QRectF(0, y, w, QXLifePreview::kHeight));
        preview()->setHidden(false);
        y += QXLifePreview::kHeight + kGap;
    } else {
        preview()->setHidden(true);
    }
    commentsButton()->setFrame(QRectF(0, y, w, kCommentsButtonHeight));
}
