#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"
#include "Framework/QXFramework/QXNavigationBar/QXViewWithState.h"

#include <memory>

class QXShadowView;
class QXThemeManager;

// A themed status strip: a vertical gradient between the theme's status-bar colours with a
// one-point line of the top-line colour, and a soft shadow just below its lower edge. It
// redraws when the theme changes.
class QXShadowViewWithState : public QXViewWithState {
public:
    explicit QXShadowViewWithState(const QRectF& frame = QRectF());
    ~QXShadowViewWithState() override;

    QXShadowView* shadowView() const { return shadowView_; }
    void drawRect(const QRectF& rect) override;
    void updateTheme();
    std::shared_ptr<QXThemeManager> themeManager() const;

private:
    QXShadowView* shadowView_ = nullptr;
    QXThemeChangeObserver themeObserver_;
};
