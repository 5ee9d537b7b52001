#pragma once

#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBarSeparator.h"

#include "platform/ui/View.h"

#include <memory>
#include <variant>
#include <vector>

// A bar that lays its components out in a row from the left: views keep their widths unless
// they are flexible in width, fixed separators keep theirs, and the width left over is shared
// by the flexible separators (and by the flexible views, when there are any). Views flexible in
// height take the bar's height. The bar owns its component views and draws nothing itself.
class QXCustomNavigationBar : public ui::View {
public:
    using Separator = std::shared_ptr<QXCustomNavigationBarSeparator>;
    using Component = std::variant<ui::View*, Separator>;

    explicit QXCustomNavigationBar(const QRectF& frame = QRectF());
    ~QXCustomNavigationBar() override;

    const std::vector<Component>& components() const { return components_; }
    // Views of the old list that the new one leaves out are deleted.
    void setComponents(std::vector<Component> components);
    void replaceViewAtIndexWithView(qsizetype index, ui::View* view);

    std::vector<ui::View*> viewComponents() const;
    std::vector<Separator> separatorComponents() const;
    std::vector<Component> fixedComponentsInArray(const std::vector<Component>& components) const;
    std::vector<Component> flexibleComponentsInArray(const std::vector<Component>& components) const;
    bool hasFlexibleWidthSubview() const;
    static bool isViewWidthFlexible(const ui::View* view);
    static bool isViewHeightFlexible(const ui::View* view);
    void setFlexibleSeparatorsWidthTo(qreal width);

    // A new 1 × 1 dark line (red 9, green 10, blue 11) flexible in height, for between buttons.
    static ui::View* defaultSeparatorView();

    void layoutSubviews() override;

private:
    static bool isFlexible(const Component& component);
    static qreal widthOf(const Component& component);

    std::vector<Component> components_;
};
