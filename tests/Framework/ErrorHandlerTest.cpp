/*
 * Checks an error handler from two sides: the texts it finds for a domain and code, and the way it
 * turns queued errors into alerts. The lookup test registers texts in several calls and reads them
 * back as errors. The alert test queues errors first, then alternates between running the event
 * loop until an alert appears and dismissing it, which brings up the next. The helper upssAlerts
 * recognises the alerts by their title, so a changed title would leave the second test waiting for
 * nothing.
 */
#include "Framework/QXFramework/QXErrorHandler/QXErrorHandler.h"
#include "platform/ui/AlertView.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace errorhandler_test {

TEST(ErrorHandler, ErrorTextsByDomainAndCode)
{
    QXErrorHandler handler;
    handler.registerErrorsForDomain({{1, QStringLiteral("one")}, {2, QStringLiteral("two")}}, QStringLiteral("D"));
    // A second registration for a domain adds to the first: code 1 keeps "one", code 2 changes to
    // "dwa" and code 3 is new.
    handler.registerErrorsForDomain({{2, QStringLiteral("dwa")}, {3, QStringLiteral("trzy")}}, QStringLiteral("D"));
    handler.registerErrorsForDomain({{1, QStringLiteral("other")}}, QStringLiteral("E"));

    const struct {
        const char* domain;
        int code;
        const char* text;
    } cases[] = {
        {"D", 1, "one"}, {"D", 2, "dwa"}, {"D", 3, "trzy"}, {"D", 4, ""}, {"E", 1, "other"}, {"F", 1, ""},
    };
    for (const auto& c : cases) {
        // An unknown code or domain still gives an error with both filled in, just with an empty
        // description.
        const fnd::Error error = handler.errorForDomainAndErrorCode(QString::fromLatin1(c.domain), c.code);
        EXPECT_EQ(error.domain, QString::fromLatin1(c.domain));
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.description, QString::fromLatin1(c.text)) << c.domain << c.code;
    }
}

// The alerts of the handler on screen now.
std::vector<ui::AlertView*> upssAlerts()
{
    std::vector<ui::AlertView*> shown;
    for (ui::AlertView* alert : ui::AlertView::visibleAlertViews())
        if (alert->title() == QStringLiteral("Upss..."))
            shown.push_back(alert);
    return shown;
}

TEST(ErrorHandler, ShowsOneAlertAtATimeInOrder)
{
    auto handler = std::make_shared<QXErrorHandler>();
    handler->handleError(fnd::Error(QStringLiteral("D"), 1, QStringLiteral("pierwszy")));
    handler->handleError(std::nullopt);
    handler->handleError(fnd::Error(QStringLiteral("D"), 2)); // nothing to show: never queued
    handler->handleError(fnd::Error(QStringLiteral("D"), 3, QStringLiteral("drugi")));
    handler->handleError(fnd::Error(QStringLiteral("D"), 4, QStringLiteral("trzeci")));
    // The count is read before the event loop runs, so the first error is still waiting as well.
    EXPECT_EQ(handler->queuedErrorCount(), 3u);

    for (const char* expected : {"pierwszy", "drugi", "trzeci"}) {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(qxtest::runUntil([] { return !upssAlerts().empty(); }));
        // Extra events are handled here so that a second alert shown too early would be caught by
        // the size check.
        qxtest::drainEvents();
        const auto shown = upssAlerts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->message(), QString::fromUtf8(expected));
        ASSERT_EQ(shown[0]->numberOfButtons(), 1);
        EXPECT_EQ(shown[0]->buttonTitleAtIndex(0), QStringLiteral("OK"));
        shown[0]->dismissWithClickedButtonIndexAnimated(0, false);
        // The next alert may already be up when the old one goes, so a different first alert also
        // ends the wait.
        ASSERT_TRUE(qxtest::runUntil([&] { return upssAlerts().empty() || upssAlerts()[0] != shown[0]; }));
    }
    qxtest::drainEvents();
    EXPECT_EQ(handler->queuedErrorCount(), 0u);
    EXPECT_TRUE(upssAlerts().empty());
}

} // namespace errorhandler_test
