#pragma once

#include "platform/ui/BarStyle.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class BarButtonItem;

// A bar of items, laid out from the left with 10 points between them; flexible spaces share
// the width left over, fixed spaces take their width.
class Toolbar : public View {
public:
    explicit Toolbar(const QRectF& frame = QRectF(0, 0, 320, 44));
    ~Toolbar() override;

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    Color tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);
    bool isTranslucent() const { return barStyle_ == BarStyle::BlackTranslucent || translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; setNeedsDisplay(); }

    std::vector<std::shared_ptr<BarButtonItem>> items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items) { setItemsAnimated(std::move(items), false); }
    void setItemsAnimated(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated);

    // The view showing the item at `index` (null for spaces).
    View* viewForItemAtIndex(qsizetype index) const;

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

private:
    struct Shown {
        View* view = nullptr;
        bool owned = false;
    };
    void rebuild();
    Color effectiveTint() const;

    BarStyle barStyle_ = BarStyle::Default;
    Color tintColor_;
    bool translucent_ = false;
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<Shown> shown_;
    std::vector<fnd::Observation> observations_;
};

} // namespace ui
