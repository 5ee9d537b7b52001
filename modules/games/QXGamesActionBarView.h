#pragma once

#include "platform/ui/View.h"

#include <QPointer>

#include <functional>

namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
}

// The bar over a game: the game's name, a busy indicator while the game waits for the
// server, a way back and a way back to the chat. Its owner gives the two buttons' actions.
class QXGamesActionBarView : public ui::View {
public:
    enum Tag { TitleTag = 666, BackToChatTag = 668, BackTag = 669, IndicatorTag = 672 };
    static constexpr qreal kHeight = 40;

    QXGamesActionBarView(const QRectF& frame, std::function<void()> back, std::function<void()> backToChat);

    // Names of 17 characters or more are cut to their first 16 and "...".
    void setTitleString(const QString& title);
    QString titleString() const;
    bool isChatButtonVisible() const { return chatButtonVisible_; }
    void setChatButtonVisible(bool visible);
    void startIndicator();
    void stopIndicator();
    bool isIndicatorAnimating() const;

    void layoutSubviews() override;
    void drawRect(const QRectF& rect) override;

private:
    ui::Button* makeButton(const QString& image, const QString& highlighted, int tag, qreal separatorX,
                           std::function<void()> action);

    QPointer<ui::Label> title_;
    QPointer<ui::Button> back_;
    QPointer<ui::Button> backToChat_;
    QPointer<ui::ActivityIndicatorView> indicator_;
    bool chatButtonVisible_ = true;
};
