#pragma once

#include "shell/QXNavigationControllerExtended.h"
#include "shell/QXRootViewControllerChild.h"

#include <QString>

#include <memory>

class QXContextMutable;
class QXModuleHost;
class QXSpinnerView;

// The generic module: a navigation controller (its bar hidden; the root screen shows the top
// screen's title) made for one profile context, possibly modal, with an activity indicator
// counted across starts and stops and shown by the root screen.
class QXBaseModuleController : public QXNavigationControllerExtended, public QXRootViewControllerChild {
public:
    // initWithContext:
    explicit QXBaseModuleController(std::shared_ptr<QXContextMutable> context);
    ~QXBaseModuleController() override;

    const std::shared_ptr<QXContextMutable>& context() const { return context_; }
    std::shared_ptr<QXModuleHost> rootViewController() const { return rootViewController_.lock(); }
    void setRootViewController(std::weak_ptr<QXModuleHost> root) { rootViewController_ = std::move(root); }

    // ---- In the root screen's content area ----
    void setRootViewController(const std::shared_ptr<QXRootViewController>& root) override;
    // None here; a module answers "<scheme>://".
    QString moduleURL() const override { return QString(); }
    // The top screen's title.
    QString moduleActionBarTitle() const override;
    // None: the root screen shows the module's bar icon.
    ui::Image moduleActionBarIcon() const override { return ui::Image(); }
    bool isModal() const { return modal_; }
    void setModal(bool modal) { modal_ = modal; }

    // Forwarded to the root screen only while this module is its active module.
    void setStatusBarAutohide(bool autohide);
    void setStatusBarView(ui::View* view);

    // Each start shows the root screen's indicator (with the label) and counts; the indicator
    // goes only when every start has had its stop.
    void startActivityIndicator() { startActivityIndicatorWithLabel(QString()); }
    void startActivityIndicatorWithLabel(const QString& label) { startActivityIndicatorWithLabelBackgroundOpacity(label, 0.7); }
    void startActivityIndicatorWithLabelBackgroundOpacity(const QString& label, qreal opacity);
    void stopActivityIndicator();
    unsigned activityIndicatorShowCount() const { return activityIndicatorShowCount_; }

    // The module's own overlay (built with the view): shown over the module, blocking its view
    // and the top screen's back and left buttons, with every ad stopped meanwhile.
    void showActivityIndicator();
    void hideActivityIndicator();
    void setActivityIndicatorLabelBackgroundOpacity(const QString& label, qreal opacity);
    ui::View* activityIndicator() const { return activityIndicator_; }
    QXSpinnerView* activityIndicatorSpinner() const { return activityIndicatorSpinner_; }

    void viewDidLoad() override;
    void viewDidUnload() override;

private:
    void loadActivityIndicator();
    void setTopItemButtonsEnabled(bool enabled);

    std::shared_ptr<QXContextMutable> context_;
    std::weak_ptr<QXModuleHost> rootViewController_;
    bool modal_ = false;
    ui::View* activityIndicator_ = nullptr;
    QXSpinnerView* activityIndicatorSpinner_ = nullptr;
    unsigned activityIndicatorShowCount_ = 0;
};
