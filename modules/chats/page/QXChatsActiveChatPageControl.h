#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

#include <QList>
#include <QPointF>

// The row of dots under the chat pages (and the emoticon keyboard's pages): one dot per page,
// each with its own colour and radius, 16 points apart around the middle. A single page shows
// no dot.
class QXChatsActiveChatPageControl : public ui::Control {
public:
    static constexpr qreal kDotSpacing = 16;

    explicit QXChatsActiveChatPageControl(const QRectF& frame = QRectF());

    void appendPageWithColorSize(const ui::Color& color, qreal size);
    void insertPageWithColorSize(qsizetype page, const ui::Color& color, qreal size);
    void setColorSizeForPage(const ui::Color& color, qreal size, qsizetype page);
    void removePage(qsizetype page);
    void removeAllPages();

    qsizetype numberOfPages() const { return pagesWithColors_.size(); }
    // The dot's colour; clear for a page that is not there.
    ui::Color colorForPage(qsizetype page) const
    {
        return page >= 0 && page < pagesWithColors_.size() ? pagesWithColors_.at(page) : ui::Color::clearColor();
    }
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    // Where the dots go in the present bounds; none when nothing is drawn.
    QList<QPointF> dotCenters() const;

    void drawRect(const QRectF& rect) override;

private:
    QList<ui::Color> pagesWithColors_;
    QList<qreal> pagesWithSizes_;
    bool hidesForSinglePage_ = true;
};
