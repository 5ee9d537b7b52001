#pragma once

#include "platform/ui/Button.h"

#include <memory>

namespace ui {

class BarButtonItem;

// The button a bar makes to show a bar button item: bordered, done (blue), plain, or the
// navigation bar's back button with its pointed left end, all tinted by the bar.
class BarItemButton : public Button {
public:
    enum class Kind { Plain, Bordered, Done, Back };

    explicit BarItemButton(Kind kind, const Color& tint = Color());

    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    Color tintColor() const { return tint_; }
    void setTintColor(const Color& tint);

    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

    // The view a bar shows for `item`: the item's custom view (`owned` false) or a new button
    // that sends the item's action (`owned` true).
    static View* viewForItem(const std::shared_ptr<BarButtonItem>& item, const Color& tint, bool& owned);
    // Brings a button made by viewForItem up to date with its item.
    static void updateFromItem(BarItemButton* button, const BarButtonItem& item);

private:
    Kind kind_;
    Color tint_;
};

} // namespace ui
