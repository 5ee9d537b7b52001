#pragma once

#include <functional>

#include "platform/ui/BarStyle.h"
#include "platform/ui/NavigationBarDelegate.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/View.h"

#include <memory>
#include <vector>

namespace ui {

class BarButtonItem;
class BarItemButton;
class Label;
class NavigationItem;

// The bar at the top of a navigation stack: shows the top item's title (or title view), its
// left and right items, and a back button titled after the item below when the top item has no
// left item. The back button pops the top item (asking the delegate first).
class NavigationBar : public View {
public:
    explicit NavigationBar(const QRectF& frame = QRectF(0, 0, 320, 44));
    ~NavigationBar() override;

    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    // Where a title too long for the bar is shortened (its end by default).
    void setTitleLineBreakMode(LineBreakMode mode);
    Color tintColor() const { return tintColor_; }
    void setTintColor(const Color& color);
    bool isTranslucent() const { return barStyle_ == BarStyle::BlackTranslucent || translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; setNeedsDisplay(); }

    std::weak_ptr<NavigationBarDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<NavigationBarDelegate> delegate) { delegate_ = std::move(delegate); }

    std::vector<std::shared_ptr<NavigationItem>> items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items) { setItemsAnimated(std::move(items), false); }
    void setItemsAnimated(std::vector<std::shared_ptr<NavigationItem>> items, bool animated);
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;
    void pushNavigationItemAnimated(std::shared_ptr<NavigationItem> item, bool animated);
    std::shared_ptr<NavigationItem> popNavigationItemAnimated(bool animated);

    // The views shown now (for layout code and tests).
    View* backButtonView() const;
    View* leftItemView() const { return left_.view; }
    View* rightItemView() const { return right_.view; }
    View* titleItemView() const;

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;
    QSizeF sizeThatFits(const QSizeF& size) const override;

    // An application may draw every navigation bar's background its own way (it paints the
    // bar's bounds on the current graphics context); an empty function restores the default.
    using BackgroundDrawer = std::function<void(const QRectF& bounds)>;
    static void setBackgroundDrawer(BackgroundDrawer drawer);

    // The back button's title for the item below the top: its back item's title, else its title,
    // else "Wstecz".
    static QString backTitleForItem(const NavigationItem* item);

private:
    struct Shown {
        View* view = nullptr;
        bool owned = false;
        std::shared_ptr<BarButtonItem> item;
    };
    void rebuild(bool animated);
    void clearShown(Shown& shown);
    void observeTopItem();
    void backButtonTapped();
    Color effectiveTint() const;
    // The shown title view leaves the bar at the width it came with.
    void releaseTitleView();

    BarStyle barStyle_ = BarStyle::Default;
    Color tintColor_;
    bool translucent_ = false;
    std::weak_ptr<NavigationBarDelegate> delegate_;
    std::vector<std::shared_ptr<NavigationItem>> items_;
    Shown left_;
    Shown right_;
    BarItemButton* backButton_ = nullptr;
    Label* titleLabel_ = nullptr;
    View* shownTitleView_ = nullptr;
    // The title view's own width, and the width the bar last gave it (narrower when the items
    // leave less room): a width set from outside since then is the view's own again.
    qreal titleViewWidth_ = 0;
    qreal titleViewGivenWidth_ = -1;
    std::vector<fnd::Observation> observations_;
};

} // namespace ui
