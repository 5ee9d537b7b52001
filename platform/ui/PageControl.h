#pragma once

#include "platform/ui/Control.h"

namespace ui {

// A row of dots, one per page, the current one bright; a tap on the left or right half moves a
// page back or on and sends value changed.
class PageControl : public Control {
public:
    explicit PageControl(const QRectF& frame = QRectF());

    qsizetype numberOfPages() const { return pages_; }
    void setNumberOfPages(qsizetype pages);
    qsizetype currentPage() const { return current_; }
    void setCurrentPage(qsizetype page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool hides);
    bool defersCurrentPageDisplay() const { return defers_; }
    void setDefersCurrentPageDisplay(bool defers) { defers_ = defers; }
    void updateCurrentPageDisplay();
    QSizeF sizeForNumberOfPages(qsizetype pages) const;

    void endTrackingWithTouchWithEvent(Touch* touch, Event* event) override;
    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

private:
    void updateVisibility();

    qsizetype pages_ = 0;
    qsizetype current_ = 0;
    qsizetype displayed_ = 0;
    bool hidesForSinglePage_ = false;
    bool defers_ = false;
};

} // namespace ui
