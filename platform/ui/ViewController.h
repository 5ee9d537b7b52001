#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Responder.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class View;

enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };
enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext };

// Manages one screen's view: made on first use (loadView, then viewDidLoad), told when it will
// and did appear and disappear, released on a memory warning when off screen (viewDidUnload).
// Controllers are held by std::shared_ptr (containers and presenters keep their children);
// they own their view while it has no superview.
class ViewController : public Responder, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;

    View* view();
    void setView(View* view);
    bool isViewLoaded() const { return view_ != nullptr; }

    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void didReceiveMemoryWarning();

    QString title() const { return title_; }
    virtual void setTitle(const QString& title);
    std::shared_ptr<NavigationItem> navigationItem();

    // Containment.
    ViewController* parentViewController() const { return parent_; }
    NavigationController* navigationController() const;

    // Modal presentation: the presented controller's view covers the application frame of the
    // presenter's window, sliding up from the bottom (or fading) when animated.
    std::shared_ptr<ViewController> modalViewController() const { return modal_; }
    std::shared_ptr<ViewController> presentedViewController() const { return modal_; }
    ViewController* presentingViewController() const { return presenting_; }
    void presentModalViewControllerAnimated(std::shared_ptr<ViewController> controller, bool animated);
    void dismissModalViewControllerAnimated(bool animated);
    void presentViewControllerAnimatedCompletion(std::shared_ptr<ViewController> controller, bool animated,
                                                 std::function<void()> completion);
    void dismissViewControllerAnimatedCompletion(bool animated, std::function<void()> completion);
    ModalTransitionStyle modalTransitionStyle() const { return modalTransitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { modalTransitionStyle_ = style; }
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }

    // Rotation.
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation);
    virtual void willRotateToInterfaceOrientationDuration(InterfaceOrientation, double) {}
    virtual void willAnimateRotationToInterfaceOrientationDuration(InterfaceOrientation, double) {}
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation) {}
    InterfaceOrientation interfaceOrientation() const { return orientation_; }
    // Turns this controller (and its children) to `orientation` when it allows it, calling the
    // three rotation hooks in order; the application's status-bar orientation follows.
    bool rotateToInterfaceOrientation(InterfaceOrientation orientation, double duration = 0.3);

    // Editing and bars.
    bool isEditing() const { return editing_; }
    virtual void setEditingAnimated(bool editing, bool animated);
    std::shared_ptr<BarButtonItem> editButtonItem();
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items) { setToolbarItemsAnimated(std::move(items), false); }
    void setToolbarItemsAnimated(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated);
    bool hidesBottomBarWhenPushed() const { return hidesBottomBarWhenPushed_; }
    void setHidesBottomBarWhenPushed(bool hides) { hidesBottomBarWhenPushed_ = hides; }
    bool wantsFullScreenLayout() const { return wantsFullScreenLayout_; }
    void setWantsFullScreenLayout(bool wants) { wantsFullScreenLayout_ = wants; }
    // Where the controller is shown when presented: the whole screen, or below the status bar.
    QRectF presentationFrame() const;

    Responder* nextResponder() const override;

    // Every live controller hears didReceiveMemoryWarning (the application sends it).
    static void sendMemoryWarningToAll();

protected:
    void setParentViewController(ViewController* parent) { parent_ = parent; }
    virtual std::vector<ViewController*> childViewControllersForRotation() const { return {}; }

private:
    friend class View;
    friend class NavigationController;
    void viewDestroyed(View* view);
    void releaseView();
    void finishPresentation(const std::shared_ptr<ViewController>& presented, bool animated, std::function<void()> completion);

    View* view_ = nullptr;
    bool loadingView_ = false;
    QString title_;
    std::shared_ptr<NavigationItem> navigationItem_;
    ViewController* parent_ = nullptr;
    std::shared_ptr<ViewController> modal_;
    ViewController* presenting_ = nullptr;
    // Set while its dismissal runs: a controller on its way out presents nothing more.
    bool dismissing_ = false;
    ModalTransitionStyle modalTransitionStyle_ = ModalTransitionStyle::CoverVertical;
    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::FullScreen;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    bool editing_ = false;
    std::shared_ptr<BarButtonItem> editButtonItem_;
    std::vector<std::shared_ptr<BarButtonItem>> toolbarItems_;
    bool hidesBottomBarWhenPushed_ = false;
    bool wantsFullScreenLayout_ = false;
};

} // namespace ui
