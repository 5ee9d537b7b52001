#pragma once

#include "modules/contacts/list/QXStatusViewDelegate.h"

#include "shell/QXCaller.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"
#include "shell/QXPicturePicker.h"

#include <functional>

class QXStatusView;
namespace ui {
class ImageView;
}

// The contacts module ("qx-contacts", kept alive between openings): the contact list, and the
// own-status strip under the module bar while the module is active. The strip's taps reach the
// own-status screen, the status sheet and the picture picker through the makers their
// subsystems register; without a maker a tap does nothing.
class QXContactsModuleController : public QXModuleController,
                                   public QXStatusViewDelegate {
    QX_CLASS_NAME("QXContactsModuleController")
public:
    // The screens the strip opens, made by their own subsystems.
    struct Makers {
        // The own-status screen, shown modally by the caller of the maker.
        std::function<void(QXContactsModuleController&)> showMyStatus;
        // The status-selection sheet for the module's context.
        std::function<void(QXContactsModuleController&)> showStatusSheet;
    };
    static void setMakers(Makers makers);

    explicit QXContactsModuleController(std::shared_ptr<QXContextMutable> context);
    ~QXContactsModuleController() override;

    static bool shouldStayAlive() { return true; }

    QString moduleURL() const override { return QStringLiteral("qx-contacts://"); }
    QString moduleActionBarTitle() const override;
    ui::Image moduleActionBarIcon() const override { return ui::Image(); }
    std::optional<bool> shouldToggleStatusBar() override { return false; }
    void moduleActivated() override;

    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;
    void headerWillExpand() override;
    std::optional<bool> shouldIgnoreHeaderTap() override;

    // ---- The strip ----
    ui::View* viewBar() const { return viewBar_; }
    QXStatusView* titleView() const { return titleView_; }
    ui::ImageView* statusBarArrowImageView() const { return statusBarArrowImageView_; }
    ui::Button* arrowButton() const { return arrowButton_; }
    void showMyStatus();
    void statusIconTapped();
    void statusViewTapped(QXStatusView* statusView) override;
    void statusViewAvatarButtonPressed(QXStatusView* statusView, ui::Button* button) override;
    void picturePickerPickedImage(QXPicturePicker* picker, const ui::Image& image) override;
    void picturePickerRemoveImage(QXPicturePicker* picker) override;
    void updateTheme() override;

private:
    void placeArrow();

    ui::View* viewBar_ = nullptr;
    QXStatusView* titleView_ = nullptr;
    ui::ImageView* statusBarArrowImageView_ = nullptr;
    ui::Button* arrowButton_ = nullptr;
    // The strip is the root screen's while installed; the module keeps it between activations.
    std::unique_ptr<ui::View> ownedBar_;
};

// The module's caller: "qx-contacts" URLs.
class QXContactsCaller : public QXCaller {
public:
    static inline const QString kClassName = QStringLiteral("QXContactsCaller");
    using QXCaller::QXCaller;
    static std::shared_ptr<QXContactsCaller> caller() { return callerOfClass<QXContactsCaller>(); }
    // "<scheme>:/index/test"
    void openTestURL();
};

// Registers the contacts module and its screens; the application calls it once at start-up.
void registerContactsModule();
