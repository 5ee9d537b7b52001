#pragma once

#include "Framework/QXFramework/QXBarButtonItem/QXBarButton.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"

#include <QPointer>

#include <memory>

namespace fnd {
class Observable;
}

// A bar button item showing an image button with a badge (a QXBarButton as its custom view).
// Made only from an image, a target and an action.
class QXBarButtonItem : public ui::BarButtonItem {
public:
    QXBarButtonItem(const ui::Image& image, ui::Target target, ui::Control::Action action);
    ~QXBarButtonItem() override;

    // Null once the bar that showed it has deleted it.
    QXBarButton* buttonView() const { return buttonView_.data(); }
    QString badge() const;
    void setBadge(const QString& badge);
    void setBadgeObservableKeyPath(const std::shared_ptr<fnd::Observable>& observable, const QString& keyPath);

private:
    QXBarButtonItem(QXBarButton* button);
    QPointer<QXBarButton> buttonView_;
};
