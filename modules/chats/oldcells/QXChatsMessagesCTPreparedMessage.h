#pragma once

#include "modules/chats/oldcells/QXChatsMessagesCTRunDelegate.h"

#include "platform/ui/Font.h"
#include "platform/ui/Range.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QTextLayout>

#include <memory>

// A message made ready for the laid-out-text cell: line ends made "\n", NUL characters gone;
// without any web address, each emoticon code found by the pattern stands as one U+FFFC with
// its picture's metric (a text of emoticons only gets a blank after them); web addresses are
// marked once. Laid out with the message font at a width.
class QXChatsMessagesCTPreparedMessage {
public:
    static inline const QChar kObjectReplacement = QChar(0xFFFC);
    static inline const QChar kEmoticonStandIn = QChar(0x00A0);

    QXChatsMessagesCTPreparedMessage(const QString& message, const QRegularExpression& emotsRegex,
                                     const QHash<QString, ui::Image>& emotsDict);

    const QString& origMessage() const { return origMessage_; }
    // The laid-out text, emoticons as U+FFFC.
    const QString& text() const { return text_; }
    // The emoticon at each U+FFFC, by position in text().
    const QMap<qsizetype, std::shared_ptr<QXChatsMessagesCTRunDelegate>>& runDelegates() const { return runs_; }
    // Marks the addresses ("kQXURLAttributeName"); later calls change nothing.
    void markURLs();
    bool urlsProcessed() const { return urlsProcessed_; }
    const QList<ui::Range>& urlRanges() const { return urlRanges_; }
    // The size the text takes at `width` (the width kept, the height rounded up).
    QSizeF suggestedSizeForWidth(qreal width, const ui::Font& font) const;
    // The text laid out at `width`, emoticons at their pictures' widths, lines placed top down.
    std::unique_ptr<QTextLayout> layoutForWidth(qreal width, const ui::Font& font) const;

private:
    QString origMessage_;
    QString text_;
    QMap<qsizetype, std::shared_ptr<QXChatsMessagesCTRunDelegate>> runs_;
    QList<ui::Range> urlRanges_;
    bool urlsProcessed_ = false;
};
