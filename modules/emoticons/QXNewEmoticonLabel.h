#pragma once

#include "modules/emoticons/QXNewEmoticonLabelDataSource.h"
#include "modules/emoticons/QXNewEmoticonLabelGestureDelegate.h"
#include "modules/emoticons/QXRefactoredText.h"
#include "platform/ui/Color.h"
#include "platform/ui/Range.h"
#include "platform/ui/View.h"

#include <QList>
#include <QMap>

#include <limits>
#include <memory>
#include <vector>

namespace ui {
class ImageView;
}

// A location that names nothing (a range that lies outside the run).
inline constexpr qsizetype kQXNotFound = std::numeric_limits<qsizetype>::max();

// The text of one run of a chat message: draws a refactored text word by word in the 12-point
// system font wrapped to its width, shows every emoticon in a pooled image view (animated when
// the emoticons preference says so), and paints a background behind the characters that fall
// into the highlighted ranges (given in message-body positions). Pieces of a web address are
// underlined; a tap on one, and a long press anywhere, go to the gesture delegate.
class QXNewEmoticonLabel : public ui::View {
public:
    explicit QXNewEmoticonLabel(const QRectF& frame = QRectF()); // initWithFrame:
    ~QXNewEmoticonLabel() override;

    std::weak_ptr<QXNewEmoticonLabelDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<QXNewEmoticonLabelDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::weak_ptr<QXNewEmoticonLabelGestureDelegate> gestureDelegate() const { return gestureDelegate_; }
    void setGestureDelegate(std::weak_ptr<QXNewEmoticonLabelGestureDelegate> delegate)
    {
        gestureDelegate_ = std::move(delegate);
    }

    QString plainText() const { return plainText_; }
    // setPlainText:andRefactoredText: without a list the data source refactors the text at the
    // label's width, or, without a data source, the text is split at every single blank.
    void setPlainTextAndRefactoredText(const QString& text, std::shared_ptr<const QXRefactoredText> refactored);
    void setPlainText(const QString& text) { setPlainTextAndRefactoredText(text, nullptr); }
    std::shared_ptr<const QXRefactoredText> refactoredText() const { return refactoredText_; }

    ui::Color textColor() const { return textColor_; }
    void setTextColor(const ui::Color& color);
    ui::Color highlightedBackgroundColor() const { return highlightedBackgroundColor_; }
    void setHighlightedBackgroundColor(const ui::Color& color);

    const QList<ui::Range>& highlightedTextRanges() const { return highlightedTextRanges_; }
    void setHighlightedTextRanges(const QList<ui::Range>& ranges);
    qsizetype textOffsetFromBody() const { return textOffsetFromBody_; }
    void setTextOffsetFromBody(qsizetype offset);
    qsizetype carretLocation() const { return carretLocation_; }
    void setCarretLocation(qsizetype location) { carretLocation_ = location; }

    QList<qreal> calculateLineHeightsForRefactoredTextFontAndWidth(const QXRefactoredText& text, const ui::Font& font,
                                                                    qreal width) const;
    // The first highlighted range whose end (in run positions) lies after the caret; the last
    // range when none does; {kQXNotFound, 0} without ranges.
    ui::Range highlightedTextRange() const;
    // A body range moved onto the run; a range starting before the run is cut to its start,
    // and one with nothing left gets the location kQXNotFound.
    ui::Range normalizedHighlightedTextRange(const ui::Range& range) const;
    // Whether a run range overlaps any highlighted range.
    bool shouldHighlightRange(const ui::Range& range) const;

    ui::ImageView* imageViewWithEmoticon(const QXEmoticon& emoticon);
    void resetCacheCounter();
    // Called by the drawing: each picture placed changes the view tree only where it moved.
    void placeEmoticonView(ui::ImageView* view, const QRectF& frame, bool animate);
    void hideUnusedEmoticonViews();
    void stopAnimatingEmoticons();
    void handleLongPress(ui::GestureRecognizer* recognizer);
    void handleTap(ui::GestureRecognizer* recognizer);

    // Where the last drawing put the pieces of web addresses, and which address each shows.
    struct LinkBox {
        QRectF frame;
        QString link;
    };
    const std::vector<LinkBox>& linkBoxes() const { return linkBoxes_; }
    // The address drawn under a point of the label, or an empty text.
    QString linkAtPoint(const QPointF& point) const;

    void drawRect(const QRectF& rect) override;

private:
    std::weak_ptr<QXNewEmoticonLabelDataSource> dataSource_;
    std::weak_ptr<QXNewEmoticonLabelGestureDelegate> gestureDelegate_;
    QString plainText_;
    std::shared_ptr<const QXRefactoredText> refactoredText_;
    ui::Color textColor_;
    ui::Color highlightedBackgroundColor_;
    QList<ui::Range> highlightedTextRanges_;
    qsizetype textOffsetFromBody_ = 0;
    qsizetype carretLocation_ = 0;
    QMap<QString, std::vector<ui::ImageView*>> imageViewsCache_;
    QMap<QString, qsizetype> imageViewsCounter_;
    std::vector<LinkBox> linkBoxes_;
};
