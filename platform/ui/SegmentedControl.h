/*
 * Declares a row of choices kept as one vector of segments, with the selection held as an index
 * into it, so callers address segments by position and never hold a segment itself. Title, image,
 * width and enabled state belong to each segment, while selection, momentary mode, style and tint
 * belong to the whole row. The tracking overrides take the touches, and rectForSegmentAtIndex
 * gives a segment's place in the control's own coordinates.
 */
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

#include <QStringList>

#include <vector>

namespace ui {

enum class SegmentedControlStyle { Plain, Bordered, Bar, Bezeled };
// Valid indexes start at 0, so -1 can never name a segment.
inline constexpr qsizetype SegmentedControlNoSegment = -1;

// A row of segments, each a title or an image; touching a segment selects it and sends value
// changed. A momentary control shows the touched segment only while it is touched.
class SegmentedControl : public Control {
public:
    explicit SegmentedControl(const QStringList& titles = {});
    explicit SegmentedControl(const std::vector<Image>& images);

    // The cast gives the count the same signed type as the indexes, so comparing it with -1 works
    // as expected.
    qsizetype numberOfSegments() const { return qsizetype(segments_.size()); }
    qsizetype selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(qsizetype index);
    bool isMomentary() const { return momentary_; }
    // Stores the flag alone; the present selection stays as it is.
    void setMomentary(bool momentary) { momentary_ = momentary; }
    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle style);
    Color tintColor() const { return tint_; }
    void setTintColor(const Color& color);

    void insertSegmentWithTitleAtIndexAnimated(const QString& title, qsizetype index, bool animated);
    void insertSegmentWithImageAtIndexAnimated(const Image& image, qsizetype index, bool animated);
    void removeSegmentAtIndexAnimated(qsizetype index, bool animated);
    void removeAllSegments();
    void setTitleForSegmentAtIndex(const QString& title, qsizetype index);
    QString titleForSegmentAtIndex(qsizetype index) const;
    void setImageForSegmentAtIndex(const Image& image, qsizetype index);
    Image imageForSegmentAtIndex(qsizetype index) const;
    void setWidthForSegmentAtIndex(qreal width, qsizetype index);
    qreal widthForSegmentAtIndex(qsizetype index) const;
    void setEnabledForSegmentAtIndex(bool enabled, qsizetype index);
    bool isEnabledForSegmentAtIndex(qsizetype index) const;

    // The rectangle of a segment in the bounds.
    QRectF rectForSegmentAtIndex(qsizetype index) const;

    bool beginTrackingWithTouchWithEvent(Touch* touch, Event* event) override;
    void endTrackingWithTouchWithEvent(Touch* touch, Event* event) override;
    void cancelTrackingWithEvent(Event* event) override;
    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

private:
    struct Segment {
        QString title;
        Image image;
        qreal width = 0;
        bool enabled = true;
    };
    qreal defaultHeight() const;
    qsizetype segmentAtPoint(const QPointF& point) const;

    std::vector<Segment> segments_;
    // A position, not a link to a segment: inserting or removing one before it changes which
    // segment the same number names.
    qsizetype selected_ = SegmentedControlNoSegment;
    bool momentary_ = false;
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
    Color tint_;
};

} // namespace ui
