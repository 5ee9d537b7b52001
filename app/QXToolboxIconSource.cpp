#include "app/QXToolboxIconSource.h"

#include "Framework/QXFramework/QXAvatarView/QXImageControllerListener.h"
#include "modules/status/QXImageController.h"
#include "platform/foundation/Dispatch.h"
#include "shell/toolbox/QXToolboxModuleView.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <set>

namespace {

// One icon waiting for its download. The image controller keeps its listeners by address, so
// each waits in the set below until the controller has answered it.
class IconListener : public QXImageControllerListener {
public:
    IconListener(QUrl url, std::function<void(const ui::Image&)> arrived) : url_(std::move(url)), arrived_(std::move(arrived)) {}

    void imageControllerDidFinishRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&) override
    {
        if (const auto image = QXImageController::sharedImageController()->imageForURL(url_); image && arrived_)
            arrived_(image);
        finish();
    }
    void imageControllerDidFailRequest(QXImageControllerInterface*, const std::shared_ptr<QXImageRequest>&) override
    {
        finish();
    }

private:
    void finish();

    QUrl url_;
    std::function<void(const ui::Image&)> arrived_;
};

// Never destroyed: listeners still waiting at exit must not outlive the controller's notice.
std::set<std::shared_ptr<IconListener>>& waiting()
{
    static auto* listeners = new std::set<std::shared_ptr<IconListener>>();
    return *listeners;
}

void IconListener::finish()
{
    arrived_ = {};
    // Released on the next turn: the controller is still calling this one.
    fnd::dispatchMain([self = this] {
        for (auto it = waiting().begin(); it != waiting().end(); ++it)
            if (it->get() == self) {
                waiting().erase(it);
                return;
            }
    });
}

} // namespace

void QXToolboxIconSource::install()
{
    QXToolboxModuleView::setIconSource([](const QUrl& url, std::function<void(const ui::Image&)> arrived) {
        const auto controller = QXImageController::sharedImageController();
        auto listener = std::make_shared<IconListener>(url, std::move(arrived));
        const auto image = controller->imageForURL(url, listener.get());
        if (image)
            controller->unregisterListener(listener.get());
        else
            waiting().insert(std::move(listener));
        return image;
    });
}
