#pragma once

#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"

#include <memory>

class QXLifeImageFetcher;
class QXLifeManager;

// The life feed's module ("qx-life://", "Strefa"): owns the feed's manager and the small image
// fetcher, both made on first use. It does not stay alive between showings, so a new showing
// starts with an empty feed.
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

private:
    std::shared_ptr<QXLifeManager> lifeManager_;
    std::shared_ptr<QXLifeImageFetcher> imageFetcher_;
};
