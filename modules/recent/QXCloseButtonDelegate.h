#pragma once

class QXChatsListTableViewCell;

// Told of a press on one of a chat list row's close buttons: kind 1 the small one, kind 2 the
// red one that a swipe reveals.
class QXCloseButtonDelegate {
public:
    static constexpr int kSmallCloseButton = 1;
    static constexpr int kRedCloseButton = 2;

    virtual ~QXCloseButtonDelegate() = default;
    virtual void closeButtonPressedOnCell(int kind, QXChatsListTableViewCell* cell) = 0;
};
