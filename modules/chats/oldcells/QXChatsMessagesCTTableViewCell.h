#pragma once

#include "modules/chats/oldcells/QXChatsMessagesCTPreparedMessage.h"
#include "modules/chats/oldcells/QXChatsMessagesCTRunDelegate.h"

#include <QHash>
#include <QRegularExpression>

#include <memory>

// The laid-out-text cell of the older family: emoticons stand inline as objects of their
// picture's metric, web addresses are marked.
class QXChatsMessagesCTTableViewCell {
public:
    static std::shared_ptr<QXChatsMessagesCTRunDelegate> emotWithImage(const ui::Image& image);
    static std::shared_ptr<QXChatsMessagesCTPreparedMessage> prepareMessage(const QString& message);
    static std::shared_ptr<QXChatsMessagesCTPreparedMessage> prepareMessageWithEmotsRegexEmotsDict(
        const QString& message, const QRegularExpression& emotsRegex, const QHash<QString, ui::Image>& emotsDict);
};
