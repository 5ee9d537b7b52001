/*
 * Checks what happens to contact data already on disk when a contact manager opens it. One test
 * hand-builds a database with a simpler model, saves one contact through the store layer, and then
 * reads it through the manager under test. The other saves through one manager, destroys it
 * together with its context, and reads the same store through a second one. Both rely on the order
 * of steps: the data must be saved and its writer released before the next manager is asked for
 * anything.
 */
#include "tests/modules/contacts/ContactsTestSupport.h"

#include "modules/contacts/QXContactorModel.h"

#include "platform/store/Coordinator.h"
#include "platform/store/Model.h"

namespace contacts_test {
namespace {

// The contact store as earlier versions of the program left it.
class ContactStoreTest : public ContactsTest {
protected:
    // The store made with the model of an earlier version (no attribute ids yet), holding this
    // profile's list at version 7 with one contact.
    void writeEarlierStore()
    {
        // The model is spelled out by hand so that it stays fixed when the program's own model
        // changes. Each relationship is declared on both sides and names its inverse, for example
        // "contacts" on the list and "contactsManager" on the contact, so a rename has to be made
        // in both places.
        auto model = store::Model::create();
        model->addEntity(QXContactorModel::kListEntity)
            .addAttribute(store::Attribute::make(QStringLiteral("uin"), store::AttributeType::String).setIndexed())
            .addAttribute(store::Attribute::make(QStringLiteral("listVersion"), store::AttributeType::Integer64).setDefaultValue(0))
            .addToMany(QStringLiteral("contacts"), QXContactorModel::kContactEntity, QStringLiteral("contactsManager"), store::DeleteRule::Cascade)
            .addToMany(QStringLiteral("cudOperations"), QXContactorModel::kOperationEntity, QStringLiteral("contactsManager"), store::DeleteRule::Cascade);
        model->addEntity(QXContactorModel::kContactEntity)
            .addAttribute(store::Attribute::make(QStringLiteral("cid"), store::AttributeType::Integer64).setIndexed())
            .addAttribute(store::Attribute::make(QStringLiteral("uin"), store::AttributeType::Integer64).setIndexed())
            .addToMany(QStringLiteral("attributes"), QXContactorModel::kAttributeEntity, QStringLiteral("contact"), store::DeleteRule::Cascade)
            .addToOne(QStringLiteral("contactsManager"), QXContactorModel::kListEntity, QStringLiteral("contacts"))
            .addToMany(QStringLiteral("cudOperations"), QXContactorModel::kOperationEntity, QStringLiteral("contact"));
        model->addEntity(QXContactorModel::kAttributeEntity)
            .addAttribute(QStringLiteral("type"), store::AttributeType::String)
            .addAttribute(QStringLiteral("value"), store::AttributeType::String)
            .addToOne(QStringLiteral("contact"), QXContactorModel::kContactEntity, QStringLiteral("attributes"))
            .addToOne(QStringLiteral("cudOperation"), QXContactorModel::kOperationEntity, QStringLiteral("attributes"));
        model->addEntity(QXContactorModel::kOperationEntity)
            .addAttribute(QStringLiteral("identifier"), store::AttributeType::Integer64)
            .addAttribute(QStringLiteral("kind"), store::AttributeType::Integer16)
            .addAttribute(QStringLiteral("cid"), store::AttributeType::Integer64)
            .addToMany(QStringLiteral("attributes"), QXContactorModel::kAttributeEntity, QStringLiteral("cudOperation"), store::DeleteRule::Cascade)
            .addToOne(QStringLiteral("contact"), QXContactorModel::kContactEntity, QStringLiteral("cudOperations"))
            .addToOne(QStringLiteral("contactsManager"), QXContactorModel::kListEntity, QStringLiteral("cudOperations"));
        // finalize, addPersistentStore and save return something that is true on failure, so
        // ASSERT_FALSE here means the step succeeded.
        ASSERT_FALSE(model->finalize());
        auto coordinator = store::Coordinator::create(model);
        // The path must be the one the manager opens, or the test would start from an empty store
        // and find no contact.
        ASSERT_FALSE(coordinator->addPersistentStore(fnd::paths::ensureFolder(fnd::paths::documents()) + QStringLiteral("/Contacter.db")));
        auto context = coordinator->newManagedObjectContext();
        auto list = context->insertNewObjectForEntityForName(QXContactorModel::kListEntity);
        list->setValueForKey(kOwnNumber, QStringLiteral("uin"));
        list->setValueForKey(7, QStringLiteral("listVersion"));
        auto contact = context->insertNewObjectForEntityForName(QXContactorModel::kContactEntity);
        contact->setValueForKey(101, QStringLiteral("cid"));
        contact->setValueForKey(500, QStringLiteral("uin"));
        // Setting the to-one side ties the contact to the list; its inverse is the list's
        // "contacts", which is how the manager comes to find it.
        contact->setObjectForKey(list, QStringLiteral("contactsManager"));
        ASSERT_FALSE(context->save());
    }
};

TEST_F(ContactStoreTest, AStoreOfAnEarlierModelIsKeptButEveryListImportsAgainInFull)
{
    // Has to run before the test first uses manager(), so that the manager meets an existing
    // database. The model, coordinator and context are locals of the helper and are released when
    // it returns.
    writeEarlierStore();
    ASSERT_EQ(manager()->contacts().size(), 1u);
    EXPECT_EQ(manager()->contacts().front()->cid(), 101);
    // The contact with cid 101 survives but the saved version 7 reads as 0. An import from version
    // 0 asks for the whole list, which fills in whatever the earlier model did not hold.
    EXPECT_EQ(manager()->listVersion(), 0);
}

TEST_F(ContactStoreTest, TheListOutlivesItsManager)
{
    addLocalContact(500, QStringLiteral("Ala"), 101);
    manager()->setListVersion(3);
    manager()->saveManagedObjectContext();
    // The fixture's own hold on the list goes first, then the context, so nothing loaded earlier
    // can answer for the second manager. The name and version 3 below can then come only from what
    // was saved.
    listHolder.reset();
    context.reset(); // the context and its manager go
    context = QXContextMutable::initWithProfileManager(profile, registry);
    context->setRootDataManager(root);
    context->setConfiguratorManager(configuration);
    EXPECT_EQ(showNames(manager()->contacts()), QStringList{QStringLiteral("Ala")});
    EXPECT_EQ(manager()->listVersion(), 3);
    EXPECT_TRUE(manager()->isDataReady());
}

} // namespace
} // namespace contacts_test
