/*
 * Builds the ground for tests of the invitations client on top of the messages fixture.
 * extraMakers() adds the contacts manager and the invitations module to the context, SetUp()
 * points the client at the service member, and signInWithToken() gives the profile the token which
 * that service was built with. Answers arrive in the shared recorder, which makeClient() hands to
 * the client and answered() waits on.
 */
#pragma once

#include "tests/modules/chats/MessagesTestSupport.h"

#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/contacts/card/QXContactNeighbours.h"
#include "modules/status/QXExtendedStatusKinds.h"
#include "modules/invitations/QXInvitationsAPI.h"
#include "modules/invitations/QXInvitationsList.h"
#include "modules/invitations/QXInvitationsModule.h"
#include "tests/modules/invitations/RecordingInvitationsDelegate.h"

#include "platform/ui/AlertView.h"
#include "tests/peer/InvitationsService.h"

#include <gtest/gtest.h>

namespace invitations_test {

using namespace messages_test;

inline const QString kToken = QStringLiteral("invitations-token");
inline const QString kSendingFailed =
    QStringLiteral("Wystąpił błąd pod czas wysyłania zaproszenia. Spróbuj ponownie za chwilę.");

// The profile (12345) with its messages controller, contact list and invitations, whose
// configuration names the loopback invitations service; signIn() connects it.
class InvitationsTest : public MessagesTest {
protected:
    void extraMakers(QXContextMemberMakers& makers) override
    {
        QXExtendedStatusKinds::registerKinds();
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
        qxInstallInvitations(makers);
    }
    void SetUp() override
    {
        MessagesTest::SetUp();
        configurationService.setAPIURL(QStringLiteral("invitations"), service.baseURL().toString());
    }
    void TearDown() override
    {
        // Alerts a test left open are closed here so that they do not reach the next one. The
        // delegate is cleared first, or the dismissal could call back into the code under test.
        for (auto* alert : ui::AlertView::visibleAlertViews()) {
            alert->setDelegate({});
            alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
        }
        MessagesTest::TearDown();
        // The maker is set through a static call and would outlive the fixture otherwise.
        QXContactInvitations::setMaker({});
    }
    void signInWithToken()
    {
        // A failed sign-in returns from here, so the token is never set on an unconnected profile.
        ASSERT_NO_FATAL_FAILURE(signIn());
        profile->setAccessToken(kToken);
    }

    std::shared_ptr<QXInvitationsAPI> makeClient()
    {
        return QXInvitationsAPI::initWithContextAndDelegate(context, recorder);
    }
    QXInvitationsList& list() { return *context->invitationsList(); }
    void addContact(qint32 number, const QString& name)
    {
        const auto manager = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        auto create = std::make_shared<QXContactCreateOperation>();
        // The operation runs straight on the data model. The cast above depends on the maker set
        // in extraMakers(); with another manager type it would give null.
        create->setQxNumber(quint64(number));
        create->setShowName(name);
        create->performOn(*manager->dataModel());
    }
    // Waits for the delegate's next answer.
    bool answered(qsizetype count = 1)
    {
        // The count is the total heard since the recorder was made, not the number of new answers:
        // to wait for a second one, pass 2.
        return qxtest::runUntil([&] { return recorder->heard.size() >= count; });
    }
    QStringList alerts() const
    {
        QStringList out;
        for (auto* alert : ui::AlertView::visibleAlertViews())
            out << alert->title() + QStringLiteral(" / ") + alert->message();
        return out;
    }

    std::shared_ptr<RecordingInvitationsDelegate> recorder = std::make_shared<RecordingInvitationsDelegate>();
    peer::InvitationsService service{QString::number(kOwn), kToken};
};

} // namespace invitations_test
