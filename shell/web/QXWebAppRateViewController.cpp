/*
 * Adds a row of five stars to the feedback form and sends the chosen rating along with the
 * comment. addViewsAboveText builds the row, supportForTouchWithEvent turns a touch into a number
 * of stars, and ratePressed lights them and stores the value that send later passes on. The star
 * views exist only between addViewsAboveText and viewDidUnload, so code that uses them checks for
 * null.
 */
#include "shell/web/QXWebAppRateViewController.h"

#include "Framework/QXFramework/QXAppDelegateServices/QXAppDelegateServices.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeKeys.h"
#include "Framework/QXFramework/QXThemeManager/QXThemeManager.h"
#include "platform/foundation/StringTable.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Touch.h"
#include "shell/webapps/QXAppsAPI.h"

std::shared_ptr<QXWebAppRateViewController> QXWebAppRateViewController::initWithContextAndDelegateAndShortName(
    const std::shared_ptr<QXContextMutable>& context, const std::shared_ptr<QXWebAppController>& delegate,
    const QString& shortName)
{
    return std::make_shared<QXWebAppRateViewController>(context, delegate, shortName);
}

QXWebAppRateViewController::QXWebAppRateViewController(std::weak_ptr<QXContextMutable> context,
                                                       std::weak_ptr<QXWebAppController> delegate, QString shortName)
    : QXWebAppFeedbackViewController(std::move(context), std::move(delegate), std::move(shortName), QStringLiteral("Oceń"),
                                     QStringLiteral("Twój komentarz..."))
{
}

// Stars count from 1 while the array counts from 0, so 3 gives rateButtons_[2]. Numbers outside 1
// to 5 give null, as does a valid number while the row is not built.
ui::Button* QXWebAppRateViewController::rateButton(int stars) const
{
    return stars >= 1 && stars <= 5 ? rateButtons_[size_t(stars - 1)] : nullptr;
}

qreal QXWebAppRateViewController::addViewsAboveText(ui::View* view)
{
    starsContainerView_ = new ui::View(
        QRectF((view->bounds().width() - kStarsWidth) / 2, kBarHeight, kStarsWidth, kStarsHeight));
    starsContainerView_->setBackgroundColor(ui::Color::clearColor());
    starsContainerView_->setAutoresizingMask(ui::View::FlexibleLeftMargin | ui::View::FlexibleRightMargin);
    const auto theme = QXAppDelegateServices::sharedThemeManager();
    const ui::Image star = theme ? theme->imageNamed(kQXThemeFavoriteStarImage) : ui::Image();
    const ui::Image selected = theme ? theme->imageNamed(kQXThemeFavoriteStarSelectedImage) : ui::Image();
    const QSizeF size(star.size().width() + 20, star.size().height() + 20);
    // Spreads the buttons so that the first starts at 0 and the last ends at kStarsWidth. With a
    // star image 20 wide, a button is 40 wide, the step is (220 - 40) / 4 = 45, and the left edges
    // are 0, 45, 90, 135 and 180.
    const qreal step = (kStarsWidth - size.width()) / 4;
    for (int i = 0; i < 5; ++i) {
        auto* button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(QRectF(QPointF(i * step, (kStarsHeight - size.height()) / 2), size));
        button->setImageForState(star, ui::ControlStateFlag::Normal);
        button->setImageForState(selected, ui::ControlStateFlag::Selected);
        // The row follows the finger: the stars themselves take no touches.
        button->setUserInteractionEnabled(false);
        starsContainerView_->addSubview(button);
        rateButtons_[size_t(i)] = button;
    }
    view->addSubview(starsContainerView_);
    return kStarsHeight;
}

void QXWebAppRateViewController::viewDidUnload()
{
    // Forgets pointers to views that go with the unloaded view, so that a late touch falls through
    // to the base class instead of reaching a deleted button.
    starsContainerView_ = nullptr;
    rateButtons_ = {};
    QXWebAppFeedbackViewController::viewDidUnload();
}

// Lights the stars up to the chosen one: 3 selects stars 1 to 3, clears 4 and 5 and sets the rate
// to 6, while 0 clears both the row and the rate.
void QXWebAppRateViewController::ratePressed(int stars)
{
    for (int i = 1; i <= 5; ++i)
        if (ui::Button* button = rateButton(i))
            button->setSelected(i <= stars);
    rate_ = 2 * stars;
}

void QXWebAppRateViewController::supportForTouchWithEvent(ui::Touch* touch, ui::Event* event)
{
    if (touch && starsContainerView_ && rateButton(1)) {
        const QPointF point = touch->locationInView(starsContainerView_);
        const QRectF first = rateButton(1)->frame();
        // A strip as wide as one button, just left of the first star, means no rating. It is
        // tested first, and QRectF::contains includes the edges, so a point exactly on the first
        // star's left edge clears the rating.
        if (first.translated(-first.width(), 0).contains(point)) {
            noRateButtonPressed();
            return;
        }
        for (int stars = 1; stars <= 5; ++stars)
            if (rateButton(stars)->frame().contains(point)) {
                ratePressed(stars);
                return;
            }
    }
    QXWebAppFeedbackViewController::supportForTouchWithEvent(touch, event);
}

void QXWebAppRateViewController::send(const std::shared_ptr<QXContextMutable>& context, const QString& text,
                                      const QString& name, std::function<void(bool accepted)> finished)
{
    QXAppsAPI::initWithContext(context)->addCommentAndVoteForApp(text, rate_, name, std::move(finished));
}

bool QXWebAppRateViewController::hasSomethingToSend() const
{
    return rate_ > 0 || QXWebAppFeedbackViewController::hasSomethingToSend();
}

QString QXWebAppRateViewController::nothingToSendMessage() const
{
    return fnd::localizedString(QStringLiteral("Wybierz liczbę gwiazdek lub napisz komentarz."));
}

QString QXWebAppRateViewController::sentMessage() const
{
    return fnd::localizedString(QStringLiteral("Dziękujemy za ocenę."));
}
