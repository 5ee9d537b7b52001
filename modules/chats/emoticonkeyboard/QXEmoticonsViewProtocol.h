#pragma once

#include <QString>

// What the emoticon keyboard reports: a picked emoticon (its lower-cased code) and its three keys.
class QXEmoticonsViewProtocol {
public:
    virtual ~QXEmoticonsViewProtocol() = default;
    virtual void didPressSendButton() {}
    virtual void didPressBackspaceButton() {}
    virtual void didPressSpaceButton() {}
    virtual void didSelectEmoticonWithSignature(const QString&) {}
};
