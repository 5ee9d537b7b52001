// The e-disc file-list screen in its module against the loopback e-disc service, driven by taps:
// what the status bar and back button show in every kind of folder, backing out of a folder
// that is still opening, the footer, the size text and the alerts of failed downloads.
#include "tests/modules/edisc/EdiscScreenTestSupport.h"

namespace edisc_test {
namespace {

// One continuous walk through the disc: each step starts in the folder where the previous one
// ended, so the steps cannot be reordered or removed singly.
TEST_F(EdiscScreenTest, StatusBarAndBackButtonInEveryKindOfFolder)
{
    service.addFolder(QStringLiteral("/me/file/user/b"));
    service.addFile(QStringLiteral("/me/file/user/b/inner"), "i");
    // The %2C is a percent-encoded comma. The number and comma in front of the name do not reach
    // the row: 8%2Cb.jpg is expected as b.jpg at the end of the walk.
    service.addFile(QStringLiteral("/me/file/inbox/7%2Ca.jpg"), "a");
    service.addFile(QStringLiteral("/me/file/outbox/8%2Cb.jpg"), "b");
    service.addFolder(QStringLiteral("/user,2001/file/user/Z"));
    service.addFile(QStringLiteral("/user,2001/file/user/Z/z.txt"), "z");
    // The friend's number and folder must match the /user,2001/.../Z path served above, as tapping
    // the zofia row opens that folder.
    ASSERT_NO_FATAL_FAILURE(addFriend(2001, QStringLiteral("zofia"), QStringLiteral("/Z")));
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_TRUE(screen->statusBar());
    EXPECT_EQ(root->statusBarView, static_cast<ui::View*>(screen->statusBar()));

    // title, add and back are what the screen must show after the move, not before it.
    struct Step {
        const char* open; // "" goes up with the module's back
        const char* title;
        bool add;
        bool back;
    };
    const Step steps[] = {
        {"Moje pliki", "Moje pliki", true, true},
        {"b", "b", true, true},
        {"", "Moje pliki", true, true},
        {"", "Dysk", false, false},
        {"Pliki znajomych", "Pliki znajomych", false, true},
        {"zofia", "zofia", false, true},
        {"", "Pliki znajomych", false, true},
        {"", "Dysk", false, false},
        {"Odebrane", "Odebrane", false, true},
        {"", "Dysk", false, false},
        {"Wysłane", "Wysłane", false, true},
    };
    for (const Step& s : steps) {
        const QString open = QString::fromUtf8(s.open);
        if (open.isEmpty()) {
            const QString before = title();
            module->back();
            // The way up is awaited by a change of title, so a "" step needs a parent titled
            // differently from the folder being left, as "b" and "Moje pliki" are.
            ASSERT_TRUE(qxtest::runUntil([&] { return title() != before; })) << "up from " << before.toStdString();
        } else {
            ASSERT_NO_FATAL_FAILURE(openByTap(open));
        }
        EXPECT_EQ(title(), QString::fromUtf8(s.title)) << s.open;
        EXPECT_EQ(addShown(), s.add) << s.title;
        EXPECT_EQ(root->backVisible, s.back) << s.title;
    }
    // The walk ends in Wysłane, so only the outbox file may be listed; a.jpg from the inbox would
    // mean rows left over from Odebrane.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("b.jpg")});
    EXPECT_TRUE(screen->parameters().value(QStringLiteral("folder")).toString().contains(QStringLiteral("outbox")))
        << "the module reopens in the folder shown";
}

TEST_F(EdiscScreenTest, BackWhileAFolderOpensShowsThePreviousEntriesAtOnce)
{
    service.addFolder(QStringLiteral("/me/file/user/b"));
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    const QStringList before = rows();
    // The exact single row matters below: index 0 is the folder to tap, and before.size(), here 1,
    // is the first index past the end.
    ASSERT_EQ(before, QStringList{QStringLiteral("b")});

    screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), ui::IndexPath(before.size(), 0));
    EXPECT_FALSE(screen->waitingFolderData()) << "a row beyond the count does nothing";

    auto* cell = screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(0, 0));
    ASSERT_TRUE(cell);
    ui::TestDriver::tap(cell);
    // Nothing waits between the tap and the back below, so the listing is still outstanding when
    // the folder is abandoned.
    ASSERT_TRUE(screen->waitingFolderData());
    ASSERT_TRUE(screen->waitingSpinnerView());
    EXPECT_TRUE(screen->fileList().isEmpty()) << "the old rows go at once";
    EXPECT_EQ(title(), QStringLiteral("b"));
    module->back();
    // Checked without running the event loop first: the previous rows and title have to be back by
    // the time back() returns, not after a new listing.
    EXPECT_FALSE(screen->waitingFolderData());
    EXPECT_FALSE(screen->waitingSpinnerView());
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(title(), QStringLiteral("Moje pliki"));
    // Gives a late answer for "b" its chance to arrive, so that the last check covers more than
    // the moment right after back().
    qxtest::drainEvents();
    EXPECT_EQ(rows(), before) << "the abandoned listing does not come back";
}

TEST_F(EdiscScreenTest, BackWhileAFolderOpensLeavesNoTraceOfTheAbandonedFolder)
{
    struct Case {
        const char* name;
        bool cached;        // the folder was opened once before, so the cache holds it
        bool signInWaits;   // the listing waits for a sign-in rather than for its answer
    };
    service.addFolder(QStringLiteral("/me/file/user/b"));
    service.addFile(QStringLiteral("/me/file/user/b/w.txt"), "w");
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    const QStringList before = rows();
    // The order of the cases counts. The uncached case must run before anything has opened "b",
    // and the sign-in case relies on the visit made by the cached case.
    for (const Case& c : {Case{"uncached folder", false, false}, Case{"cached folder", true, false},
                          Case{"listing waiting for the sign-in", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.cached && !c.signInWaits) {
            ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("b")));
            module->back();
            ASSERT_TRUE(qxtest::runUntil([&] { return title() == QStringLiteral("Moje pliki") && rows() == before; }));
        }
        // Either way one answer is held back: that of the sign-in the listing needs after
        // logout(), or that of the listing itself.
        if (c.signInWaits) {
            manager->logout();
            service.injectFault(QStringLiteral("PUT"), QStringLiteral("/signin"), {.stallBeforeHead = true});
        } else {
            service.injectFault(QStringLiteral("GET"), QStringLiteral("/me/file/user/b"), {.stallBeforeHead = true});
        }
        // Earlier cases have already logged requests for "b", so the log is later read only from
        // this position on.
        const qsizetype asked = service.requestLog().size();
        ui::TestDriver::tap(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath(int(before.indexOf(QStringLiteral("b"))), 0)));
        ASSERT_TRUE(screen->waitingFolderData());
        // Waits until the request has reached the service and is held there. Going back sooner
        // could abandon the folder before anything was sent, and the late answer would go
        // untested.
        ASSERT_TRUE(qxtest::runUntil([&] { return service.fixture().stalledAnswers() == 1; }));
        module->back();
        // Released only after back(), so the answer arrives for a folder that is no longer wanted.
        service.fixture().releaseStalled();
        if (c.signInWaits) {
            // The end of the sign-in is when a listing still queued behind it would go out;
            // without this wait the request log check could pass too early.
            ASSERT_TRUE(qxtest::runUntil([&] { return manager->isUserLogged(); }));
        }
        qxtest::drainEvents();
        // Neither an alert, nor the folder from the cache, nor the listing once signed in.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            ADD_FAILURE() << "alert: " << alert->message().toStdString();
        EXPECT_EQ(title(), QStringLiteral("Moje pliki"));
        EXPECT_EQ(rows(), before);
        // The manager's current folder is checked as well as the screen, since the two could
        // disagree. With no folder at all the name is empty and the check fails.
        EXPECT_EQ(manager->folder().value_or(QVariantMap()).value(QStringLiteral("name")).toString(), QStringLiteral("Moje pliki"));
        if (c.signInWaits) {
            // Checked for this case alone: in the others the listing was sent before back(), so
            // its request is rightly in the log.
            EXPECT_FALSE(service.requestLog().mid(asked).contains(QStringLiteral("GET /me/file/user/b")));
        }
        // An alert left open by a failing case would otherwise be reported again by the next one.
        for (auto* alert : ui::AlertView::visibleAlertViews())
            alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
}

TEST_F(EdiscScreenTest, FooterShowsQuotaOrEmptyFolder)
{
    service.setQuota(1999, 0, 2097152);
    service.addFolder(QStringLiteral("/me/file/user/empty"));
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    // The quota comes in its own answer, which may follow the listing, so the text is awaited
    // before it is compared.
    ASSERT_TRUE(qxtest::runUntil([&] { return !screen->footerView()->usedSpaceString().isEmpty(); }));
    EXPECT_EQ(screen->footerView()->mode(), QXEdiscUsedSpaceView::QuotaMode);
    EXPECT_EQ(screen->footerView()->usedSpaceString(), QStringLiteral("2 kB"));
    EXPECT_EQ(screen->footerView()->totalSpaceString(), QStringLiteral("2 MB"));
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("empty")));
    EXPECT_EQ(screen->footerView()->mode(), QXEdiscUsedSpaceView::EmptyFolderMode);
}

// Signing out and in again makes the module and its screen anew while the old ones go later: the
// new screen stays the one the disc reports to, so its "+" and quota line come with the sign-in.
TEST_F(EdiscScreenTest, TheScreenMadeAfterSigningInAgainKeepsHearingTheDisc)
{
    // 1999 bytes show as "2 kB", which differs from the "4 kB" awaited at the end, so the old text
    // cannot satisfy that check.
    service.setQuota(1999, 0, 2097152);
    ASSERT_NO_FATAL_FAILURE(showModule());
    ASSERT_NO_FATAL_FAILURE(openByTap(QStringLiteral("Moje pliki")));
    // These copies keep the old pair alive while showModule() puts new ones in the fixture, so
    // their destruction comes after the new screen has become the client.
    auto oldModule = module;
    auto oldScreen = screen;
    ASSERT_NO_FATAL_FAILURE(showModule());
    const auto manager = context->ediscManager();
    // Established before the old pair is released, so a different client afterwards can only come
    // from their teardown.
    ASSERT_EQ(manager->client(), std::dynamic_pointer_cast<QXEdiscManagerClient>(screen));
    oldScreen.reset();
    oldModule.reset();
    qxtest::drainEvents();
    EXPECT_EQ(manager->client(), std::dynamic_pointer_cast<QXEdiscManagerClient>(screen)) << "the old screen let go of the new";
    // The disc's next report reaches the screen on show.
    service.setQuota(4096, 0, 2097152);
    manager->requestQuota();
    EXPECT_TRUE(qxtest::runUntil([&] { return screen->footerView()->usedSpaceString() == QStringLiteral("4 kB"); }));
}

// The quota line writes sizes as every other size text of the disc: one decimal after a comma,
// a zero decimal dropped ("Używasz 300 MB z 2 GB").
TEST_F(EdiscScreenTest, QuotaSizeTextIsTheDiscsSizeText)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Units step by 1024 and the decimal is rounded, not cut: 2000 / 1024 = 1.953 gives 2,0 and so
    // "2 kB", while 1999999 / 1048576 = 1.907 gives "1,9 MB". 3328599654 lies just under 3.1 GB
    // and still reads "3,1 GB". The largest 64-bit value gives an empty text.
    for (const Case& c : {Case{0, "0 B"}, Case{1023, "1023 B"}, Case{2000, "2 kB"}, Case{2097152, "2 MB"},
                          Case{1999999, "1,9 MB"}, Case{314572800, "300 MB"}, Case{2147483648, "2 GB"},
                          Case{3328599654, "3,1 GB"}, Case{~std::uint64_t(0), ""}})
        EXPECT_EQ(QXEdiscViewControllerIndex::stringWithSizeInBytes(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST_F(EdiscScreenTest, FailedDownloadsAlertByCode)
{
    ASSERT_NO_FATAL_FAILURE(showModule());
    struct Case {
        QString domain;
        int code;
        const char* alert; // "" for none
    };
    const QString userCancelled = QStringLiteral("NSURLErrorDomain");
    // Domain and code together choose the text. A cancelled transfer (-999 in the URL domain) and
    // -2 in the disc's own domain stay silent.
    for (const Case& c : {Case{userCancelled, -999, ""}, Case{kQXEdiscErrDomain, -2, ""},
                          Case{kQXEdiscErrDomain, -1, "Błąd zapisu pliku w cache. Możliwa zbyt mała ilość wolnego miejsca."},
                          Case{kQXEdiscErrDomain, 9, "QX dysk jest pełny, aby dalej z niego korzystać usuń niechciane pliki."},
                          Case{kQXEdiscErrDomain, 3, "Nie udało się pobrać pliku."}}) {
        // The handler is called directly, with no transfer behind it, and the alert is looked up
        // straight after, so it has to be raised within the call.
        screen->fileDownloadedWithError({}, fnd::Error(c.domain, c.code));
        auto* alert = ui::TestDriver::visibleAlertView();
        // No alert becomes a null QString, which Qt compares equal to the empty text of the silent
        // cases.
        EXPECT_EQ(alert ? alert->message() : QString(), QString::fromUtf8(c.alert)) << c.code;
        // Closed without animation so that the next case does not find this alert still visible.
        if (alert)
            alert->dismissWithClickedButtonIndexAnimated(0, false);
    }
}

} // namespace
} // namespace edisc_test
