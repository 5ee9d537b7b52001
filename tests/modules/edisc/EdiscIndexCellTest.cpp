// The e-disc list row and the used-space line: what a row shows for each kind of entry, which rows
// get the menu button, where its tap is reported, and when the footer draws anything.
#include "tests/modules/edisc/EdiscTestSupport.h"

#include "modules/contacts/QXContactCreateOperation.h"
#include "modules/contacts/QXContactsManagerImpl.h"
#include "modules/edisc/NSDictionary+QXEDiscFile.h"
#include "modules/edisc/QXEdiscCache.h"
#include "modules/edisc/QXEdiscIndexViewCell.h"
#include "modules/edisc/QXEdiscUsedSpaceView.h"

#include "Framework/QXFramework/QXCategories/NSString+DateStyle.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"

#include <QImage>

namespace edisc_test {
namespace {

// The node id is "n-" plus the name, so entries with different names get different ids. A file
// entry also gets a size and a modification time, both stored as strings, while folders and
// symlinks get neither. An empty flag list leaves the flags key out altogether, so a plain entry
// has no such key rather than an empty list.
QVariantMap entry(const QString& name, const QString& type, const QXEdiscPath& path, const QStringList& flags = {})
{
    QVariantMap e = QXEDiscFile::dictionaryWithNamePathTypeNodeId(name, path, type, QStringLiteral("n-") + name);
    if (!flags.isEmpty())
        e.insert(QXEDiscFile::kFlagsKey, flags);
    if (type == QStringLiteral("file")) {
        e.insert(QXEDiscFile::kFileSizeKey, QStringLiteral("1536"));
        e.insert(QStringLiteral("mod_time"), QStringLiteral("1700000000"));
    }
    return e;
}

QXEdiscPath ownPath(const QString& path)
{
    return QXEdiscPath::pathWithNameSlotScopePath(QStringLiteral("me"), QStringLiteral("user"), path);
}

// Differs from ownPath only in the name part, which carries another user's number in place of
// "me". The scope is "user" in both.
QXEdiscPath friendsPath(const QString& path)
{
    return QXEdiscPath::pathWithNameSlotScopePath(QStringLiteral("user,2001"), QStringLiteral("user"), path);
}

// Builds rows outside a table, from plain dictionaries and the fixture's manager, so a test
// controls a row through just two things: the entry it passes and the state it has put the manager
// in beforehand.
class EdiscIndexCellTest : public EdiscTest {
protected:
    void extraMakers(QXContextMemberMakers& makers) override
    {
        // addContact casts the context's contacts manager to this concrete class to reach its data
        // model, so the context has to be built with this maker.
        makers.contactsManager = QXContactsManagerImpl::contextMemberMaker();
    }
    // Runs the create operation straight on the data model, so the contact is there when the call
    // returns. A fatal assertion in here leaves only this helper, which is why the caller wraps
    // the call in ASSERT_NO_FATAL_FAILURE.
    void addContact(qint64 number, const QString& name)
    {
        const auto contacts = std::dynamic_pointer_cast<QXContactsManagerImpl>(context->contactsManager());
        ASSERT_TRUE(contacts);
        auto create = std::make_shared<QXContactCreateOperation>();
        create->setQxNumber(quint64(number));
        create->setShowName(name);
        create->performOn(*contacts->dataModel());
    }
    // The cell is first set up for a folder or a non-folder, then filled from the entry. The
    // manager is passed as the icon provider, and the frame is fixed so that layout has a definite
    // width to work with.
    std::unique_ptr<QXEdiscIndexViewCell> filled(const QVariantMap& e)
    {
        auto cell = std::make_unique<QXEdiscIndexViewCell>(ui::TableViewCellStyle::Subtitle, QStringLiteral("cell"));
        cell->setFrame(QRectF(0, 0, 320, 44));
        cell->configure(QXEDiscFile::isFolder(e));
        cell->configureWithDictIconProvider(e, *manager);
        return cell;
    }
    // Builds a new cell on each call, so the answer reflects the manager's folder mode and current
    // folder at that moment. A test has to set those before it asks.
    bool hasMenuButton(const QVariantMap& e) { return filled(e)->accessoryView() != nullptr; }
};

TEST_F(EdiscIndexCellTest, PartsAreFoundByTagWithTheirFonts)
{
    auto cell = filled(entry(QStringLiteral("foto.jpg"), QStringLiteral("file"), ownPath(QStringLiteral("/foto.jpg"))));
    auto* name = dynamic_cast<ui::Label*>(cell->viewWithTag(QXEdiscIndexViewCell::NameTag));
    auto* size = dynamic_cast<ui::Label*>(cell->viewWithTag(QXEdiscIndexViewCell::SizeTag));
    auto* date = dynamic_cast<ui::Label*>(cell->viewWithTag(QXEdiscIndexViewCell::DateTag));
    ASSERT_TRUE(name && size && date);
    EXPECT_TRUE(cell->viewWithTag(QXEdiscIndexViewCell::IconTag));
    EXPECT_EQ(name->text(), QStringLiteral("foto.jpg"));
    // The entry's size is 1536 bytes, and 1536 / 1024 = 1.5, written with a decimal comma.
    EXPECT_EQ(size->text(), QStringLiteral("1,5 kB"));
    // The expected text is made from the same second count as the entry's mod_time and in local
    // time, so the test holds in whatever time zone it runs.
    EXPECT_EQ(date->text(), stringWithDateAndStyle(QDateTime::fromSecsSinceEpoch(1700000000), 3));
    EXPECT_EQ(name->font(), ui::Font::boldSystemFontOfSize(12));
    EXPECT_EQ(size->font(), ui::Font::systemFontOfSize(12));

    // The cell is in no window here, so the test asks for the layout itself before it compares
    // frames.
    cell->layoutSubviews();
    EXPECT_LT(date->frame().right(), size->frame().left()) << "the date comes first, then the size";
    EXPECT_DOUBLE_EQ(size->frame().left() - date->frame().right(), 5);
}

TEST_F(EdiscIndexCellTest, FileNamesCarryTheKnownPartnersShowName)
{
    ASSERT_NO_FATAL_FAILURE(addContact(2001, QStringLiteral("Ala")));
    struct Case {
        const char* key;
        const char* number;
        const char* shown;
    };
    // Number 2001 has a contact, so its show name goes in front whether it stands under "sender"
    // or "recipient". Number 2999 has none and leaves the bare file name, as does an entry with
    // neither key.
    for (const Case& c : {Case{"sender", "2001", "Ala: foto.jpg"}, Case{"recipient", "2001", "Ala: foto.jpg"},
                          Case{"sender", "2999", "foto.jpg"}, Case{"", "", "foto.jpg"}}) {
        QVariantMap e = entry(QStringLiteral("foto.jpg"), QStringLiteral("file"), ownPath(QStringLiteral("/foto.jpg")));
        // An empty key string marks the case without a partner, and nothing is inserted for it.
        if (*c.key)
            e.insert(QString::fromLatin1(c.key), QString::fromLatin1(c.number));
        e.insert(QXEDiscFile::kDisplayNameKey, QStringLiteral("foto.jpg"));
        EXPECT_EQ(filled(e)->name(), QString::fromUtf8(c.shown)) << c.key << " " << c.number;
    }
}

TEST_F(EdiscIndexCellTest, IconsAndSecondLineByKind)
{
    auto& icons = QXEdiscManager::iconProvider();
    struct Case {
        QVariantMap e;
        ui::Image icon;
        bool secondLine;
        // Takes the value of secondLine when a case lists only three values, so a file row expects
        // both size and date and a folder row neither. It must stay declared after secondLine,
        // because members are initialized in order of declaration.
        bool dated = secondLine;
    };
    QVariantMap undated = entry(QStringLiteral("f.txt"), QStringLiteral("file"), ownPath(QStringLiteral("/f.txt")));
    undated.remove(QStringLiteral("mod_time"));
    // Either "public" with "friends" or "friends" alone gives the public folder icon; a folder
    // without flags gets the plain one.
    const QList<Case> cases{
        {entry(QStringLiteral("a"), QStringLiteral("folder"), ownPath(QStringLiteral("/a")), {QStringLiteral("public"), QStringLiteral("friends")}),
         icons.publicFolderIcon(), false},
        {entry(QStringLiteral("b"), QStringLiteral("folder"), ownPath(QStringLiteral("/b")), {QStringLiteral("friends")}),
         icons.publicFolderIcon(), false},
        {entry(QStringLiteral("c"), QStringLiteral("folder"), ownPath(QStringLiteral("/c"))), icons.folderIcon(), false},
        {entry(QStringLiteral("d"), QStringLiteral("symlink"), ownPath(QStringLiteral("/d"))), icons.symlinkIcon(), false},
        {entry(QStringLiteral("e.jpg"), QStringLiteral("file"), ownPath(QStringLiteral("/e.jpg"))),
         icons.iconWithFileName(QStringLiteral("e.jpg")), true},
        // No date from the service: none shown, not the first day of 1970.
        {undated, icons.iconWithFileName(QStringLiteral("f.txt")), true, false},
    };
    for (const Case& c : cases) {
        auto cell = filled(c.e);
        EXPECT_TRUE(cell->icon() == c.icon) << QXEDiscFile::name(c.e).toStdString();
        EXPECT_EQ(!cell->size().isEmpty(), c.secondLine) << QXEDiscFile::name(c.e).toStdString();
        EXPECT_EQ(!cell->date().isEmpty(), c.dated) << QXEDiscFile::name(c.e).toStdString();
    }
}

TEST_F(EdiscIndexCellTest, MenuButtonFollowsTheFolderKind)
{
    // In the user's own folder, files and plain folders have the button, but a folder flagged
    // "public" or "friends" does not.
    manager->setFolderMode(QXEdiscFolderModeUser);
    EXPECT_TRUE(hasMenuButton(entry(QStringLiteral("f"), QStringLiteral("file"), ownPath(QStringLiteral("/f")))));
    EXPECT_TRUE(hasMenuButton(entry(QStringLiteral("g"), QStringLiteral("folder"), ownPath(QStringLiteral("/g")))));
    EXPECT_FALSE(hasMenuButton(
        entry(QStringLiteral("p"), QStringLiteral("folder"), ownPath(QStringLiteral("/p")), {QStringLiteral("public")})));
    EXPECT_FALSE(hasMenuButton(
        entry(QStringLiteral("q"), QStringLiteral("folder"), ownPath(QStringLiteral("/q")), {QStringLiteral("friends")})));

    manager->setFolderMode(QXEdiscFolderModeInbox);
    EXPECT_TRUE(hasMenuButton(entry(QStringLiteral("i"), QStringLiteral("file"),
                                    QXEdiscPath::pathWithNameSlotScopePath(QStringLiteral("me"), QStringLiteral("inbox"),
                                                                           QStringLiteral("/i")))));

    // In this mode the entry alone does not decide: the same dictionary is tried without a current
    // folder and then with one.
    manager->setFolderMode(QXEdiscFolderModeFriends);
    const QVariantMap inFriends = entry(QStringLiteral("x"), QStringLiteral("file"), friendsPath(QStringLiteral("/d/x")));
    ASSERT_FALSE(manager->folder());
    EXPECT_FALSE(hasMenuButton(inFriends)) << "no current folder yet";

    QVariantMap folder = entry(QStringLiteral("d"), QStringLiteral("folder"), friendsPath(QStringLiteral("/d")));
    // The folder dictionary carries its child in the children list, and it is put into the cache
    // before the manager is told to load from there. After that the manager has a current folder.
    folder.insert(QXEDiscFile::kChildrenKey, QVariantList{inFriends});
    ASSERT_TRUE(manager->cache().cacheFileOrFolderDictionary(folder));
    manager->loadFileListFromCache(folder);
    ASSERT_TRUE(manager->folder());
    // Sets the mode again after the load, so the last check differs from the earlier one just by
    // the current folder.
    manager->setFolderMode(QXEdiscFolderModeFriends);
    EXPECT_TRUE(hasMenuButton(inFriends));
}

// Serves five file rows named f0 to f4 and notes the row number of each accessory tap the table
// reports.
class Rows final : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    Rows(std::shared_ptr<QXEdiscManager> manager) : manager_(std::move(manager)) {}
    qsizetype tableViewNumberOfRowsInSection(ui::TableView*, qsizetype) override { return 5; }
    ui::TableViewCell* tableViewCellForRowAtIndexPath(ui::TableView* table, const ui::IndexPath& path) override
    {
        auto* cell = new QXEdiscIndexViewCell(ui::TableViewCellStyle::Subtitle, QStringLiteral("row"));
        const QString name = QStringLiteral("f%1").arg(path.row());
        cell->configure(false);
        cell->configureWithDictIconProvider(entry(name, QStringLiteral("file"), ownPath(QLatin1Char('/') + name)), *manager_);
        cell->setParentTableView(table);
        return cell;
    }
    void tableViewAccessoryButtonTappedForRowWithIndexPath(ui::TableView*, const ui::IndexPath& path) override
    {
        tapped << path.row();
    }
    QList<qsizetype> tapped;

private:
    // Shared ownership keeps the manager alive as long as the table may still ask for cells, since
    // each cell is filled from it.
    std::shared_ptr<QXEdiscManager> manager_;
};

TEST_F(EdiscIndexCellTest, MenuButtonReportsItsOwnRow)
{
    // Animations are a global setting, so they are switched back on at the end for the tests that
    // follow.
    ui::View::setAnimationsEnabled(false);
    auto window = std::make_unique<ui::Window>();
    window->makeKeyAndVisible();
    auto rows = std::make_shared<Rows>(manager);
    auto* table = new ui::TableView(QRectF(0, 0, 320, 400));
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    table->reloadData();
    ui::TestDriver::layout();
    // Rows count from 0, so row 2 is the third one.
    auto* third = table->cellForRowAtIndexPath(ui::IndexPath(2, 0));
    ASSERT_TRUE(third && third->accessoryView());
    ui::TestDriver::tap(third->accessoryView());
    // Comparing the whole list checks two things at once: the tap was reported exactly once, and
    // for row 2.
    EXPECT_EQ(rows->tapped, QList<qsizetype>{2});
    // The window goes while rows is still held. Left to the end of the scope, rows would be
    // released first, because locals are destroyed in reverse order.
    window.reset();
    ui::View::setAnimationsEnabled(true);
}

TEST_F(EdiscIndexCellTest, UsedSpaceLineDrawsOnlyWhatItHas)
{
    // Renders the view to an image and stops at the first pixel that is not fully transparent, so
    // text of whatever colour counts as drawn.
    const auto painted = [](QXEdiscUsedSpaceView& view) {
        const QImage image = ui::TestDriver::renderView(&view);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
        return false;
    };
    QXEdiscUsedSpaceView view(QRectF(0, 0, 320, 100));
    EXPECT_EQ(view.mode(), 0);
    view.setTotalSpaceString(QStringLiteral("2.0 GB"));
    EXPECT_FALSE(painted(view)) << "an empty used-space text draws nothing";
    view.setUsedSpaceString(QStringLiteral("1.0 MB"));
    EXPECT_TRUE(painted(view));
    // Both texts are still set here, so it is mode 2 alone that leaves the view blank.
    view.setMode(2);
    EXPECT_FALSE(painted(view));
    view.setMode(1);
    EXPECT_TRUE(painted(view)) << "the empty-folder line";
}

} // namespace
} // namespace edisc_test
