#include "tests/app/DemoTestSupport.h"

#include "modules/life/QXLifeManager.h"
#include "modules/life/QXLifeModuleController.h"
#include "shell/QXModuleController.h"
#include "tests/peer/DemoLife.h"
#include "tests/peer/LifeService.h"
#include "tests/modules/life/RecordingLifeDelegate.h"

namespace app_test {
namespace {

using life_test::RecordingLifeDelegate;

using DemoLifeTest = DemoSignedInTest;

TEST_F(DemoLifeTest, TheFeedLoadsAndTheDemosLikesAndCommentsArePushedToTheManager)
{
    EXPECT_TRUE(QXModuleController::isURLSchemeHandled(QStringLiteral("qx-life")));
    const auto module = std::dynamic_pointer_cast<QXLifeModuleController>(
        QXModuleController::moduleControllerForURLSchemeInContext(QStringLiteral("qx-life"), context()));
    ASSERT_TRUE(module);
    const auto manager = module->lifeManager();
    EXPECT_EQ(module->lifeManager(), manager);
    auto recorder = std::make_shared<RecordingLifeDelegate>();
    manager->addDelegate(recorder);

    manager->requestRankChannelEventsForUINWithLimit(profile()->qxId(), 20);
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 1; }));
    EXPECT_EQ(manager->events().size(), 20);
    manager->requestRankChannelEventsForUINWithLimitBeforeId(profile()->qxId(), 20, *manager->events().back()->event_id());
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 2; }));
    // Each page starts with the last event of the one before.
    EXPECT_EQ(manager->events().size(), 39);
    manager->requestRankChannelEventsForUINWithLimitBeforeId(profile()->qxId(), 20, *manager->events().back()->event_id());
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 3; }));
    EXPECT_EQ(manager->events().size(), peer::DemoLife::kEventCount);

    manager->postStatus(QStringLiteral("Cześć wszystkim!"));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 4; }));
    EXPECT_EQ(recorder->heard.back(), QStringLiteral("posted event {\"result\":{\"status\":0}}"));
    EXPECT_EQ(demo->life().service().feed().first().toObject().value(QStringLiteral("message")).toString(),
              QStringLiteral("Cześć wszystkim!"));

    // A demo contact likes, then comments, a minute apart; each arrives pushed and is asked for.
    clock->advance(fnd::seconds(peer::DemoLife::kActivitySeconds));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 5; }));
    EXPECT_TRUE(recorder->heard.back().startsWith(QStringLiteral("likes "))) << recorder->heard.back().toStdString();
    clock->advance(fnd::seconds(peer::DemoLife::kActivitySeconds));
    ASSERT_TRUE(qxtest::runUntil([&] { return recorder->heard.size() == 6; }));
    EXPECT_TRUE(recorder->heard.back().startsWith(QStringLiteral("comments "))) << recorder->heard.back().toStdString();
}

} // namespace
} // namespace app_test
