/*
 * Lays out a row of views and separators from left to right. Each component is either fixed,
 * keeping its own width, or flexible, sharing equally what the fixed ones leave. The component
 * list is the single source for this: replacing it swaps the subviews and requests layout, and the
 * layout pass then computes the share and walks the list in order. The bar owns the views in its
 * list and deletes those that a new list drops.
 */
#include "Framework/QXFramework/QXNavigationBar/QXCustomNavigationBar.h"

#include <algorithm>

QXCustomNavigationBar::QXCustomNavigationBar(const QRectF& frame) : ui::View(frame)
{
}

QXCustomNavigationBar::~QXCustomNavigationBar() = default;

void QXCustomNavigationBar::setComponents(std::vector<Component> components)
{
    // Collected before the list is replaced, since afterwards nothing here would still point at
    // the dropped views.
    std::vector<ui::View*> old = viewComponents();
    for (ui::View* view : old)
        view->removeFromSuperview();
    components_ = std::move(components);
    const std::vector<ui::View*> kept = viewComponents();
    for (ui::View* view : old)
        if (std::find(kept.begin(), kept.end(), view) == kept.end())
            delete view;
    for (ui::View* view : kept)
        addSubview(view);
    setNeedsLayout();
}

void QXCustomNavigationBar::replaceViewAtIndexWithView(qsizetype index, ui::View* view)
{
    // An index out of range changes nothing, and the passed view then stays with the caller.
    if (index < 0 || index >= qsizetype(components_.size()))
        return;
    // Works on a copy because setComponents still needs the old list to find the view being
    // replaced. The entry at the index may also be a separator, which the view then replaces.
    std::vector<Component> copy = components_;
    copy[size_t(index)] = view;
    setComponents(std::move(copy));
    setNeedsLayout();
}

std::vector<ui::View*> QXCustomNavigationBar::viewComponents() const
{
    std::vector<ui::View*> views;
    for (const Component& component : components_)
        if (const auto* view = std::get_if<ui::View*>(&component); view && *view)
            views.push_back(*view);
    return views;
}

std::vector<QXCustomNavigationBar::Separator> QXCustomNavigationBar::separatorComponents() const
{
    std::vector<Separator> separators;
    for (const Component& component : components_)
        if (const auto* separator = std::get_if<Separator>(&component); separator && *separator)
            separators.push_back(*separator);
    return separators;
}

bool QXCustomNavigationBar::isViewWidthFlexible(const ui::View* view)
{
    return view && view->autoresizingMask().testFlag(ui::View::FlexibleWidth);
}

bool QXCustomNavigationBar::isViewHeightFlexible(const ui::View* view)
{
    return view && view->autoresizingMask().testFlag(ui::View::FlexibleHeight);
}

bool QXCustomNavigationBar::isFlexible(const Component& component)
{
    if (const auto* view = std::get_if<ui::View*>(&component))
        return isViewWidthFlexible(*view);
    const Separator& separator = std::get<Separator>(component);
    return separator && !separator->isFixed();
}

qreal QXCustomNavigationBar::widthOf(const Component& component)
{
    if (const auto* view = std::get_if<ui::View*>(&component))
        return *view ? (*view)->bounds().width() : 0;
    const Separator& separator = std::get<Separator>(component);
    return separator ? separator->bounds().width() : 0;
}

std::vector<QXCustomNavigationBar::Component>
QXCustomNavigationBar::fixedComponentsInArray(const std::vector<Component>& components) const
{
    std::vector<Component> fixed;
    for (const Component& component : components)
        if (!isFlexible(component))
            fixed.push_back(component);
    return fixed;
}

std::vector<QXCustomNavigationBar::Component>
QXCustomNavigationBar::flexibleComponentsInArray(const std::vector<Component>& components) const
{
    std::vector<Component> flexible;
    for (const Component& component : components)
        if (isFlexible(component))
            flexible.push_back(component);
    return flexible;
}

bool QXCustomNavigationBar::hasFlexibleWidthSubview() const
{
    const std::vector<ui::View*> views = viewComponents();
    return std::any_of(views.begin(), views.end(), [](const ui::View* view) { return isViewWidthFlexible(view); });
}

void QXCustomNavigationBar::setFlexibleSeparatorsWidthTo(qreal width)
{
    for (const Separator& separator : separatorComponents())
        if (!separator->isFixed())
            separator->setWidth(width);
}

ui::View* QXCustomNavigationBar::defaultSeparatorView()
{
    // One point wide without flexible width, so layout counts it as fixed, while its flexible
    // height stretches it to the bar's full height. The caller owns it until it is put into the
    // component list.
    auto* line = new ui::View(QRectF(0, 0, 1, 1));
    line->setBackgroundColor(ui::Color::rgb255(9, 10, 11));
    line->setAutoresizingMask(ui::View::FlexibleHeight);
    return line;
}

void QXCustomNavigationBar::layoutSubviews()
{
    ui::View::layoutSubviews();
    const QRectF b = bounds();
    // Fixed widths come off first. In a bar 320 wide with fixed views of 60 and 40 and two
    // flexible separators, 220 remains and each separator gets 110.
    qreal remaining = b.width();
    for (const Component& component : fixedComponentsInArray(components_))
        remaining -= widthOf(component);
    std::vector<Component> flexible;
    // Flexible views and flexible separators count alike and get equal shares. Without a flexible
    // view, only separators can take up the rest.
    if (hasFlexibleWidthSubview()) {
        flexible = flexibleComponentsInArray(components_);
    } else {
        std::vector<Component> separators;
        for (const Separator& separator : separatorComponents())
            separators.push_back(separator);
        flexible = flexibleComponentsInArray(separators);
    }
    const qreal share = flexible.empty() ? remaining : remaining / qreal(flexible.size());
    // Must come before the loop below, which reads each separator's width to move x along.
    setFlexibleSeparatorsWidthTo(share);
    qreal x = 0;
    for (const Component& component : components_) {
        if (const auto* entry = std::get_if<ui::View*>(&component); entry && *entry) {
            ui::View* view = *entry;
            QRectF f = view->frame();
            // Only the left edge moves here. The vertical position is kept, so views that need
            // centring must arrive with it set.
            f.moveLeft(x);
            if (isViewWidthFlexible(view))
                f.setWidth(share);
            if (isViewHeightFlexible(view))
                f.setHeight(b.height());
            view->setFrame(f);
        }
        // Read after the view's frame is set, so a flexible view advances x by its new share and
        // not by its former width.
        x += widthOf(component);
    }
}
