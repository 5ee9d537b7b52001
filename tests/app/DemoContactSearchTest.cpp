// The contact list's search as a newcomer uses it on the demo account with many contacts:
// typing and deleting, blanks in the query, Escape, another tab and back, signing out and in.
#include "tests/app/DemoTestSupport.h"

#include "modules/contacts/QXContactDataModel.h"
#include "modules/contacts/list/QXContactsViewControllerIndex.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "shell/QXModuleController.h"
#include "shell/QXRootViewController.h"
#include "tests/peer/TestCertificateAuthority.h"

namespace app_test {
namespace {

constexpr int kContacts = 520;

class DemoContactSearchTest : public DemoTest {
protected:
    void SetUp() override
    {
        DemoTest::SetUp();
        peer::DemoServer::Settings settings;
        settings.contacts = kContacts;
        demo = std::make_unique<peer::DemoServer>(peer::TestCertificateAuthority::shared(), settings);
        ASSERT_NO_FATAL_FAILURE(signIn());
        ASSERT_NO_FATAL_FAILURE(closeLoginAd());
        ASSERT_NO_FATAL_FAILURE(showContacts());
    }
    void TearDown() override
    {
        list.reset(); // before the window its views lie in
        DemoTest::TearDown();
    }
    std::shared_ptr<QXRootViewController> root() const
    {
        return std::dynamic_pointer_cast<QXRootViewController>(delegate->rootViewController());
    }
    void showTab(const QString& url)
    {
        root()->showModuleByIdx(root()->barIndexForURL(url));
        ui::TestDriver::layout();
    }
    // The contacts tab with its whole list.
    void showContacts()
    {
        ASSERT_TRUE(root());
        showTab(QStringLiteral("qx-contacts"));
        const auto module = std::dynamic_pointer_cast<QXModuleController>(root()->activeModuleViewController());
        ASSERT_TRUE(module);
        list = std::dynamic_pointer_cast<QXContactsViewControllerIndex>(module->topQXViewController());
        ASSERT_TRUE(list);
        ASSERT_TRUE(qxtest::runUntil([&] { return list->contacts().size() == std::size_t(kContacts); }));
    }
    // Types into the search bar, key by key, and lets the pass that follows answer.
    void type(const QString& keys)
    {
        ASSERT_TRUE(ui::TestDriver::typeText(list->searchBar(), keys));
        clock->advance(fnd::seconds(QXContactsViewControllerIndex::kSearchPause));
        qxtest::drainEvents();
    }
    QStringList found()
    {
        qxtest::runUntil([&] {
            qxtest::drainEvents();
            return !list->filteredContacts().empty();
        });
        QStringList names;
        for (const auto& contact : list->filteredContacts())
            names << contact->showName();
        return names;
    }
    // Deletes what the bar holds, one backspace a character.
    void deleteAll() { type(QString(list->searchBar()->text().size(), QLatin1Char('\b'))); }
    // What a finger on the middle of the list's area finds: a row of the whole list, not the
    // results of a search.
    bool wholeListUnderFinger() const
    {
        ui::TestDriver::layout();
        ui::TableView* table = list->tableView();
        const QPointF point = ui::TestDriver::screenPoint(table, table->bounds().center());
        ui::Window* shown = ui::Screen::mainScreen().windowForTouchAtPoint(point);
        ui::View* hit = shown ? shown->hitTestWithEvent(shown->convertPointFromScreen(point), nullptr) : nullptr;
        return hit && hit->isDescendantOfView(table) && !list->showsSearchResults()
               && table->numberOfRowsInSection(0) == kContacts;
    }

    std::shared_ptr<QXContactsViewControllerIndex> list;
};

TEST_F(DemoContactSearchTest, ClearingOrLeavingTheSearchBringsTheWholeListBack)
{
    ASSERT_TRUE(wholeListUnderFinger());

    // Typed and deleted: the list is back under the finger.
    type(QStringLiteral("Ech"));
    EXPECT_EQ(found(), QStringList{QStringLiteral("Echo")});
    EXPECT_TRUE(list->showsSearchResults());
    EXPECT_FALSE(wholeListUnderFinger());
    deleteAll();
    EXPECT_TRUE(list->searchBar()->text().isEmpty());
    EXPECT_TRUE(wholeListUnderFinger());

    // Escape leaves the search, whatever it holds.
    type(QStringLiteral("Ech"));
    EXPECT_FALSE(wholeListUnderFinger());
    type(QStringLiteral("\x1b"));
    EXPECT_FALSE(list->isSearchActive());
    EXPECT_TRUE(list->searchBar()->text().isEmpty());
    EXPECT_FALSE(list->searchBar()->isFirstResponder());
    EXPECT_TRUE(wholeListUnderFinger());

    // Emptied, then another tab and back.
    type(QStringLiteral("Ech"));
    deleteAll();
    showTab(QXRootViewController::kRecentURL);
    ASSERT_NO_FATAL_FAILURE(showContacts());
    EXPECT_TRUE(wholeListUnderFinger());

    // Signed out in the middle of a search, then in again.
    type(QStringLiteral("Ech"));
    ASSERT_FALSE(wholeListUnderFinger());
    ASSERT_NO_FATAL_FAILURE(signOutAndIn());
    ASSERT_NO_FATAL_FAILURE(closeLoginAd());
    ASSERT_NO_FATAL_FAILURE(showContacts());
    EXPECT_TRUE(list->searchBar()->text().isEmpty());
    EXPECT_TRUE(wholeListUnderFinger());
}

TEST_F(DemoContactSearchTest, BlanksInTheQuerySeparateWords)
{
    const struct {
        const char* query;
        int count;
        const char* prefix; // of every name found
    } cases[] = {
        {"Kontakt 500", 1, "Kontakt 500"},
        {"Kontakt ", kContacts - peer::DemoServer::kContactCount, "Kontakt "},
        {"kontakt 12", 10, "Kontakt 12"},
        {"500", 1, "Kontakt 500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        type(QString::fromUtf8(c.query));
        const QStringList names = found();
        EXPECT_EQ(names.size(), c.count);
        for (const QString& name : names)
            EXPECT_TRUE(name.startsWith(QString::fromUtf8(c.prefix))) << name.toStdString();
        deleteAll();
    }
}

} // namespace
} // namespace app_test
