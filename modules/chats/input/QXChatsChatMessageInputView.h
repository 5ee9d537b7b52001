#pragma once

#include "Framework/QXFramework/QXAppDelegateServices/QXThemeChangeObserver.h"

#include "platform/ui/View.h"

#include <memory>

class QXTextInputFadeView;
class QXThemeManager;
namespace ui {
class Button;
class TextField;
}

// The bar at the bottom of the chat screen: the options button, the one-line message field and
// the send button, with the fade band lying above it. It only builds and themes its views; the
// screen wires the buttons and the field and moves the bar with the keyboard.
class QXChatsChatMessageInputView : public ui::View {
public:
    static constexpr qreal kHeight = 46;
    static constexpr qreal kFadeHeight = 6;

    // initWithWidth:
    explicit QXChatsChatMessageInputView(qreal width);
    ~QXChatsChatMessageInputView() override;

    ui::TextField* textField() const { return textField_; }
    ui::Button* leftButton() const { return leftButton_; }
    ui::Button* rightButton() const { return rightButton_; }
    QXTextInputFadeView* shadow() const { return shadow_; }
    // The bar owns its band: a new one replaces (and deletes) the one before.
    void setShadow(QXTextInputFadeView* shadow);

    std::shared_ptr<QXThemeManager> themeManager() const;
    void updateTheme();

private:
    void applyFieldBackground();

    ui::TextField* textField_ = nullptr;
    ui::Button* leftButton_ = nullptr;
    ui::Button* rightButton_ = nullptr;
    QXTextInputFadeView* shadow_ = nullptr;
    QXThemeChangeObserver themeObserver_;
};
