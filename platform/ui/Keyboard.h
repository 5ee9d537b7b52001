#pragma once

#include <QRectF>
#include <QString>

#include <algorithm>

namespace ui {

class View;

inline const QString KeyboardWillShowNotification = QStringLiteral("UIKeyboardWillShowNotification");
inline const QString KeyboardDidShowNotification = QStringLiteral("UIKeyboardDidShowNotification");
inline const QString KeyboardWillHideNotification = QStringLiteral("UIKeyboardWillHideNotification");
inline const QString KeyboardDidHideNotification = QStringLiteral("UIKeyboardDidHideNotification");
inline const QString KeyboardFrameBeginUserInfoKey = QStringLiteral("UIKeyboardFrameBeginUserInfoKey");
inline const QString KeyboardFrameEndUserInfoKey = QStringLiteral("UIKeyboardFrameEndUserInfoKey");
inline const QString KeyboardAnimationDurationUserInfoKey = QStringLiteral("UIKeyboardAnimationDurationUserInfoKey");
inline const QString KeyboardAnimationCurveUserInfoKey = QStringLiteral("UIKeyboardAnimationCurveUserInfoKey");
inline const QString KeyboardBoundsUserInfoKey = QStringLiteral("UIKeyboardBoundsUserInfoKey");
inline const QString KeyboardCenterBeginUserInfoKey = QStringLiteral("UIKeyboardCenterBeginUserInfoKey");
inline const QString KeyboardCenterEndUserInfoKey = QStringLiteral("UIKeyboardCenterEndUserInfoKey");

// The on-screen keyboard as the screens see it: on the desktop nothing is drawn (the real
// keyboard types), but the show and hide notifications are posted on the default centre when
// a text input gains or loses focus, with the frame the phone's keyboard would take (216
// points at the bottom of the screen, in screen coordinates). Moving focus from one input to
// another keeps the keyboard up.
class Keyboard {
public:
    static Keyboard& shared();

    bool isVisible() const { return visible_; }
    QRectF frame() const;  // where the keyboard is (or would be) on screen
    // The height the keyboard takes on screen: the phone's 216 points, or 0 where nothing is
    // drawn (the desktop types on its real keyboard), so that no screen makes room for it.
    qreal onScreenHeight() const { return onScreenHeight_; }
    void setOnScreenHeight(qreal height) { onScreenHeight_ = std::max<qreal>(0, height); }
    static constexpr qreal kPhoneKeyboardHeight = 216;

    // A picker drawn in the keyboard's place (the emoticons) needs the phone keyboard's room
    // even where the real keyboard types: while it is up the keyboard takes that height, and
    // screens hear the change as the keyboard shown again with its new frame.
    void setStandInShown(bool shown);
    bool isStandInShown() const { return standIn_; }
    static constexpr double animationDuration = 0.25;

    // Called by text inputs.
    void inputDidBecomeFirstResponder(View* input);
    void inputDidResignFirstResponder(View* input);
    // While a hand-off runs, a resigning input does not hide the keyboard (the next one takes it).
    void beginHandOff() { ++handOff_; }
    void endHandOff();

private:
    Keyboard() = default;
    void show();
    void hide();
    qreal height() const; // on screen now: the stand-in's room or the keyboard's own
    void postShown(const QRectF& begin, const QRectF& end);

    bool visible_ = false;
    bool standIn_ = false;
    qreal onScreenHeight_ = kPhoneKeyboardHeight;
    int handOff_ = 0;
    bool hidePending_ = false;
};

} // namespace ui
