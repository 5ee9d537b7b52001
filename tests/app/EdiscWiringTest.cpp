// The desktop client ends the profile's e-disc session when the application delegate says the
// profile signed out, became unavailable or lost its link at the end of the background time.
#include "tests/modules/edisc/EdiscTestSupport.h"

#include "app/QXDesktopNeighbours.h"

namespace {

using EdiscWiringTest = edisc_test::EdiscSendingTest;

TEST_F(EdiscWiringTest, TheEndOfTheProfilesSessionSignsOutOfTheEdiscAndTheNextFileSignsInAgain)
{
    profile->setAccessToken(edisc_test::kToken);
    manager->sendFileFileNameToRecipient(QByteArray(4, 'a'), QStringLiteral("a.jpg"), 2000);
    ASSERT_TRUE(uploaded(1));
    ASSERT_TRUE(manager->isUserLogged());

    QXDesktopNeighbours().ediscLogout(context);
    EXPECT_FALSE(manager->isUserLogged());
    ASSERT_TRUE(qxtest::runUntil([&] { return !service.fixture().requestsForPath(QStringLiteral("/signout")).isEmpty(); }));

    manager->sendFileFileNameToRecipient(QByteArray(3, 'b'), QStringLiteral("b.jpg"), 2000);
    ASSERT_TRUE(uploaded(2));
    EXPECT_EQ(service.signIns(), 2);
    EXPECT_EQ(service.unauthorizedAnswers(), 0) << "the new file does not ride on the ended session";

    // Without a context (no profile yet) nothing happens.
    QXDesktopNeighbours().ediscLogout(nullptr);
}

} // namespace
