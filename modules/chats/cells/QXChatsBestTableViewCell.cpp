/*
 * Shows one chat message as a table cell and works out the height of its row beforehand.
 * setMessage cuts the body into text and link parts, and layoutSubviews stacks a label or a link
 * view for each under the optional header. The static size methods cut the body with the same
 * splitBodyWithAttachments and add up the same fonts, widths and margins, so a change to the
 * layout needs the same change there. Labels and link views are cached by index and go back into
 * the content view when a later message needs them.
 */
#include "modules/chats/cells/QXChatsBestTableViewCell.h"

#include "modules/chats/QXChatsLinkView.h"
#include "modules/chats/QXChatsMessage.h"
#include "modules/chats/cells/QXChatsCellTheme.h"
#include "modules/chats/cells/QXSeparatorView.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"
#include "modules/emoticons/QXNewEmoticonLabel.h"

#include "Framework/QXFramework/QXCategories/QXDateFormatter.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Screen.h"

#include <QtMath>

namespace {

const QString kContent = QStringLiteral("content");
const QString kAcked = QStringLiteral("acked");
const QString kWaiting = QStringLiteral("waiting");

// The label's gesture delegate is held weakly; this small object stands for the cell.
class GestureForwarder : public QXNewEmoticonLabelGestureDelegate {
public:
    explicit GestureForwarder(QXChatsBestTableViewCell* cell) : cell_(cell) {}
    void longPressRecognizedInEmoticonLabel(ui::GestureRecognizer* recognizer, QXNewEmoticonLabel* label) override
    {
        cell_->longPressRecognizedInEmoticonLabel(recognizer, label);
    }
    void linkTappedInEmoticonLabel(const QUrl& url, QXNewEmoticonLabel* label) override
    {
        cell_->linkTappedInEmoticonLabel(url, label);
    }

private:
    // A plain pointer is enough: the cell holds the forwarder and the labels refer to it weakly,
    // so it goes when the cell does.
    QXChatsBestTableViewCell* cell_;
};


qreal sum(const QList<qreal>& values)
{
    qreal total = 0;
    for (const qreal value : values)
        total += value;
    return total;
}

// Both spans are half open, so touching is not overlapping: a range at 3 of length 2 covers 3 and
// 4 and misses a part that begins at 5.
bool overlaps(const QList<ui::Range>& ranges, qsizetype location, qsizetype length)
{
    for (const ui::Range& range : ranges)
        if (range.location < location + length && location < range.location + range.length)
            return true;
    return false;
}

} // namespace

const ui::Font& QXChatsBestTableViewCell::interlocutorFont()
{
    static const ui::Font font = ui::Font::boldSystemFontOfSize(12);
    return font;
}

const ui::Font& QXChatsBestTableViewCell::timestampFont()
{
    static const ui::Font font = ui::Font::italicSystemFontOfSize(12);
    return font;
}

// The font of the text parts in measuring. Like the two fonts above it is built at the first call
// and kept, and its size decides the row heights.
const ui::Font& QXChatsBestTableViewCell::messageFont()
{
    static const ui::Font font = ui::Font::systemFontOfSize(12);
    return font;
}

QXChatsBestTableViewCell::QXChatsBestTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier)
    , gestureForwarder_(std::make_shared<GestureForwarder>(this))
{
    nameLabel_ = new ui::Label();
    nameLabel_->setFont(interlocutorFont());
    timeLabel_ = new ui::Label();
    timeLabel_->setFont(timestampFont());
    timeLabel_->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(nameLabel_);
    contentView()->addSubview(timeLabel_);
    contentView()->setMultipleTouchEnabled(false);
    setExclusiveTouch(true);
    // Each cell hears of the shared menu hiding, whichever cell opened it; hideHighlight does
    // nothing in those without a visible highlight.
    auto& center = fnd::NotificationCenter::defaultCenter();
    menuWillHide_ = fnd::ObserverRegistration(
        center, center.addObserver(ui::MenuControllerWillHideMenuNotification, nullptr,
                                   [this](const fnd::Notification&) { hideHighlight(); }));
}

QXChatsBestTableViewCell::~QXChatsBestTableViewCell()
{
    // The observers' callbacks capture the cell, so they end before any of its views go.
    menuWillHide_.reset();
    ackedObservation_.reset();
    waitingObservation_.reset();
    // Cached views out of the tree belong to the cell; those in it go with the content view.
    for (QXNewEmoticonLabel* label : cachedLabels_)
        if (!label->superview())
            delete label;
    for (QXChatsLinkView* view : cachedLinkViews_)
        if (!view->superview())
            delete view;
}

// ---- The split and the height ----

QStringList QXChatsBestTableViewCell::refactorMessage(const QXArchiveMessageReading& message)
{
    return refactorBodyWithAttachments(message.body(), message.attachments());
}

bool QXChatsBestTableViewCell::isLinkPart(const QXArchiveMessageReading& message, const QString& part)
{
    return isLinkPartOfAttachments(message.attachments(), part);
}

QSizeF QXChatsBestTableViewCell::chatViewSizeForWidthAndMessageWithInterlocutor(qreal width,
                                                                                const QXArchiveMessageReading& message,
                                                                                bool withInterlocutor)
{
    const QSizeF size = chatViewSizeForWidthBodyAttachmentsWithInterlocutor(textWidthForMessage(width, message), message.body(),
                                                                            message.attachments(), withInterlocutor);
    // The narrowed width serves only to wrap the text; the row itself keeps the full width it was
    // asked for.
    return {width, size.height()};
}

qreal QXChatsBestTableViewCell::textWidthForMessage(qreal width, const QXArchiveMessageReading& message)
{
    // The clock or the not-delivered mark stands at the right of the first line: the text
    // keeps clear of it.
    const auto* stored = dynamic_cast<const QXChatsMessage*>(&message);
    // The reserve is taken from every text part, not from the first line alone. It goes once the
    // message is acked, so the same message can then wrap into fewer lines. A reading that is not
    // a QXChatsMessage has no mark and gets the full width.
    return stored && !stored->acked() ? width - kMarkReserve : width;
}

std::vector<QXChatsBestTableViewCell::Part> QXChatsBestTableViewCell::splitBodyWithAttachments(const QString& body,
                                                                                              const QVariantList& attachments)
{
    QString text = body;
    // Done before the attachments are looked for, and the parts are cut from this text: positions
    // counted over the parts are positions in the text with single line breaks, not in the raw
    // body.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList contents;
    for (const QVariant& attachment : attachments) {
        const QString content = attachment.toMap().value(kContent).toString();
        if (!content.isEmpty() && text.contains(content))
            contents << content;
    }
    // Only blanks at the end are cut; those at the start stay. A body of nothing but blanks gives
    // no parts, so the row is measured by its header and margins alone.
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char(' ') || text.at(end - 1) == QLatin1Char('\n')
                       || text.at(end - 1) == QLatin1Char('\r')))
        --end;
    text.truncate(end);
    if (text.isEmpty())
        return {};
    std::vector<Part> parts;
    qsizetype from = 0;
    for (const QString& content : std::as_const(contents)) {
        // The search goes forward only, in the attachments' order. With "see A then B" and the
        // attachments A, B the parts are "see ", A, " then ", B. With the attachments B, A they
        // are "see A then " and B, since A is then sought after B. A content listed twice takes
        // its next occurrence.
        const qsizetype at = text.indexOf(content, from);
        if (at < 0)
            continue; // found only in the cut blanks, or already passed: it stays text
        if (at > from)
            parts.push_back({text.mid(from, at - from), false});
        // A content that is no known kind of link is still a part of its own, shown by a label on
        // lines of its own.
        parts.push_back({content, QXChatsLinkView::kindForLink(content).has_value()});
        from = at + content.size();
    }
    if (from < text.size())
        parts.push_back({text.mid(from), false});
    return parts;
}

QStringList QXChatsBestTableViewCell::refactorBodyWithAttachments(const QString& body, const QVariantList& attachments)
{
    QStringList texts;
    for (const Part& part : splitBodyWithAttachments(body, attachments))
        texts << part.text;
    return texts;
}

bool QXChatsBestTableViewCell::isLinkPartOfAttachments(const QVariantList& attachments, const QString& part)
{
    // Both conditions count: an address typed in the text is no link part unless an attachment has
    // exactly that content, and an attachment's content is none unless its kind is known.
    if (!QXChatsLinkView::kindForLink(part))
        return false;
    for (const QVariant& attachment : attachments)
        if (attachment.toMap().value(kContent).toString() == part)
            return true;
    return false;
}

QSizeF QXChatsBestTableViewCell::chatViewSizeForWidthBodyAttachmentsWithInterlocutor(qreal width, const QString& body,
                                                                                     const QVariantList& attachments,
                                                                                     bool withInterlocutor)
{
    // The margins of layoutSubviews in one sum: 5 above the header, 3 below it and 2 under the
    // last part make 10; without a header, 3 above and 2 below make 5.
    qreal height = withInterlocutor ? interlocutorFont().lineHeight() + 10 : 5;
    const auto source = QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource();
    for (const Part& part : splitBodyWithAttachments(body, attachments)) {
        if (part.link) {
            height += kLinkHeight;
            continue;
        }
        // Text the source gives no result for adds nothing here, and its label gets the height 0
        // in the layout.
        const auto refactored = source->refactoredTextForWidth(part.text, width);
        if (refactored)
            height += sum(source->lineHeightsForRefactoredTextFontWidth(*refactored, messageFont(), width));
    }
    return {width, height};
}

// ---- State ----

void QXChatsBestTableViewCell::setMessage(const std::shared_ptr<QXArchiveMessageReading>& message)
{
    // A reused cell may still observe its former message, whose changes must no longer reach it
    // once another is set.
    ackedObservation_.reset();
    waitingObservation_.reset();
    message_ = message;
    refactoredMessage_.clear();
    refactoredParts_.clear();
    if (!message_)
        return;
    // Archived messages never change; only a stored one is acknowledged later, or refused.
    if (const auto stored = std::dynamic_pointer_cast<QXChatsMessage>(message_)) {
        // A change of either key only asks for a new layout, which reads the message's state
        // afresh and picks the icon, the width and the alpha from it. The height of the row is not
        // measured again here.
        ackedObservation_ = stored->observe(kAcked, {}, [this](const fnd::KeyValueChange&) { setNeedsLayout(); });
        waitingObservation_ = stored->observe(kWaiting, {}, [this](const fnd::KeyValueChange&) { setNeedsLayout(); });
    }
    // Split once and kept for the layouts that follow; a body that changes later shows only after
    // another setMessage.
    refactoredParts_ = splitBodyWithAttachments(message_->body(), message_->attachments());
    for (const Part& part : refactoredParts_)
        refactoredMessage_ << part.text;
    setNeedsLayout();
}

// The background changes at once, while the text colours follow from me_ at the next layout, which
// also copies this background to the labels.
void QXChatsBestTableViewCell::setMe(bool me)
{
    me_ = me;
    contentView()->setBackgroundColor(
        qxchatscells::themeColor(me ? kQXThemeChatMineBackgroundColor : kQXThemeChatTheirBackgroundColor));
}

// The ranges count over the whole split text, not within one part. The layout gives every label
// the full list along with the offset at which its part begins.
void QXChatsBestTableViewCell::setHighlightedTextRanges(const QList<ui::Range>& ranges)
{
    highlightedTextRanges_ = ranges;
    setNeedsLayout();
}

void QXChatsBestTableViewCell::setDelegate(std::weak_ptr<QXChatsLinkViewDelegate> delegate)
{
    delegate_ = std::move(delegate);
    // Views made already are told here; those made later take delegate_ in linkViewAtIndex.
    for (QXChatsLinkView* view : cachedLinkViews_)
        view->setDelegate(delegate_);
}

void QXChatsBestTableViewCell::stopAnimatingEmoticons()
{
    for (QXNewEmoticonLabel* label : cachedLabels_)
        label->stopAnimatingEmoticons();
}

// The link view is passed as null because the address comes from a label, so a delegate cannot
// rely on having a view.
void QXChatsBestTableViewCell::linkTappedInEmoticonLabel(const QUrl& url, QXNewEmoticonLabel*)
{
    // A web address written in the text opens as the same address given as a link would.
    if (const auto delegate = delegate_.lock())
        delegate->linkViewClickedURL(nullptr, url);
}

// The index may be at most the number of cached labels, as a new one goes to the end;
// layoutSubviews keeps to this by counting up from 0. A new label has no superview until the
// layout adds it.
QXNewEmoticonLabel* QXChatsBestTableViewCell::labelAtIndex(qsizetype index)
{
    if (index < qsizetype(cachedLabels_.size()))
        return cachedLabels_[size_t(index)];
    auto* label = new QXNewEmoticonLabel();
    label->setGestureDelegate(gestureForwarder_);
    cachedLabels_.push_back(label);
    return label;
}

QXChatsLinkView* QXChatsBestTableViewCell::linkViewAtIndex(qsizetype index)
{
    if (index < qsizetype(cachedLinkViews_.size()))
        return cachedLinkViews_[size_t(index)];
    // The frame given here is only a start: the layout sets the real one before the view is added.
    auto* view = new QXChatsLinkView(ui::Screen::mainScreen().bounds());
    view->setDelegate(delegate_);
    cachedLinkViews_.push_back(view);
    return view;
}

// A new lasting subview of the content view has to be listed here, or prepareForReuse takes it
// out. Those not made yet are null and match no view.
bool QXChatsBestTableViewCell::isFixedSubview(const ui::View* view) const
{
    return view == nameLabel_ || view == timeLabel_ || view == sourceLabel_ || view == sendingIcon_
           || view == separatorView_ || view == highlightView_;
}

// The parts' views leave the content view but stay in the caches. layoutSubviews adds views and
// takes none out, so a cell that gets a message with fewer parts needs this first, or the surplus
// ones stay on show.
void QXChatsBestTableViewCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    const std::vector<ui::View*> subviews = contentView()->subviews();
    for (ui::View* view : subviews)
        if (!isFixedSubview(view))
            view->removeFromSuperview();
}

// ---- Layout ----

void QXChatsBestTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    ui::View* content = contentView();
    const qreal width = content->bounds().width();
    const ui::Color background = content->backgroundColor();
    // The test is for a null name, not an empty one: an empty name still gives the header with its
    // time. The height must have been asked with withInterlocutor set to match.
    const bool header = !interlocutorShowName_.isNull();

    nameLabel_->setFont(interlocutorFont());
    nameLabel_->setTextColor(qxchatscells::themeColor(me_ ? kQXThemeChatMineShowNameColor : kQXThemeChatTheirShowNameColor));
    nameLabel_->setText(interlocutorShowName_);
    nameLabel_->setBackgroundColor(background);

    const QString time = header && message_ ? QXDateFormatter::formattedDateFromDate(message_->timestamp()) : QString();
    timeLabel_->setText(time);
    timeLabel_->setTextColor(qxchatscells::themeColor(me_ ? kQXThemeChatMineTimestampColor : kQXThemeChatTheirTimestampColor));
    timeLabel_->setBackgroundColor(background);
    const qreal timeWidth = timeLabel_->sizeThatFits(QSizeF(width, timestampFont().lineHeight())).width();
    // The time ends 5 short of the right edge: in a width of 320, a time 60 wide stands from 255
    // to 315.
    timeLabel_->setFrame(QRectF(width - (timeWidth + 5), 5, timeWidth, timestampFont().lineHeight()));

    if (header) {
        nameLabel_->setFrame(QRectF(5, 5, width - (timeWidth + 10), interlocutorFont().lineHeight()));
        nameLabel_->sizeToFit();
        // sizeToFit follows the name's own length and can run under the time. With the time at
        // 255, a name from 5 to 275 overlaps by 20 and is cut to end at 255.
        const qreal overlap = nameLabel_->frame().right() - timeLabel_->frame().left();
        if (overlap > 0)
            nameLabel_->setFrame(nameLabel_->frame().adjusted(0, 0, -overlap, 0));
        if (!separatorView_) {
            separatorView_ = new QXSeparatorView();
            content->addSubview(separatorView_);
        }
        separatorView_->setFrame(QRectF(0, 0, width, 2));
        separatorView_->setHidden(false);
        separatorView_->setNeedsDisplay();
    } else {
        nameLabel_->setFrame(QRectF());
        if (separatorView_)
            separatorView_->setHidden(true);
    }

    if (viaSMS_) {
        if (!sourceLabel_) {
            sourceLabel_ = new ui::Label();
            content->addSubview(sourceLabel_);
        }
        sourceLabel_->setHidden(false);
        sourceLabel_->setText(QStringLiteral("przez SMS"));
        sourceLabel_->setTextColor(ui::Color::grayColor());
        sourceLabel_->setFont(ui::Font::systemFontOfSize(interlocutorFont().pointSize()));
        sourceLabel_->setBackgroundColor(background);
        sourceLabel_->sizeToFit();
        const QRectF name = nameLabel_->frame();
        QRectF mark(name.right() + 3, name.top(), sourceLabel_->frame().width() + 3, sourceLabel_->frame().height());
        // The name gives up what the mark lacks, and the mark moves left by as much, so the gap of
        // 3 between them stays. With the time at 255, a name ending at 240 and a mark from 243 to
        // 283 overlap by 28: the name then ends at 212 and the mark stands from 215 to 255.
        const qreal overlap = mark.right() - timeLabel_->frame().left();
        if (overlap > 0) {
            nameLabel_->setFrame(name.adjusted(0, 0, -overlap, 0));
            mark.translate(-overlap, 0);
        }
        sourceLabel_->setFrame(mark);
    } else if (sourceLabel_) {
        sourceLabel_->setHidden(true);
    }

    qreal y = header ? timeLabel_->frame().bottom() + 3 : 3;

    // The clock while the server's acknowledgement is awaited; the red mark once the text is
    // known not to be delivered (refused, or its wait ended without an acknowledgement).
    const auto stored = std::dynamic_pointer_cast<QXChatsMessage>(message_);
    // A message that is not a stored one counts as acked, so its icon stays hidden and its text
    // keeps the full width.
    const bool acked = !stored || stored->acked();
    const bool undelivered = stored && stored->isUndelivered();
    if (!sendingIcon_) {
        sendingIcon_ = new ui::ImageView(ui::Image());
        content->addSubview(sendingIcon_);
    }
    sendingIcon_->setImage(ui::Image::imageNamed(undelivered ? QStringLiteral("ic_message_not_delivered")
                                                             : QStringLiteral("ic_sending_message")));
    const QSizeF icon = sendingIcon_->image().size();
    sendingIcon_->setFrame(QRectF(qRound(width - icon.width() - 10), y, icon.width(), icon.height()));
    sendingIcon_->setHidden(acked);
    // Only a text still awaited is dimmed; an undelivered one is drawn in full beside its mark.
    const bool awaited = !acked && !undelivered;
    const qreal textWidth = message_ ? textWidthForMessage(width, *message_) : width;

    const auto source = QXEmoticonsLabelDataSource::sharedEmoticonsLabelDataSource();
    const qreal cellWidth = bounds().width();
    // The offset runs over both kinds of part, but each cache has its own count: text, link, text
    // takes label 0, link view 0 and label 1.
    qsizetype offset = 0;
    qsizetype links = 0;
    qsizetype texts = 0;
    for (const Part& split : refactoredParts_) {
        const QString& part = split.text;
        if (split.link) {
            QXChatsLinkView* view = linkViewAtIndex(links++);
            view->setLink(part);
            view->setFrame(QRectF(0, y, cellWidth, kLinkHeight));
            view->setUserInteractionEnabled(true);
            view->setBackgroundColor(background);
            // A link lights up as a whole when a range touches any of it, while a label is given
            // the ranges themselves.
            view->setHighlightedForSearch(overlaps(highlightedTextRanges_, offset, part.size()));
            if (view->superview() != content)
                content->addSubview(view);
            y += kLinkHeight;
        } else {
            QXNewEmoticonLabel* label = labelAtIndex(texts++);
            label->setTextColor(qxchatscells::themeColor(me_ ? kQXThemeChatMineTextColor : kQXThemeChatTheirTextColor));
            label->setHighlightedBackgroundColor(qxchatscells::themeColor(kQXThemeNewEmoticonLabelHighlightedBackgroundColor));
            label->setDataSource(source);
            // Wrapped at the width textWidthForMessage gave to the measuring too; with another
            // width the lines could outgrow the row.
            const auto refactored = source->refactoredTextForWidth(part, textWidth);
            const qreal height = refactored ? sum(QXEmoticonsLabelDataSource::calculateLineHeightsForRefactoredTextFontWidth(
                                                      *refactored, messageFont(), textWidth))
                                            : 0;
            // Inset by 5 on each side, and on the right also by the mark's reserve while there is
            // one.
            label->setFrame(QRectF(5, y, cellWidth - 10 - (width - textWidth), height));
            label->setPlainTextAndRefactoredText(part, refactored);
            label->setTextOffsetFromBody(offset);
            label->setHighlightedTextRanges(highlightedTextRanges_);
            label->setAlpha(awaited ? 0.3 : 1.0);
            label->setBackgroundColor(background);
            if (label->superview() != content)
                content->addSubview(label);
            y += height;
        }
        offset += part.size();
    }

    // Parts added above would cover these. The order matters: the highlight is raised last and
    // lies over the text, the separator and the icon.
    for (ui::View* front : std::initializer_list<ui::View*>{separatorView_, sendingIcon_, highlightView_})
        if (front)
            content->bringSubviewToFront(front);
}

// ---- Copy menu ----

bool QXChatsBestTableViewCell::canPerformActionWithSender(const QString& action, const void*) const
{
    return action == QStringLiteral("copy:");
}

void QXChatsBestTableViewCell::copy(const void*)
{
    // The body as it was received, with its own line breaks and end blanks, not the parts shown.
    if (message_)
        ui::Pasteboard::generalPasteboard().setString(message_->body());
}

void QXChatsBestTableViewCell::longPressRecognizedInEmoticonLabel(ui::GestureRecognizer* recognizer, QXNewEmoticonLabel*)
{
    auto& menu = ui::MenuController::sharedMenuController();
    // While a menu is up, further calls for the same press change nothing.
    if (menu.isMenuVisible())
        return;
    showHighlight();
    // The cell has to be first responder before the menu shows, so that the menu asks its
    // canPerformActionWithSender and sends copy here.
    becomeFirstResponder();
    menu.setMenuItems({});
    const QPointF at = recognizer ? recognizer->locationInView(contentView()) : QPointF();
    // An empty rectangle makes the menu point at the touch itself, or at the content view's origin
    // when there is no recognizer.
    menu.setTargetRectInView(QRectF(at, QSizeF(0, 0)), contentView());
    menu.setMenuVisibleAnimated(true, true);
}

void QXChatsBestTableViewCell::showHighlight()
{
    ui::View* content = contentView();
    if (!highlightView_) {
        highlightView_ = new ui::View();
        highlightView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.15));
        highlightView_->layer()->setCornerRadius(5);
        highlightView_->setClipsToBounds(true);
        content->addSubview(highlightView_);
    }
    const qreal top = nameLabel_->frame().bottom();
    // Leaves 3 at the sides, 3 under the name and 2 at the bottom: with the name ending at 20 in a
    // height of 60, it stands from 23 to 58. Without a header the name's frame is empty and it
    // starts at 3.
    highlightView_->setFrame(QRectF(3, top + 3, content->bounds().width() - 6, content->bounds().height() - top - 5));
    highlightView_->setHidden(false);
    highlightView_->setAlpha(0);
    content->bringSubviewToFront(highlightView_);
    ui::View* view = highlightView_;
    ui::View::animateWithDurationAnimations(0.2, [view] { view->setAlpha(1); });
}

void QXChatsBestTableViewCell::hideHighlight()
{
    if (!highlightView_ || highlightView_->isHidden())
        return;
    ui::View* view = highlightView_;
    // Hidden only when the fade has ended, or it would vanish at once; the view is kept for the
    // next press.
    ui::View::animateWithDurationDelayOptionsAnimationsCompletion(
        0.2, 0, ui::AnimationOption::AllowUserInteraction, [view] { view->setAlpha(0); },
        [view](bool) { view->setHidden(true); });
}
