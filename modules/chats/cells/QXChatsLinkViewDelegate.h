#pragma once

#include <QUrl>

class QXChatsLinkView;

// Hears taps on message links (the message list, the archive screen).
class QXChatsLinkViewDelegate {
public:
    virtual ~QXChatsLinkViewDelegate() = default;
    // linkView:clickedURL:
    virtual void linkViewClickedURL(QXChatsLinkView* linkView, const QUrl& url) = 0;
};
