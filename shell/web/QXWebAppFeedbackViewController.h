#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyboardObservation.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

#include <QString>

#include <functional>

#include <memory>

class QXContextMutable;
class QXWebAppController;

namespace ui {
class NavigationBar;
class TextView;
} // namespace ui

// What the rate and the abuse screens share: a bar with "Anuluj" and "Wyślij" under the
// screen's title, and a text field holding a grey hint until the user types or touches it,
// which takes the keyboard when the screen appears. "Wyślij" sends the typed text (never the
// hint itself) for the application named by the module's scheme up to its first "/", closes
// the screen and says whether the service took it; with nothing to send it says what is
// missing and stays. "Anuluj" only closes it.
class QXWebAppFeedbackViewController : public ui::ViewController, public ui::TextViewDelegate {
public:
    static constexpr qreal kBarHeight = 44;

    const QString& shortName() const { return shortName_; }
    bool textViewChanged() const { return textViewChanged_; }
    ui::TextView* textView() const { return textView_; }
    ui::NavigationBar* navigationBar() const { return navigationBar_; }
    bool registeredForKeyboardNotifications() const { return keyboard_.isObserving(); }
    // What "Wyślij" would send as the text.
    QString typedText() const;

    void sendButtonPressed();
    void cancelButtonPressed();
    void registerKeyboardNotifications();
    void unregisterKeyboardNotifications();

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidUnload() override;
    void textViewDidChange(ui::TextView*) override;
    void touchesBeganWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMovedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEndedWithEvent(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    QXWebAppFeedbackViewController(std::weak_ptr<QXContextMutable> context, std::weak_ptr<QXWebAppController> delegate,
                                   QString shortName, QString title, QString hint);

    // Sends the typed text for the application `name`; `finished` learns whether the service
    // took it.
    virtual void send(const std::shared_ptr<QXContextMutable>& context, const QString& text, const QString& name,
                      std::function<void(bool accepted)> finished) = 0;
    // Whether there is anything to send; else "Wyślij" says what is missing and stays.
    virtual bool hasSomethingToSend() const { return !typedText().trimmed().isEmpty(); }
    // What the user is told when there is nothing to send, and when the service took it.
    virtual QString nothingToSendMessage() const = 0;
    virtual QString sentMessage() const = 0;
    // What lies between the bar and the text field (the rate screen's star row); its height.
    virtual qreal addViewsAboveText(ui::View*) { return 0; }
    // Whether the field gets its height back when the keyboard goes.
    virtual bool restoresTextHeightWhenKeyboardHides() const = 0;
    virtual void supportForTouchWithEvent(ui::Touch* touch, ui::Event* event);
    // The hint goes, the text turns dark, the field takes touches.
    void removeHint();

private:
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);

    std::weak_ptr<QXContextMutable> context_;
    std::weak_ptr<QXWebAppController> delegate_;
    QString shortName_;
    QString hint_;
    bool textViewChanged_ = false;
    qreal aboveTextHeight_ = 0;
    ui::TextView* textView_ = nullptr;
    ui::NavigationBar* navigationBar_ = nullptr;
    ui::KeyboardObservation keyboard_;
};
