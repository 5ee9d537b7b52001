#pragma once

#include "shell/web/QXWebAppFeedbackViewController.h"

#include <array>

namespace ui {
class Button;
}

// Rating a web application with up to five stars and a comment. The stars follow the finger
// along their row; sliding left off the first star takes the rating away.
class QXWebAppRateViewController : public QXWebAppFeedbackViewController {
public:
    static constexpr qreal kStarsWidth = 220;
    static constexpr qreal kStarsHeight = 40;

    // initWithContext:andDelegate:andShortName:
    static std::shared_ptr<QXWebAppRateViewController> initWithContextAndDelegateAndShortName(
        const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXWebAppController>& delegate,
        const QString& shortName);
    QXWebAppRateViewController(std::weak_ptr<QXContextMutable> context, std::weak_ptr<QXWebAppController> delegate,
                               QString shortName);

    // 0 for no rating, else twice the stars.
    qint32 rate() const { return rate_; }
    ui::View* starsContainerView() const { return starsContainerView_; }
    // rateButton1 … rateButton5 as 1 … 5.
    ui::Button* rateButton(int stars) const;

    // rateButton1Pressed … rateButton5Pressed as 1 … 5, noRateButtonPressed as 0.
    void ratePressed(int stars);
    void noRateButtonPressed() { ratePressed(0); }

    void viewDidUnload() override;

protected:
    void send(const std::shared_ptr<QXContextMutable>& context, const QString& text, const QString& name,
              std::function<void(bool accepted)> finished) override;
    // A rating of stars alone is enough.
    bool hasSomethingToSend() const override;
    QString nothingToSendMessage() const override;
    QString sentMessage() const override;
    qreal addViewsAboveText(ui::View* view) override;
    bool restoresTextHeightWhenKeyboardHides() const override { return false; }
    void supportForTouchWithEvent(ui::Touch* touch, ui::Event* event) override;

private:
    qint32 rate_ = 0;
    ui::View* starsContainerView_ = nullptr;
    std::array<ui::Button*, 5> rateButtons_{};
};
