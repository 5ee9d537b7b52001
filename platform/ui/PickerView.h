#pragma once

#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class Touch;

// Wheels of rows side by side; the row in the middle band of each wheel is its selected row.
// Dragging a wheel up or down turns it by whole rows; tapping a row above or below the band
// turns it there. Each turn the user makes reaches the delegate; rows selected in code do not.
class PickerView : public View {
public:
    static constexpr qreal kDefaultHeight = 216;
    static constexpr qreal kRowHeight = 44;

    explicit PickerView(const QRectF& frame = QRectF(0, 0, 320, kDefaultHeight));
    ~PickerView() override;

    std::weak_ptr<PickerViewDataSource> dataSource() const { return dataSource_; }
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    std::weak_ptr<PickerViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool shows);

    qsizetype numberOfComponents() const;
    qsizetype numberOfRowsInComponent(qsizetype component) const;
    void reloadAllComponents();
    void reloadComponent(qsizetype component);
    // Out-of-range rows are clamped; nothing for a wheel without rows.
    void selectRowInComponentAnimated(qsizetype row, qsizetype component, bool animated);
    // -1 for a wheel without rows.
    qsizetype selectedRowInComponent(qsizetype component) const;
    QString titleForRowForComponent(qsizetype row, qsizetype component) const;
    QRectF rectForComponent(qsizetype component) const;
    // The middle band, where the selected rows stand.
    QRectF selectionBandRect() const;

    void touchesBeganWithEvent(const TouchSet& touches, Event* event) override;
    void touchesMovedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesEndedWithEvent(const TouchSet& touches, Event* event) override;
    void touchesCancelledWithEvent(const TouchSet& touches, Event* event) override;
    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

private:
    struct Wheel {
        qsizetype rows = 0;
        qsizetype selected = -1;
    };
    void reloadWheel(qsizetype component);
    qsizetype componentAtPoint(const QPointF& point) const;

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    bool showsSelectionIndicator_ = false;
    std::vector<Wheel> wheels_;
    Touch* touch_ = nullptr;
    qsizetype dragComponent_ = -1;
    QPointF dragStart_;
    qreal dragOffset_ = 0;
};

} // namespace ui
