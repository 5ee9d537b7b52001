/*
 * Draws a refactored text into a view: pieces of text with the painter, emoticons as image
 * subviews. The setters store their values and ask for a drawing; drawRect does the whole layout,
 * walking the elements with a pen position and with carretLocation_, the matching position in the
 * plain text, by which highlighted ranges are found. It also records boxes for the web addresses,
 * which the tap filter and tap handler look up later. Image views are pooled by code: the counts
 * are reset before the elements are walked, and views left over are hidden afterwards.
 */
#include "modules/emoticons/QXNewEmoticonLabel.h"

#include "accounts/QXPreferences.h"
#include "modules/emoticons/QXEmoticonsLabelDataSource.h"
#include "modules/emoticons/QXTextMeasure.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LinkLabel.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kAnimatedEmoticons = 2;

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

// The label's font with its metrics, made once: every row of a message list draws with it.
struct LabelFont {
    ui::Font font = ui::Font::systemFontOfSize(12);
    QFont qFont = font.qFont();
    QXTextMeasure measure{font};
    QFontMetricsF metrics{qFont};
    qreal blank = measure.widthOf(QStringLiteral(" "));
};

const LabelFont& labelFont()
{
    // Made on first use rather than at program start, because QFont and its metrics need a running
    // QGuiApplication.
    static const LabelFont font;
    return font;
}

// A tap is the label's only where it falls on a web address: elsewhere it stays the row's.
class LinkTapFilter : public ui::GestureRecognizerDelegate {
public:
    bool gestureRecognizerShouldBegin(ui::GestureRecognizer* recognizer) override
    {
        const auto* label = dynamic_cast<const QXNewEmoticonLabel*>(recognizer->view());
        return label && !label->linkAtPoint(recognizer->locationInView(label)).isEmpty();
    }
};

} // namespace

QXNewEmoticonLabel::QXNewEmoticonLabel(const QRectF& frame)
    : View(frame), textColor_(ui::Color::blackColor())
{
    setContentMode(ui::ContentMode::Redraw);
    setOpaque(false);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(
        ui::Target(this), [this](ui::GestureRecognizer* recognizer) { handleLongPress(recognizer); });
    press->setMinimumPressDuration(0.3);
    press->setAllowableMovement(20);
    addGestureRecognizer(press);
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        ui::Target(this), [this](ui::GestureRecognizer* recognizer) { handleTap(recognizer); });
    static const auto linkTapFilter = std::make_shared<LinkTapFilter>();
    tap->setDelegate(linkTapFilter);
    addGestureRecognizer(tap);
}

QXNewEmoticonLabel::~QXNewEmoticonLabel()
{
    stopAnimatingEmoticons();
    // Pooled views out of the tree are the label's own; those in it go with the subviews.
    for (auto& views : imageViewsCache_) {
        for (ui::ImageView* view : views) {
            if (!view->superview()) {
                view->stopAnimating();
                delete view;
            }
        }
    }
}

void QXNewEmoticonLabel::setPlainTextAndRefactoredText(const QString& text,
                                                      std::shared_ptr<const QXRefactoredText> refactored)
{
    plainText_ = text;
    // A list passed in must have been made from the same text, since drawRect counts positions in
    // plainText_ by the lengths of its elements. Without one, the data source cuts the text to the
    // width the label has at this moment.
    if (refactored) {
        refactoredText_ = std::move(refactored);
    } else if (auto source = dataSource_.lock()) {
        refactoredText_ = source->refactoredTextForWidth(text, bounds().width());
    } else {
        // With no data source the text is only split at spaces: it gets no emoticons, line breaks
        // or web addresses, and a newline stays inside its piece.
        auto pieces = std::make_shared<QXRefactoredText>();
        for (const QString& piece : text.split(QLatin1Char(' ')))
            pieces->push_back(QXRefactoredTextElement::piece(piece));
        refactoredText_ = std::move(pieces);
    }
    setNeedsDisplay();
}

void QXNewEmoticonLabel::setTextColor(const ui::Color& color)
{
    textColor_ = color;
    setNeedsDisplay();
}

void QXNewEmoticonLabel::setHighlightedBackgroundColor(const ui::Color& color)
{
    highlightedBackgroundColor_ = color;
    setNeedsDisplay();
}

void QXNewEmoticonLabel::setHighlightedTextRanges(const QList<ui::Range>& ranges)
{
    // Sorted by start, because highlightedTextRange returns the first range that the caret has not
    // passed.
    highlightedTextRanges_ = ranges;
    std::stable_sort(highlightedTextRanges_.begin(), highlightedTextRanges_.end(),
                     [](const ui::Range& a, const ui::Range& b) { return a.location < b.location; });
    setNeedsDisplay();
}

void QXNewEmoticonLabel::setTextOffsetFromBody(qsizetype offset)
{
    textOffsetFromBody_ = offset;
    setNeedsDisplay();
}

QList<qreal> QXNewEmoticonLabel::calculateLineHeightsForRefactoredTextFontAndWidth(const QXRefactoredText& text,
                                                                                   const ui::Font& font,
                                                                                   qreal width) const
{
    if (auto source = dataSource_.lock())
        return source->lineHeightsForRefactoredTextFontWidth(text, font, width);
    return {100.0};
}

// Depends on how far the drawing has come, so it has a meaning only inside drawRect. The result is
// still in body positions. With offset 10, a range at 12 of length 3 is returned while the caret
// is below 5. Once all are passed the last one comes back, and the tests in drawRect find that it
// lies behind the caret.
ui::Range QXNewEmoticonLabel::highlightedTextRange() const
{
    if (highlightedTextRanges_.isEmpty())
        return ui::Range{kQXNotFound, 0};
    for (const ui::Range& range : highlightedTextRanges_) {
        if (range.location - textOffsetFromBody_ + range.length > carretLocation_)
            return range;
    }
    return highlightedTextRanges_.last();
}

// Turns body positions into label positions and cuts off what lies before the label's text. With
// offset 10, a range at 8 of length 5 becomes 0 with length 3; one at 5 of length 5 has nothing
// left and becomes kQXNotFound with length 0.
ui::Range QXNewEmoticonLabel::normalizedHighlightedTextRange(const ui::Range& range) const
{
    ui::Range normalized{range.location - textOffsetFromBody_, range.length};
    if (normalized.location < 0) {
        normalized.length += normalized.location;
        normalized.location = 0;
        if (normalized.length <= 0) {
            normalized.location = kQXNotFound;
            normalized.length = 0;
        }
    }
    return normalized;
}

bool QXNewEmoticonLabel::shouldHighlightRange(const ui::Range& range) const
{
    for (const ui::Range& highlighted : highlightedTextRanges_) {
        const ui::Range normalized = normalizedHighlightedTextRange(highlighted);
        if (normalized.location == kQXNotFound)
            continue;
        const qsizetype start = std::max(range.location, normalized.location);
        const qsizetype end = std::min(range.end(), normalized.end());
        if (end > start)
            return true;
    }
    return false;
}

// Hands out the pooled views of a code in order: the third use of a code in one drawing gets the
// third view, which is created if the pool holds only two. The counter must have been reset at the
// start of the drawing, otherwise views already in place would be passed over and the pool would
// grow.
ui::ImageView* QXNewEmoticonLabel::imageViewWithEmoticon(const QXEmoticon& emoticon)
{
    const QString key = emoticon.stringRepresentation();
    const qsizetype used = imageViewsCounter_.value(key, 0);
    std::vector<ui::ImageView*>& views = imageViewsCache_[key];
    ui::ImageView* view = nullptr;
    if (qsizetype(views.size()) > used) {
        view = views[size_t(used)];
    } else {
        view = new ui::ImageView();
        view->setAnimationImages(emoticon.framesImages());
        view->setAnimationDuration(emoticon.animationDuration());
        view->setImage(emoticon.previewImage());
        addSubview(view);
        views.push_back(view);
    }
    imageViewsCounter_[key] = used + 1;
    return view;
}

void QXNewEmoticonLabel::resetCacheCounter()
{
    // Only the counts start again: the pictures keep their places until the drawing has placed
    // them anew. Taking them out and putting them back on every drawing changed the view tree
    // while it was being drawn, which asked for the next drawing at once: a label with an
    // emoticon redrew the whole screen without end.
    imageViewsCounter_.clear();
}

void QXNewEmoticonLabel::hideUnusedEmoticonViews()
{
    for (auto it = imageViewsCache_.begin(); it != imageViewsCache_.end(); ++it) {
        const qsizetype used = imageViewsCounter_.value(it.key(), 0);
        // Views are handed out from the front, so with three in the pool and one used, those at 1
        // and 2 are hidden. They stay in the pool for a later drawing.
        for (qsizetype i = used; i < qsizetype(it.value().size()); ++i) {
            ui::ImageView* view = it.value()[size_t(i)];
            view->stopAnimating();
            view->setHidden(true);
        }
    }
}

void QXNewEmoticonLabel::placeEmoticonView(ui::ImageView* view, const QRectF& frame, bool animate)
{
    if (view->superview() != this)
        addSubview(view);
    if (view->frame() != frame)
        view->setFrame(frame);
    view->setHidden(false);
    if (animate)
        view->startAnimating(); // a running animation goes on
    else
        view->stopAnimating();
}

void QXNewEmoticonLabel::stopAnimatingEmoticons()
{
    for (View* subview : subviews()) {
        if (auto* imageView = dynamic_cast<ui::ImageView*>(subview))
            imageView->stopAnimating();
    }
}

void QXNewEmoticonLabel::handleLongPress(ui::GestureRecognizer* recognizer)
{
    const auto delegate = gestureDelegate_.lock();
    if (delegate && recognizer->state() == ui::GestureRecognizer::State::Began)
        delegate->longPressRecognizedInEmoticonLabel(recognizer, this);
}

void QXNewEmoticonLabel::handleTap(ui::GestureRecognizer* recognizer)
{
    const QString link = linkAtPoint(recognizer->locationInView(this));
    if (const auto delegate = gestureDelegate_.lock(); delegate && !link.isEmpty())
        delegate->linkTappedInEmoticonLabel(ui::LinkLabel::urlForAddress(link), this);
}

// Uses the boxes of the last drawing, so before the first one no point has a link. Where boxes
// overlap, the one recorded first wins.
QString QXNewEmoticonLabel::linkAtPoint(const QPointF& point) const
{
    for (const LinkBox& box : linkBoxes_)
        if (box.frame.contains(point))
            return box.link;
    return {};
}

void QXNewEmoticonLabel::drawRect(const QRectF& rect)
{
    linkBoxes_.clear();
    QString plain = plainText_;
    // Must match what refactoredTextForWidth does with line ends, so that a line break counts as
    // one position here too.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    resetCacheCounter();
    // A blank at the very start was dropped when the text was cut, so the caret begins behind it.
    carretLocation_ = !plain.isEmpty() && isBlank(plain[0]) ? 1 : 0;
    if (!refactoredText_) {
        hideUnusedEmoticonViews();
        return;
    }
    QPainter* painter = ui::graphicsGetCurrentContext();
    const qreal W = rect.width();
    const LabelFont& labelFont = ::labelFont();
    const ui::Font& font = labelFont.font;
    const QXTextMeasure& measure = labelFont.measure;
    const QList<qreal> heights = calculateLineHeightsForRefactoredTextFontAndWidth(*refactoredText_, font, W);
    const qreal L = measure.lineHeight();
    const qreal blank = labelFont.blank;
    const bool animated = QXPreferences::sharedPreferences()->emoticonsType() == kAnimatedEmoticons;
    // A line past the end of the heights (the data source measured at another width) takes
    // the font's line height.
    const auto heightOfLine = [&](qsizetype line) { return line < heights.size() ? heights[line] : L; };
    const QFontMetricsF& metrics = labelFont.metrics;
    const qreal ascent = metrics.ascent();
    // Without a painter the walk still runs, because it also places the emoticon views and records
    // the link boxes.
    if (painter) {
        painter->save();
        painter->setFont(labelFont.qFont);
        painter->setPen(textColor_.qColor());
    }
    const auto drawText = [&](const QString& text, qreal x, qreal y) {
        if (painter)
            painter->drawText(QPointF(x, y + ascent), text);
    };
    const auto fillBox = [&](const QRectF& box) {
        if (painter && highlightedBackgroundColor_.isValid())
            painter->fillRect(box, highlightedBackgroundColor_.brush());
    };

    qreal x = 0;
    qsizetype line = 0;
    qreal y = std::ceil(heightOfLine(0) - L);
    for (const QXRefactoredTextElement& element : *refactoredText_) {
        if (element.isLineBreak()) {
            x = 0;
            ++line;
            y += std::ceil(heightOfLine(line));
            ++carretLocation_;
            continue;
        }
        const qreal w = element.isEmoticon() ? element.emoticon->frameSize().width()
                                             : measure.widthOfPiece(element.text, element.width,
                                                                    QXEmoticonsLabelDataSource::refactoringFont());
        // Breaks as calculateLineHeights does, so that the line number picks the right height: an
        // element that does not fit moves down whole, even from x 0.
        if (W - x < w) {
            ++line;
            y += std::ceil(heightOfLine(line));
            x = 0;
        }
        qreal advance = 0;
        // Only the characters of an address open it (and are underlined), not marks around it.
        const size_t firstBox = linkBoxes_.size();
        for (const QXRefactoredLink& link : element.links) {
            const bool whole = link.from == 0 && link.length == element.text.size();
            const qreal left = link.from == 0 ? 0 : metrics.horizontalAdvance(element.text.left(link.from));
            const qreal width = whole ? w : metrics.horizontalAdvance(element.text.mid(link.from, link.length));
            // A box is cut at the right edge, and one that would begin beyond it is left out, so
            // taps outside the row find nothing.
            if (x + left < W)
                linkBoxes_.push_back({QRectF(x + left, y, std::min(width, W - x - left), L), link.address});
        }
        if (element.isText()) {
            const QString& piece = element.text;
            const ui::Range r = highlightedTextRange();
            // Distance from the caret to the start of the range. With offset 10, a range at 12 of
            // length 3 and the caret at 0, d is 2, so a piece of five characters is drawn one by
            // one and those at 2 to 4 are highlighted. A piece that ends before the range, or
            // begins after it, is drawn in one go.
            const qsizetype d = r.location == kQXNotFound ? 0 : r.location - carretLocation_ - textOffsetFromBody_;
            if (r.location == kQXNotFound || d >= piece.size() || r.length + d < 1) {
                if (painter && w > W - x) {
                    painter->save();
                    painter->setClipRect(QRectF(x, y, W - x, L), Qt::IntersectClip);
                    drawText(piece, x, y);
                    painter->restore();
                } else {
                    drawText(piece, x, y);
                }
                advance = w;
                carretLocation_ += piece.size();
            } else {
                for (qsizetype i = 0; i < piece.size();) {
                    // A surrogate pair is one character on screen and two positions for the caret.
                    const qsizetype units =
                        i + 1 < piece.size() && piece[i].isHighSurrogate() && piece[i + 1].isLowSurrogate() ? 2 : 1;
                    // Asked again for each character, because the caret moves and the next range
                    // may begin within the same piece.
                    const ui::Range cr = highlightedTextRange();
                    const qsizetype cd = cr.location - carretLocation_ - textOffsetFromBody_;
                    const QString character = piece.mid(i, units);
                    const qreal cw = metrics.horizontalAdvance(character);
                    if (cd <= 0 && cd + cr.length > 0)
                        fillBox(QRectF(std::floor(x), y, std::ceil(cw) + 1, L));
                    drawText(character, x, y);
                    x += cw;
                    carretLocation_ += units;
                    i += units;
                }
                advance = 0;
            }
        } else {
            const QXEmoticon& emoticon = *element.emoticon;
            ui::ImageView* view = imageViewWithEmoticon(emoticon);
            const qreal h = emoticon.frameSize().height();
            // A picture with one frame to show has nothing to animate.
            placeEmoticonView(view, QRectF(x, std::ceil(y - (h - L)), w, h), animated && emoticon.framesCount() > 1);
            advance = w;
            // In the plain text the emoticon is its whole code, so the caret moves by the code's
            // length.
            carretLocation_ += emoticon.stringRepresentation().size();
        }
        // A web address is underlined over the highlight, as the text is drawn over it.
        for (size_t box = firstBox; painter && box < linkBoxes_.size(); ++box) {
            const QRectF& frame = linkBoxes_[box].frame;
            painter->fillRect(QRectF(frame.left(), y + ascent + 1, frame.width(), 1), textColor_.brush());
        }
        // The caret now stands behind the element; if that position is highlighted, the gap is
        // filled too, so that a highlight over several words has no holes.
        if (shouldHighlightRange(ui::Range{carretLocation_, 1}))
            fillBox(QRectF(std::floor(x + advance), y, std::ceil(blank), L));
        // Steps over the blank that the cutting dropped. In "ab cd" the caret is at 2 after ab and
        // moves to 3, where cd begins. Pieces cut from one long word have no blank between them,
        // so the caret stays. The size test also keeps the index inside the text.
        if (plain.size() >= carretLocation_ + 2 && isBlank(plain[carretLocation_]))
            ++carretLocation_;
        x += std::ceil(advance) + blank;
    }
    hideUnusedEmoticonViews();
    if (painter)
        painter->restore();
}
