#pragma once

#include "modules/chats/emoticonkeyboard/QXEmoticonsViewProtocol.h"

#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <memory>

class QXChatsChatMessageInputView;
class QXChatsEmoticonsKeyboardHost;
class QXChatsEmoticonsView;
class QXEmoticonsLabelDataSource;
namespace ui {
class Window;
}

// The chat screen's emoticon keyboard: the keyboard view in a window of its own at the status
// bar's level, laid exactly over the system keyboard, so the message field keeps its caret and
// its keyboard while emoticons are picked. It slides in and out over the keyboard, switches the
// input bar's right button between its send, emoticon and keyboard icons, and turns its keys
// into edits of the message field.
class QXChatsEmoticonsKeyboard : public QXEmoticonsViewProtocol,
                                 public std::enable_shared_from_this<QXChatsEmoticonsKeyboard> {
public:
    enum Icon { SendIcon = 0, EmoticonsIcon = 1, KeyboardIcon = 2 };
    static constexpr double kSlideDuration = 0.25;

    // For the bar's field and right button; the host is only watched.
    QXChatsEmoticonsKeyboard(QXChatsChatMessageInputView* inputView, std::weak_ptr<QXChatsEmoticonsKeyboardHost> host,
                             std::shared_ptr<QXEmoticonsLabelDataSource> table = nullptr);
    ~QXChatsEmoticonsKeyboard() override;

    void initEmoticonsView();
    QRectF frameForHiddenEmoticonsView() const;
    // The status bar turned (and once at start): the keyboard turns with it.
    void flipEmoticonsView();
    // The system keyboard's frame in screen coordinates, on each of its shows and hides.
    void resizeEmoticonsViewToFrame(const QRectF& frame);
    void switchEmoticonsView();
    void shouldHideEmoticonsView();
    void hideEmoticonsView();
    void hideEmoticonsViewAnimationFinished();
    void removeEmoticonsView();
    void setInputRightButtonIcon(int icon);
    // The emoticons preference changed: the right button switches keyboards or sends.
    void preferencesChanged();

    bool isEmoticonsViewShown() const;
    ui::Window* emoticonsViewWindow() const { return window_.get(); }
    QXChatsEmoticonsView* emoticonsView() const { return view_; }

    void didSelectEmoticonWithSignature(const QString& signature) override;
    void didPressSpaceButton() override;
    void didPressBackspaceButton() override;
    void didPressSendButton() override;

    // The text left by backspace: without its trailing offered code when it ends with one (the
    // longest that fits), else without its last character (a whole surrogate pair).
    static QString textByDeletingBackward(const QString& text, const QStringList& offeredCodes);

private:
    void setFieldText(const QString& text);
    // Where the window goes when it slides off: down in portrait, out at the side the keyboard
    // comes from in landscape.
    QPointF slideOffset() const;
    void wireRightButton();
    // The picker needs the keyboard's room where the real keyboard takes none (the desktop).
    void holdKeyboardRoom(bool hold);

    QPointer<QXChatsChatMessageInputView> inputView_;
    std::weak_ptr<QXChatsEmoticonsKeyboardHost> host_;
    std::shared_ptr<QXEmoticonsLabelDataSource> table_;
    std::unique_ptr<ui::Window> window_;
    QXChatsEmoticonsView* view_ = nullptr;
    bool holdsKeyboardRoom_ = false;
};
