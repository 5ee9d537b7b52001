#pragma once

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/AimedPress.h"
#include "platform/ui/View.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace ui {

class BarButtonItem;
class Button;
class Label;
class Toolbar;

enum class ActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 1, BlackOpaque = 2 };

// A choice of actions that slides up from the bottom of the screen: an optional title, then
// the buttons numbered in the order given: the destructive button (red) first when there is
// one, the others, and the cancel button last. Pressing one tells the delegate and dismisses
// the sheet. Made with new and shown: from then on the screen owns it and deletes it after it
// is dismissed.
class ActionSheet : public View {
public:
    ActionSheet(const QString& title, std::weak_ptr<ActionSheetDelegate> delegate, const QString& cancelButtonTitle,
                const QString& destructiveButtonTitle, const QStringList& otherButtonTitles);
    ~ActionSheet() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    std::weak_ptr<ActionSheetDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle style) { style_ = style; setNeedsDisplay(); }

    qsizetype addButtonWithTitle(const QString& title);
    QString buttonTitleAtIndex(qsizetype index) const;
    qsizetype numberOfButtons() const { return qsizetype(titles_.size()); }
    qsizetype cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(qsizetype index);
    qsizetype destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(qsizetype index);
    qsizetype firstOtherButtonIndex() const;
    bool isVisible() const { return visible_; }
    // Whether the sheet on screen came by itself rather than in answer to the user's touch or
    // key (an offer the service raises while the user does something else): see OverlayWindow.
    bool isUnasked() const { return unasked_; }

    void showInView(View* view);
    void showFromToolbar(Toolbar* toolbar);
    void showFromBarButtonItemAnimated(const std::shared_ptr<BarButtonItem>& item, bool animated);
    void dismissWithClickedButtonIndexAnimated(qsizetype index, bool animated);

    Button* buttonAtIndex(qsizetype index) const;

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;
    // Each one is new: its buttons are not those of another of the same layout in their place.
    QString shownItem() const override { return item_; }

    // Sheets on screen, oldest first.
    static std::vector<ActionSheet*> visibleActionSheets();

private:
    void rebuildButtons();
    void buttonPressed(qsizetype index);
    void present();

    QString title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    QStringList titles_;
    qsizetype cancelIndex_ = -1;
    qsizetype destructiveIndex_ = -1;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    std::vector<Button*> buttons_;
    Label* titleLabel_ = nullptr;
    bool visible_ = false;
    bool dismissing_ = false;
    bool unasked_ = false;
    const QString item_ = AimedPress::newItemKey(QStringLiteral("sheet"));
};

} // namespace ui
