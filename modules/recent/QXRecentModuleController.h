#pragma once

#include "protocol/QXClientDelegate.h"
#include "shell/QXClassName.h"
#include "shell/QXModuleController.h"

#include <memory>

class QXChatsChat;
class QXRootViewController;

// The recent module ("qx-recent", kept alive once made): the navigation controller of the
// recent list. As an observer of the profile's client after the messages controller it hands
// every incoming message's active chat to the list on top of its stack; at each activation it
// drops the notification records that no active chat can answer any more. Main thread only.
class QXRecentModuleController : public QXModuleController, public QXClientDelegate {
    QX_CLASS_NAME("QXRecentModuleController")
public:
    // initWithContext:delegate:
    explicit QXRecentModuleController(std::shared_ptr<QXContextMutable> context);
    ~QXRecentModuleController() override;

    static bool shouldStayAlive() { return true; }
    // The module and its index screen; once at start-up.
    static void registerModule();

    void deleteUnhandableNotifications();

    QString moduleURL() const override { return QStringLiteral("qx-recent://"); }
    QString moduleActionBarTitle() const override;
    ui::Image moduleActionBarIcon() const override;
    std::optional<QString> getURL() const override { return url().toString(); }
    std::optional<bool> shouldToggleStatusBar() override { return true; }
    std::optional<bool> shouldShowNavigationBarOnKeyboardHide() override { return true; }
    std::optional<bool> shouldIgnoreHeaderTap() override;
    void headerWillExpand() override {}
    using QXModuleController::setRootViewController;
    void setRootViewController(const std::shared_ptr<QXRootViewController>& root) override;
    void moduleActivated() override;
    void back() override;
    void willRotateToInterfaceOrientationDuration(ui::InterfaceOrientation orientation, double duration) override;
    void viewWillMoveVerticallyAndResizeBy(qreal dy, qreal dh) override;
    void navigationControllerDidShowViewControllerAnimated(ui::NavigationController* navigation, ui::ViewController* shown,
                                                           bool animated) override;

    void
    clientDidReceiveMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 fromQXNumber,
        const QDateTime&, qint32, bool, bool) override;
    void
    clientDidReceiveForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsToQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, const QString&, quint64, quint64, const QString&, const QList<Attachment>&, qint32 toQXNumber,
        const QDateTime&, qint32, bool, bool) override;
    void
    clientDidReceiveConferenceMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsFromQXNumberSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString&, quint64, quint64, const QString&, const QList<Attachment>&,
        qint32, const QDateTime&, qint32, bool, bool) override;
    void
    clientDidReceiveConferenceForwardedMessageAsPlainTextWithIdCoversationIdAndHtmlTextAttachmentsSendOnTimeWithSequenceNumberIsQueuedShouldAppearInNewWindow(
        QXClient&, quint64 conference, const QString&, quint64, quint64, const QString&, const QList<Attachment>&,
        const QDateTime&, qint32, bool, bool) override;

private:
    void incomingInChat(const std::shared_ptr<QXChatsChat>& chat);
    void incomingFromPerson(qint32 number);
    void incomingInConference(quint64 conference);

    std::weak_ptr<QXRootViewController> rootScreen_;
    // Anchors the client's weak hold on this module as its observer.
    std::shared_ptr<int> observerAnchor_ = std::make_shared<int>(0);
};
