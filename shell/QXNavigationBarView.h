#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"
#include "Framework/QXFramework/QXNavigationBar/QXViewWithState.h"

#include "platform/ui/Image.h"

#include <memory>
#include <vector>

class QXBadgedButton;
class QXRootViewController;
class QXThemeManager;

namespace ui {
class Control;
class ImageView;
} // namespace ui

// The module bar: 40 points under the action bar with one icon button per module-bar entry
// (five), each with a count badge, and a selection mark under the selected icon that overlaps
// the bar's bottom edge. A tap on an icon asks the root screen to show that entry's module.
class QXNavigationBarView : public QXViewWithState {
public:
    static constexpr int kButtonCount = 5;
    static constexpr double kSelectionAnimationDuration = 0.4;

    // initWithRootViewController: the main screen's bounds as frame.
    explicit QXNavigationBarView(const std::shared_ptr<QXRootViewController>& controller);
    // initWithFrame:
    explicit QXNavigationBarView(const QRectF& frame);
    ~QXNavigationBarView() override;

    // Button i shows icon i, selected icon i when selected, at icon i's size, for each i both
    // lists have.
    void setIconsSelectedIcons(const std::vector<ui::Image>& icons, const std::vector<ui::Image>& selectedIcons);
    // A count of 1 or more shows it on the entry's badge, else no badge; an index out of the
    // bar is ignored.
    void setNotificationCountForIndex(int count, int index);
    // Stores the selection for the next layout pass; animated, the mark slides there in 0.4 s.
    void selectIconAnimate(int index, bool animate);
    int selectedIndex() const { return selectedIndex_; }
    void iconClick(ui::Control* button);
    void updateTheme();

    const std::vector<QXBadgedButton*>& moduleButtonsArray() const { return moduleButtons_; }
    ui::ImageView* selectedMark() const { return selectedMark_; }
    std::shared_ptr<QXThemeManager> themeManager() const;

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;

private:
    std::weak_ptr<QXRootViewController> controller_;
    int selectedIndex_ = 0;
    std::vector<QXBadgedButton*> moduleButtons_;
    ui::ImageView* selectedMark_ = nullptr;
    QXThemeChangeObserver themeObserver_;
};
