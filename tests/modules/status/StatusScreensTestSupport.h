#pragma once

// The status screens over a signed-out profile with the loopback IM server behind it, a key
// window whose root screen presents them, animations off, the real status history and an
// avatar service that remembers pictures by number.
#include "tests/modules/contacts/card/ContactCardTestSupport.h"

#include "modules/contacts/status/QXCustomActionSheet.h"
#include "modules/contacts/status/QXMyStatusViewController.h"
#include "modules/contacts/status/QXStatusScreens.h"
#include "modules/contacts/status/QXStatusSelectionViewController.h"
#include "modules/status/QXHistoryStatusManager.h"

#include "accounts/QXAvatarManagerInterface.h"
#include "accounts/QXStatusCodes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "protocol/QXNetwork.h"

namespace status_test {

using contacts_test::kOwnNumber;

// Answers from two tables that the test fills directly, whatever size is asked for. A number
// without a picture gives a null image, and uploads are collected in order instead of going
// anywhere.
class StandInAvatars : public QXAvatarManagerInterface {
public:
    ui::Image avatarForUinSize(const QString& uin, const QSizeF&) override { return pictures.value(uin); }
    ui::Image cachedAvatarForUinSize(const QString& uin, const QSizeF&) override { return pictures.value(uin); }
    quint32 avatarVersionForUin(const QString& uin) override { return versions.value(uin, kAvatarVersionNotFound); }
    void setAvatarVersionTimestampForUin(quint32 version, const QDateTime&, const QString& uin) override { versions.insert(uin, version); }
    void setContext(const std::shared_ptr<QXContextMutable>&) override {}
    void uncacheAvatarsForUinProfileUin(const QString&, const QString&) override {}
    fnd::NotificationCenter& notificationCenter() override { return center; }
    void uploadAvatar(const ui::Image& image) override { uploads << image; }
    void post(const QString& name, const QString& uin = QString())
    {
        // Sends a notification as the real manager's listeners would get it, through this object's
        // own centre. The number key is present in the user info even when no number is given, and
        // then holds an empty string.
        fnd::Notification n;
        n.name = name;
        n.userInfo.insert(kQXAvatarManagerNotificationUinKey, uin);
        center.post(n);
    }

    QHash<QString, ui::Image> pictures;
    QHash<QString, quint32> versions;
    QList<ui::Image> uploads;
    fnd::NotificationCenter center;
};

class StatusScreensTest : public contacts_test::ContactCardTest {
protected:
    static constexpr std::uint32_t kStatusPacket = 56;

    void SetUp() override
    {
        ContactCardTest::SetUp();
        // Works on a copy of the current makers and sets it back with one more added, so the
        // makers that were already registered stay in force.
        QXContextMemberMakers makers = QXContextMutable::memberMakers();
        QXHistoryStatusManager::registerMemberMaker(makers);
        QXContextMutable::setMemberMakers(makers);
        QXAvatarManagerInterface::setShared(avatars);
    }
    void TearDown() override
    {
        // The screen is let go first, while the profile and windows of the base fixture still
        // exist; the base tear-down runs last.
        myStatus.reset();
        QXAvatarManagerInterface::setShared(nullptr);
        ContactCardTest::TearDown();
    }

    // Signed in and available (the server confirming status 2).
    bool signInAvailable()
    {
        if (!signIn())
            return false;
        profile->clientDidReceiveStatusChangeWithFlagsAndDescriptionAndCapabilities(client(), 2, 0, QString(), 0);
        return profile->statusCode() == 2;
    }
    // The own-status screen presented on the root screen.
    QXMyStatusViewController& openMyStatus()
    {
        // The navigation controller is kept in a member along with the screen on top of it, so
        // both stay alive while a test uses the returned reference.
        navigation = qxPresentMyStatus(context, root.get());
        EXPECT_TRUE(navigation);
        auto* nav = dynamic_cast<ui::NavigationController*>(navigation.get());
        myStatus = std::dynamic_pointer_cast<QXMyStatusViewController>(nav->topViewController());
        // Asking for the view makes the screen load it before the layout pass, so buttons and
        // labels can be read right away.
        myStatus->view();
        ui::TestDriver::layout();
        return *myStatus;
    }
    QString statusButtonText() const
    {
        // Needs openMyStatus to have run, since it reads through myStatus. If the tagged view is
        // missing or is not a label, the result is a null string.
        auto* label = dynamic_cast<ui::Label*>(myStatus->statusChangeButton()->viewWithTag(QXMyStatusViewController::kStatusLabelTag));
        return label ? label->text() : QString();
    }
    // The rows of a status list that carry the check mark, by label.
    static QStringList tickedRows(ui::TableView* table)
    {
        QStringList ticked;
        ui::TestDriver::layout();
        for (qsizetype row = 0; row < table->numberOfRowsInSection(0); ++row) {
            ui::TableViewCell* cell = table->cellForRowAtIndexPath(ui::IndexPath(row, 0));
            auto* mark = cell ? dynamic_cast<ui::ImageView*>(cell->accessoryView()) : nullptr;
            // The tick is told by its image name, which must begin with "checked". A row with no
            // accessory view, or with one that is not an image, counts as not ticked.
            if (mark && mark->image().name().startsWith(QStringLiteral("checked")))
                ticked << cell->textLabel()->text();
        }
        return ticked;
    }
    static QStringList rowTexts(ui::TableView* table)
    {
        QStringList texts;
        ui::TestDriver::layout();
        for (qsizetype row = 0; row < table->numberOfRowsInSection(0); ++row)
            if (ui::TableViewCell* cell = table->cellForRowAtIndexPath(ui::IndexPath(row, 0)))
                texts << cell->textLabel()->text();
        return texts;
    }
    // The (status, description) pairs of the status packets the IM server received.
    std::vector<std::pair<quint32, QString>> sentStatuses() const
    {
        // Goes through all the sessions the server has had, so packets from before a new sign-in
        // are still in the list. Compare counts before and after an action instead of expecting a
        // fixed number.
        std::vector<std::pair<quint32, QString>> out;
        for (const auto* session : server.sessions())
            for (const peer::IMFrame& frame : session->receivedOfType(kStatusPacket)) {
                // The status is in the low byte of the first four bytes, read as little-endian. A
                // word of 0x4015, for example, gives 0x15, which is 21.
                const quint32 word = qFromLittleEndian<quint32>(frame.body.constData());
                QString text;
                // The text is not decoded. The bytes from offset 8 are compared with the encoded
                // form of an empty string and of lastTyped, and a description that matches neither
                // comes back as empty.
                for (const QString& candidate : {QStringLiteral(""), lastTyped})
                    if (frame.body.mid(8) == QXNetwork::QX_dataWithStringParam(candidate))
                        text = candidate;
                out.emplace_back(word & 0xFF, text);
            }
        return out;
    }
    QStringList history() { return context->historyStatusManager()->getHistoryStatusesForUserId(kOwnNumber.toLongLong()); }

    std::shared_ptr<StandInAvatars> avatars = std::make_shared<StandInAvatars>();
    std::shared_ptr<ui::ViewController> navigation;
    std::shared_ptr<QXMyStatusViewController> myStatus;
    QString lastTyped;
};

} // namespace status_test
