#pragma once

#include "platform/ui/Control.h"

#include <memory>

class QXPickerViewDelegate;
namespace ui {
class BarButtonItem;
class Toolbar;
}

// A choice panel that slides up from the bottom edge of a screen over a darkened background:
// a toolbar with "Anuluj" and "Gotowe" above the wrapped picker. Touching the darkened area
// cancels like "Anuluj". Cancel reports pickerViewCancel before the panel slides out; done
// hides it (subclasses report the choice first). While the panel slides out the application
// ignores touches. Once it has slid out it is removed from its host and deleted at the next turn
// of the event loop (keep a QPointer to it).
class QXPickerView : public ui::Control {
public:
    static constexpr qreal kToolbarHeight = 40;

    // The panel takes the picker.
    explicit QXPickerView(ui::View* pickerView);
    ~QXPickerView() override;

    void showInView(ui::View* host);
    void hide();
    void cancel();
    virtual void done();
    // The end of the slide-out; subclasses extend it and report after the base.
    virtual void hideAnimationDidStopFinishedContext(const QString& animationID, bool finished, void* context);

    bool cancelled() const { return cancelled_; }
    std::weak_ptr<QXPickerViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QXPickerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    ui::Toolbar* toolbar() const { return toolbar_; }
    ui::View* pickerView() const { return pickerView_; }
    ui::View* containerView() const { return containerView_; }
    ui::View* backgroundView() const { return backgroundView_; }
    std::shared_ptr<ui::BarButtonItem> cancelItem() const { return cancelItem_; }
    std::shared_ptr<ui::BarButtonItem> doneItem() const { return doneItem_; }

private:
    ui::View* pickerView_ = nullptr;
    ui::Toolbar* toolbar_ = nullptr;
    ui::View* containerView_ = nullptr;
    ui::View* backgroundView_ = nullptr;
    std::shared_ptr<ui::BarButtonItem> cancelItem_;
    std::shared_ptr<ui::BarButtonItem> doneItem_;
    bool cancelled_ = false;
    bool hiding_ = false;
    std::weak_ptr<QXPickerViewDelegate> delegate_;
};
