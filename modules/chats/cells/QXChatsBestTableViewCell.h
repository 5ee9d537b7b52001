#pragma once

#include "modules/chats/cells/QXChatsLinkViewDelegate.h"
#include "modules/emoticons/QXNewEmoticonLabelGestureDelegate.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Font.h"
#include "platform/ui/Range.h"
#include "platform/ui/TableViewCell.h"

#include <QList>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <vector>

class QXArchiveMessageReading;
class QXChatsLinkView;
class QXNewEmoticonLabel;
class QXSeparatorView;
namespace ui {
class ImageView;
class Label;
}

// One chat message in a message list: an optional header line (sender's name, "przez SMS",
// time), then the body as runs of text (emoticon labels) and message links (link views).
// An own message waiting for the server's acknowledgement is drawn faded with a sending icon
// until it is acknowledged. Labels and link views are kept and reused from one message to the
// next.
class QXChatsBestTableViewCell : public ui::TableViewCell, public QXNewEmoticonLabelGestureDelegate {
public:
    static inline const QString kReuseIdentifier = QStringLiteral("BEST");
    static constexpr qreal kLinkHeight = 60;
    // What the text leaves free at its right for the clock or the not-delivered mark.
    static constexpr qreal kMarkReserve = 30;

    QXChatsBestTableViewCell(ui::TableViewCellStyle style, const QString& reuseIdentifier);
    ~QXChatsBestTableViewCell() override;

    static const ui::Font& interlocutorFont();
    static const ui::Font& timestampFont();
    static const ui::Font& messageFont();

    // One run of the split body: text, or an attachment's content drawn as a link.
    struct Part {
        QString text;
        bool link = false;
        bool operator==(const Part&) const = default;
    };
    // The body split into runs of text and message links, in order. The parts, the row's
    // height and its layout all come from this one split: a run of text that equals a link's
    // content stays text.
    static std::vector<Part> splitBodyWithAttachments(const QString& body, const QVariantList& attachments);
    // The texts of the split.
    static QStringList refactorMessage(const QXArchiveMessageReading& message);
    // Whether a part of the split is drawn as a link: an attachment's content of a kind a
    // link view draws.
    static bool isLinkPart(const QXArchiveMessageReading& message, const QString& part);
    static QSizeF chatViewSizeForWidthAndMessageWithInterlocutor(qreal width, const QXArchiveMessageReading& message,
                                                                 bool withInterlocutor);
    // The same over a body and its attachment list (dictionaries with "content"), for messages
    // that are not stored (the archive) as for stored ones.
    static QStringList refactorBodyWithAttachments(const QString& body, const QVariantList& attachments);
    static bool isLinkPartOfAttachments(const QVariantList& attachments, const QString& part);
    static QSizeF chatViewSizeForWidthBodyAttachmentsWithInterlocutor(qreal width, const QString& body,
                                                                      const QVariantList& attachments,
                                                                      bool withInterlocutor);
    // The width the message's text is laid out in: less the mark's room while it shows a mark.
    static qreal textWidthForMessage(qreal width, const QXArchiveMessageReading& message);

    // A stored message or one of the archive; a stored one is redrawn when it is acknowledged.
    void setMessage(const std::shared_ptr<QXArchiveMessageReading>& message);
    const std::shared_ptr<QXArchiveMessageReading>& message() const { return message_; }
    const QStringList& refactoredMessage() const { return refactoredMessage_; }
    void setMe(bool me);
    bool me() const { return me_; }
    void setViaSMS(bool viaSMS) { viaSMS_ = viaSMS; }
    void setInterlocutorShowName(const QString& name) { interlocutorShowName_ = name; }
    void setHighlightedTextRanges(const QList<ui::Range>& ranges);
    const QList<ui::Range>& highlightedTextRanges() const { return highlightedTextRanges_; }
    const QString& interlocutorShowName() const { return interlocutorShowName_; }
    bool viaSMS() const { return viaSMS_; }
    void setDelegate(std::weak_ptr<QXChatsLinkViewDelegate> delegate);
    void setWaiting(bool) {}
    void stopAnimatingEmoticons();

    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformActionWithSender(const QString& action, const void* sender) const override;
    void copy(const void* sender) override;
    void longPressRecognizedInEmoticonLabel(ui::GestureRecognizer* recognizer, QXNewEmoticonLabel* label) override;
    void linkTappedInEmoticonLabel(const QUrl& url, QXNewEmoticonLabel* label) override;

    void prepareForReuse() override;
    void layoutSubviews() override;
    QString className() const override { return QStringLiteral("QXChatsBestTableViewCell"); }

    // Views for tests and the screen: the shown labels and link views, in body order.
    ui::Label* nameLabel() const { return nameLabel_; }
    ui::Label* timeLabel() const { return timeLabel_; }
    ui::Label* sourceLabel() const { return sourceLabel_; }
    ui::ImageView* sendingIcon() const { return sendingIcon_; }
    QXSeparatorView* separatorView() const { return separatorView_; }
    ui::View* highlightView() const { return highlightView_; }

private:
    QXNewEmoticonLabel* labelAtIndex(qsizetype index);
    QXChatsLinkView* linkViewAtIndex(qsizetype index);
    void showHighlight();
    void hideHighlight();
    bool isFixedSubview(const ui::View* view) const;

    std::shared_ptr<QXArchiveMessageReading> message_;
    fnd::Observation ackedObservation_;
    fnd::Observation waitingObservation_;
    QStringList refactoredMessage_;
    std::vector<Part> refactoredParts_;
    QString interlocutorShowName_;
    bool me_ = false;
    bool viaSMS_ = false;
    QList<ui::Range> highlightedTextRanges_;
    std::weak_ptr<QXChatsLinkViewDelegate> delegate_;

    ui::Label* nameLabel_ = nullptr;
    ui::Label* timeLabel_ = nullptr;
    ui::Label* sourceLabel_ = nullptr;
    ui::ImageView* sendingIcon_ = nullptr;
    QXSeparatorView* separatorView_ = nullptr;
    ui::View* highlightView_ = nullptr;
    std::vector<QXNewEmoticonLabel*> cachedLabels_;
    std::vector<QXChatsLinkView*> cachedLinkViews_;
    std::shared_ptr<QXNewEmoticonLabelGestureDelegate> gestureForwarder_;
    fnd::ObserverRegistration menuWillHide_;
};
