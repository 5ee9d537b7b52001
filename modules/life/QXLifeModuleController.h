#pragma once

#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"

#include <memory>

class QXLifeImageFetcher;
class QXLifeManager;

// The life feed's module ("qx-life://", "Strefa"): owns the feed's manager and the small image
// fetcher, both made on first use. It does not stay alive between showings, so a new showing
// starts with an empty feed. A post another module opens (a notification of "Ostatnie", a life
// link) is a visit: its back arrow returns there, and "Strefa" keeps the state the user left it
// in.
class QXLifeModuleController : public QXModuleController {
    QX_CLASS_NAME("QXLifeModuleController")
public:
    using QXModuleController::QXModuleController;
    ~QXLifeModuleController() override;

    static bool shouldStayAlive() { return false; }

    QString moduleActionBarTitle() const override;
    ui::Image moduleActionBarIcon() const override;
    void moduleActivated() override;
    void back() override;

    std::shared_ptr<QXLifeManager> lifeManager();
    std::shared_ptr<QXLifeImageFetcher> imageFetcher();

    // Registers the module; the application delegate calls it once at start-up.
    static void registerModule();

protected:
    void didApplyURL(bool restored) override;
    bool leavesStateAsItWas() const override;

private:
    bool showsVisit() const;

    std::weak_ptr<ui::ViewController> visit_;
    std::shared_ptr<QXLifeManager> lifeManager_;
    std::shared_ptr<QXLifeImageFetcher> imageFetcher_;
};
