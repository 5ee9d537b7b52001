/*
 * Checks key-value observing, value bindings and key-path lookup on a small model whose setters
 * announce a change before and after writing the field. A typical test registers a Recorder or a
 * closure, changes the model, then compares the collected notices with the expected ones.
 * Registrations made with addObserver end through removeObserver or with either party's
 * destruction, while those made through observe also end when the returned Observation is reset.
 * The later tests pin down order: nested changes, registrations made in the middle of a change,
 * and teardown during delivery. The binding tests reuse the same model as a source and push its
 * values into a Badge or a closure.
 */
#include "platform/foundation/KeyValueBinding.h"
#include "platform/foundation/Observable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using fnd::IndexSet;
using fnd::KeyValueChange;
using fnd::ObservingOption;
using fnd::ObservingOptions;

// A model with a plain key, a to-one relation, an ordered and an unordered to-many relation,
// and keys made up at run time (answered from `extra`).
class Person : public fnd::Observable {
public:
    QString name;
    // Shared ownership keeps the related person alive, so two persons set as each other's buddy
    // would never be freed.
    std::shared_ptr<Person> buddy;
    QVariantList items;
    // Unordered in meaning but stored as a list, so comparing it with == still depends on the
    // order of insertion.
    QVariantList tags;
    QVariantMap extra;
    // Filled by the add hook below, one entry per call. For the path "buddy.qx-chats" this object
    // records just "buddy", and the buddy records "qx-chats".
    std::vector<QString> addedKeys;

    // Observers read values through this lookup, so a new member needs a branch here. Without one,
    // its key falls through to the base class and ends in `extra`, which knows nothing of the
    // member.
    QVariant valueForKey(const QString& key) const override
    {
        if (key == QLatin1String("name"))
            return name;
        // The pointer is wrapped in a variant that keeps the object reachable, which lets a key
        // path continue through it; objectFromVariant gives the same pointer back.
        if (key == QLatin1String("buddy"))
            return fnd::variantFromObject(buddy);
        if (key == QLatin1String("items"))
            return items;
        if (key == QLatin1String("tags"))
            return tags;
        return Observable::valueForKey(key);
    }
    // A key that was never inserted gives an invalid QVariant, not an error.
    QVariant valueForUndefinedKey(const QString& key) const override { return extra.value(key); }
    // Writing by key goes through setName so that it is announced like a direct call. Assigning
    // the member here would leave observers and bindings unaware of the change.
    void setValueForKey(const QVariant& value, const QString& key) override
    {
        if (key == QLatin1String("name"))
            setName(value.toString());
        else
            Observable::setValueForKey(value, key);
    }

    void setName(const QString& value) { changeValueForKey(QStringLiteral("name"), name, value); }
    void setBuddy(std::shared_ptr<Person> value) { changeValueForKey(QStringLiteral("buddy"), buddy, std::move(value)); }
    // The indexes are the places the values occupy after the insertion: two values at 1 give {1,
    // 2}. `at` may equal the current size, which appends.
    void insertItems(qsizetype at, const QVariantList& values)
    {
        const auto indexes = IndexSet::fromRange(at, values.size());
        willChangeValuesAtIndexesForKey(KeyValueChange::Insertion, indexes, QStringLiteral("items"));
        // Adding i keeps the given order: n1 and n2 put at 1 into a b c give a n1 b c, then a n1
        // n2 b c. Inserting at a fixed place would reverse them.
        for (qsizetype i = 0; i < values.size(); ++i)
            items.insert(at + i, values.at(i));
        didChangeValuesAtIndexesForKey(KeyValueChange::Insertion, indexes, QStringLiteral("items"));
    }
    // The index is the place before the removal and must exist. The first announcement has to
    // precede removeAt, because the departing value can be read from the list only until then.
    void removeItem(qsizetype at)
    {
        const auto indexes = IndexSet::fromIndex(at);
        willChangeValuesAtIndexesForKey(KeyValueChange::Removal, indexes, QStringLiteral("items"));
        items.removeAt(at);
        didChangeValuesAtIndexesForKey(KeyValueChange::Removal, indexes, QStringLiteral("items"));
    }
    // The length stays the same, so one index serves for both the old and the new value. The place
    // must already exist, since operator[] does not grow the list.
    void replaceItem(qsizetype at, const QVariant& value)
    {
        const auto indexes = IndexSet::fromIndex(at);
        willChangeValuesAtIndexesForKey(KeyValueChange::Replacement, indexes, QStringLiteral("items"));
        items[at] = value;
        didChangeValuesAtIndexesForKey(KeyValueChange::Replacement, indexes, QStringLiteral("items"));
    }
    // Objects are named by value, as an unordered collection has no indexes to give. A kind other
    // than Insertion is handled as a removal. Inserting does not look for an equal tag already
    // present, while removing takes out every equal copy.
    void mutateTags(KeyValueChange::Kind kind, const QVariantList& objects)
    {
        willChangeValueForKeyWithSetMutationUsingObjects(QStringLiteral("tags"), kind, objects);
        for (const auto& o : objects) {
            if (kind == KeyValueChange::Insertion)
                tags.append(o);
            else
                tags.removeAll(o);
        }
        didChangeValueForKeyWithSetMutationUsingObjects(QStringLiteral("tags"), kind, objects);
    }
    // No setter exists for a key made up at run time, so the change is announced by hand. The
    // write sits between the two calls so that the old value can still be read at the first and
    // the new one at the second.
    void setExtra(const QString& key, const QVariant& value)
    {
        willChangeValueForKey(key);
        extra.insert(key, value);
        didChangeValueForKey(key);
    }

protected:
    void didAddObserverForKey(const QString& key, ObservingOptions) override { addedKeys.push_back(key); }
};

// Keeps a copy of the change so that it can be inspected after delivery. The object and context
// pointers are borrowed and serve for comparing identity.
struct Notice {
    QString keyPath;
    fnd::Observable* object = nullptr;
    KeyValueChange change;
    void* context = nullptr;
};

class Recorder : public fnd::KeyValueObserver {
public:
    std::vector<Notice> notices;
    std::function<void(const Notice&)> onNotice;

    void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, fnd::Observable* object,
                                                     const KeyValueChange& change, void* context) override
    {
        notices.push_back({keyPath, object, change, context});
        // The notice is stored before the hook runs, so the hook already sees it counted. The
        // reference points into the vector: a hook that causes another notice to the same recorder
        // must not use it afterwards, as growth may move the elements.
        if (onNotice)
            onNotice(notices.back());
    }
};

QVariantList strings(std::initializer_list<const char*> values)
{
    QVariantList list;
    for (const char* v : values)
        list.append(QString::fromUtf8(v));
    return list;
}

// Runs the same change, "Ala" to "Ola", under each set of options. Options decide both how many
// notices arrive and which values they carry; a value that was not asked for is an invalid
// QVariant.
TEST(Observable, OptionsShapeTheNotices)
{
    struct Case {
        const char* name;
        ObservingOptions options;
        int expectedNotices; // for one change, plus the initial notice
        bool initialFirst;
        bool priorFirst;
    };
    const Case cases[] = {
        {"none", {}, 1, false, false},
        {"new", ObservingOption::New, 1, false, false},
        {"old", ObservingOption::Old, 1, false, false},
        {"new+old", ObservingOption::New | ObservingOption::Old, 1, false, false},
        {"prior+old+new", ObservingOption::Prior | ObservingOption::Old | ObservingOption::New, 2, false, true},
        {"initial+new", ObservingOption::Initial | ObservingOption::New, 2, true, false},
        {"initial alone", ObservingOption::Initial, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Person person;
        person.name = QStringLiteral("Ala");
        Recorder recorder;
        // Only its address matters: it is a context that nothing else shares, so the check below
        // shows the pointer was passed through.
        int dummy = 0;
        person.addObserver(&recorder, QStringLiteral("name"), c.options, &dummy);
        person.setName(QStringLiteral("Ola"));

        // Asserted, not just expected, because front() and back() below need a vector that is not
        // empty.
        ASSERT_EQ(int(recorder.notices.size()), c.expectedNotices);
        const bool wantsNew = c.options.testFlag(ObservingOption::New);
        const bool wantsOld = c.options.testFlag(ObservingOption::Old);
        if (c.initialFirst) {
            const auto& initial = recorder.notices.front().change;
            EXPECT_EQ(initial.kind, KeyValueChange::Setting);
            EXPECT_FALSE(initial.isPrior);
            // The initial notice is sent at registration, before setName, so with New it carries
            // "Ala" as the new value. It has no old value, as nothing has changed yet.
            EXPECT_EQ(initial.newValue, wantsNew ? QVariant(QStringLiteral("Ala")) : QVariant());
            EXPECT_FALSE(initial.oldValue.isValid());
        }
        if (c.priorFirst) {
            // A prior notice comes before the write: it can tell the old value "Ala", but has no
            // new value even though New was asked for.
            const auto& prior = recorder.notices.front().change;
            EXPECT_TRUE(prior.isPrior);
            EXPECT_FALSE(prior.newValue.isValid());
            EXPECT_EQ(prior.oldValue, QVariant(QStringLiteral("Ala")));
        }
        // The last notice is the one after the change in every case. For prior+old+new it is the
        // second of two and carries "Ala" as old and "Ola" as new.
        const Notice& last = recorder.notices.back();
        EXPECT_EQ(last.keyPath, QStringLiteral("name"));
        EXPECT_EQ(last.object, &person);
        EXPECT_EQ(last.context, &dummy);
        EXPECT_FALSE(last.change.isPrior);
        EXPECT_EQ(last.change.kind, KeyValueChange::Setting);
        EXPECT_EQ(last.change.newValue, wantsNew ? QVariant(QStringLiteral("Ola")) : QVariant());
        EXPECT_EQ(last.change.oldValue, wantsOld ? QVariant(QStringLiteral("Ala")) : QVariant());
    }
}

// Checks ordered changes, which carry indexes, beside unordered ones, which carry none, with a
// prior and an after notice for each mutation.
TEST(Observable, CollectionChangesCarryKindIndexesAndObjects)
{
    Person person;
    person.items = strings({"a", "b", "c"});
    person.tags = strings({"x"});
    std::vector<KeyValueChange> itemChanges;
    std::vector<KeyValueChange> tagChanges;
    const auto both = ObservingOption::New | ObservingOption::Old | ObservingOption::Prior;
    // The returned Observation has to be kept in a variable, since the registration lasts no
    // longer than it does.
    auto itemsObservation = person.observe(QStringLiteral("items"), both,
                                           [&](const KeyValueChange& c) { itemChanges.push_back(c); });
    auto tagsObservation = person.observe(QStringLiteral("tags"), both,
                                          [&](const KeyValueChange& c) { tagChanges.push_back(c); });

    person.insertItems(1, strings({"n1", "n2"})); // a n1 n2 b c
    person.removeItem(3);                         // a n1 n2 c
    person.replaceItem(0, QStringLiteral("z"));   // z n1 n2 c
    person.mutateTags(KeyValueChange::Insertion, strings({"y"}));
    person.mutateTags(KeyValueChange::Removal, strings({"x"}));

    struct Expected {
        KeyValueChange::Kind kind;
        IndexSet indexes;
        QVariant priorOld; // what the prior notice already tells
        QVariant newValue;
        QVariant oldValue;
    };
    // Each row matches one mutation above. An insertion has no old value even in its prior notice.
    // The removal is at 3, not 1, because the two inserted values had pushed b back by two places.
    const Expected items[] = {
        {KeyValueChange::Insertion, {1, 2}, {}, strings({"n1", "n2"}), {}},
        {KeyValueChange::Removal, {3}, strings({"b"}), {}, strings({"b"})},
        {KeyValueChange::Replacement, {0}, strings({"a"}), strings({"z"}), strings({"a"})},
    };
    // Three mutations with two notices each. Mutation i has its prior notice at 2 * i and the
    // later one at 2 * i + 1, so the removal, i = 1, uses entries 2 and 3.
    ASSERT_EQ(itemChanges.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& prior = itemChanges[2 * i];
        const auto& after = itemChanges[2 * i + 1];
        EXPECT_TRUE(prior.isPrior);
        EXPECT_EQ(prior.kind, items[i].kind);
        EXPECT_EQ(prior.indexes, items[i].indexes);
        EXPECT_EQ(prior.oldValue, items[i].priorOld);
        EXPECT_FALSE(after.isPrior);
        EXPECT_EQ(after.kind, items[i].kind);
        EXPECT_EQ(after.indexes, items[i].indexes);
        EXPECT_EQ(after.newValue, items[i].newValue);
        EXPECT_EQ(after.oldValue, items[i].oldValue);
    }

    // Entries 0 and 2 are the prior notices of the two mutations, so the checks read 1 and 3.
    ASSERT_EQ(tagChanges.size(), 4u);
    EXPECT_EQ(tagChanges[1].kind, KeyValueChange::Insertion);
    EXPECT_TRUE(tagChanges[1].indexes.isEmpty());
    EXPECT_EQ(tagChanges[1].newValue, QVariant(strings({"y"})));
    EXPECT_EQ(tagChanges[3].kind, KeyValueChange::Removal);
    EXPECT_EQ(tagChanges[3].oldValue, QVariant(strings({"x"})));
    EXPECT_EQ(person.tags, strings({"y"}));
}

// A key path must follow the relation as it stands now: a change of any object on the way counts
// as a change of the final value, and objects that left the path are heard no more.
TEST(Observable, KeyPathsFollowToOneRelations)
{
    auto root = std::make_shared<Person>();
    auto first = std::make_shared<Person>();
    auto second = std::make_shared<Person>();
    auto deep = std::make_shared<Person>();
    first->name = QStringLiteral("first");
    second->name = QStringLiteral("second");
    deep->name = QStringLiteral("deep");
    // Assigned directly, without an announcement, which is enough because nobody observes root
    // yet.
    root->buddy = first;

    Recorder recorder;
    root->addObserver(&recorder, QStringLiteral("buddy.name"), ObservingOption::New | ObservingOption::Old);
    std::vector<QVariant> deepValues;
    auto deepObservation = root->observe(QStringLiteral("buddy.buddy.name"), ObservingOption::New,
                                         [&](const KeyValueChange& c) { deepValues.push_back(c.newValue); });

    first->setName(QStringLiteral("first2"));
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].keyPath, QStringLiteral("buddy.name"));
    EXPECT_EQ(recorder.notices[0].object, root.get());
    EXPECT_EQ(recorder.notices[0].change.oldValue, QVariant(QStringLiteral("first")));
    EXPECT_EQ(recorder.notices[0].change.newValue, QVariant(QStringLiteral("first2")));

    // No name is set here, yet the value at the end of the path goes from "first2" to "second",
    // and the notice must carry both.
    root->setBuddy(second); // the intermediate object changes
    ASSERT_EQ(recorder.notices.size(), 2u);
    EXPECT_EQ(recorder.notices[1].change.oldValue, QVariant(QStringLiteral("first2")));
    EXPECT_EQ(recorder.notices[1].change.newValue, QVariant(QStringLiteral("second")));

    first->setName(QStringLiteral("ignored")); // no longer on the path
    second->setName(QStringLiteral("second2"));
    ASSERT_EQ(recorder.notices.size(), 3u);
    EXPECT_EQ(recorder.notices[2].change.newValue, QVariant(QStringLiteral("second2")));

    // Two steps along: second gains a buddy, so the deeper path goes from no value to "deep".
    // Setting root's buddy to null then empties both observed paths at once.
    second->setBuddy(deep);
    deep->setName(QStringLiteral("deep2"));
    root->setBuddy(nullptr);
    ASSERT_EQ(deepValues.size(), 4u); // buddy of first/second changes, deep name, root's buddy gone
    EXPECT_EQ(deepValues[0], QVariant()); // second has no buddy yet
    EXPECT_EQ(deepValues[1], QVariant(QStringLiteral("deep")));
    EXPECT_EQ(deepValues[2], QVariant(QStringLiteral("deep2")));
    EXPECT_EQ(deepValues[3], QVariant());
    EXPECT_EQ(recorder.notices.back().change.newValue, QVariant());

    // deep is still alive, held by this test and by second, so silence here shows that the path
    // let go of it.
    deep->setName(QStringLiteral("after"));
    EXPECT_EQ(deepValues.size(), 4u);

    root->removeObserver(&recorder, QStringLiteral("buddy.name"));
    // Removing the path registration must leave nothing behind on the objects it once passed
    // through.
    EXPECT_FALSE(second->hasObserversForKey(QStringLiteral("name")));
}

TEST(Observable, KeysMadeUpAtRunTimeAndTheAddHook)
{
    auto context = std::make_shared<Person>();
    auto center = std::make_shared<Person>();
    context->buddy = center;
    center->extra.insert(QStringLiteral("qx-chats"), 1);

    QVariantList seen;
    auto observation = context->observe(QStringLiteral("buddy.qx-chats"),
                                        ObservingOption::Initial | ObservingOption::New,
                                        [&](const KeyValueChange& c) { seen.append(c.newValue); });
    center->setExtra(QStringLiteral("qx-chats"), 2);
    center->setExtra(QStringLiteral("qx-life"), 7);
    // 1 comes from the initial notice and 2 from the first setExtra. The 7 is missing because it
    // belongs to a different key of the same object.
    EXPECT_EQ(seen, (QVariantList{1, 2}));
    EXPECT_EQ(context->valueForKeyPath(QStringLiteral("buddy.qx-life")), QVariant(7));
    // Each object on the path is told just its own segment, not the whole path.
    EXPECT_EQ(context->addedKeys, std::vector<QString>{QStringLiteral("buddy")});
    EXPECT_EQ(center->addedKeys, std::vector<QString>{QStringLiteral("qx-chats")});
    EXPECT_TRUE(center->hasObserversForKey(QStringLiteral("qx-chats")));
    observation.reset();
    EXPECT_FALSE(center->hasObserversForKey(QStringLiteral("qx-chats")));
    EXPECT_FALSE(context->hasObserversForKey(QStringLiteral("buddy")));
}

TEST(Observable, RemovalAndAdditionWhileNotifying)
{
    Person person;
    Recorder first;
    Recorder second;
    Recorder late;
    // The result for `second` depends on `first` being notified ahead of it: the hook then
    // withdraws `second` while the same change is still being delivered.
    first.onNotice = [&](const Notice&) {
        person.removeObserver(&second, QStringLiteral("name"));
        person.addObserver(&late, QStringLiteral("name"));
    };
    person.addObserver(&first, QStringLiteral("name"));
    person.addObserver(&second, QStringLiteral("name"));

    int selfRemoving = 0;
    // Declared before it is assigned so that the handler can capture it by reference and reset it.
    fnd::Observation observation;
    observation = person.observe(QStringLiteral("name"), {}, [&](const KeyValueChange&) {
        ++selfRemoving;
        observation.reset(); // ends itself from inside its own handler
    });

    person.setName(QStringLiteral("one"));
    EXPECT_EQ(first.notices.size(), 1u);
    EXPECT_EQ(second.notices.size(), 0u);
    EXPECT_EQ(late.notices.size(), 0u); // added during the delivery: from the next change on
    EXPECT_EQ(selfRemoving, 1);

    // Without clearing the hook, the next change would register `late` a second time.
    first.onNotice = nullptr;
    person.setName(QStringLiteral("two"));
    EXPECT_EQ(first.notices.size(), 2u);
    EXPECT_EQ(late.notices.size(), 1u);
    EXPECT_EQ(selfRemoving, 1);
    EXPECT_FALSE(observation.isActive());
}

// The same observer and key registered with two contexts are two registrations. Removal with a
// context ends just the matching one; the later removal without a context ends the one left.
TEST(Observable, ContextsSeparateRegistrations)
{
    Person person;
    Recorder recorder;
    int a = 0;
    int b = 0;
    person.addObserver(&recorder, QStringLiteral("name"), {}, &a);
    person.addObserver(&recorder, QStringLiteral("name"), {}, &b);
    person.removeObserver(&recorder, QStringLiteral("name"), &a);
    person.setName(QStringLiteral("x"));
    ASSERT_EQ(recorder.notices.size(), 1u);
    EXPECT_EQ(recorder.notices[0].context, &b);
    person.removeObserver(&recorder, QStringLiteral("name"));
    person.setName(QStringLiteral("y"));
    EXPECT_EQ(recorder.notices.size(), 1u);
}

TEST(Observable, TeardownInAnyOrderIsSafe)
{
    // The observer goes away without removing itself.
    auto person = std::make_shared<Person>();
    {
        Recorder gone;
        person->addObserver(&gone, QStringLiteral("name"), ObservingOption::New);
        person->addObserver(&gone, QStringLiteral("buddy.name"), ObservingOption::New);
    }
    EXPECT_FALSE(person->hasObserversForKey(QStringLiteral("name")));
    person->setName(QStringLiteral("no one listens"));

    // The observed object goes away first; its observers end their registrations afterwards.
    Recorder recorder;
    fnd::Observation observation = person->observe(QStringLiteral("name"), {}, [](const KeyValueChange&) {});
    auto buddy = std::make_shared<Person>();
    person->buddy = buddy;
    fnd::Observation pathObservation =
        person->observe(QStringLiteral("buddy.name"), {}, [](const KeyValueChange&) {});
    person->addObserver(&recorder, QStringLiteral("name"));
    // Drops the test's reference to person while its observations still exist. The buddy lives on
    // through the local pointer, so its next change must not reach the observer of the path that
    // started at person.
    person.reset();
    buddy->setName(QStringLiteral("orphan"));
    EXPECT_FALSE(buddy->hasObserversForKey(QStringLiteral("name")));
    // Ending a registration after its object has gone must be harmless, for a plain key as well as
    // for a path.
    observation.reset();
    pathObservation.reset();
    EXPECT_TRUE(recorder.notices.empty());

    // The observed object is destroyed by one of its own observers while it notifies.
    auto doomed = std::make_shared<Person>();
    Recorder after;
    // The handler captures the pointer by reference and empties it, so the person loses this owner
    // in the middle of its own setName. `after`, registered later, must then hear nothing.
    auto killer = doomed->observe(QStringLiteral("name"), {}, [&](const KeyValueChange&) { doomed.reset(); });
    doomed->addObserver(&after, QStringLiteral("name"));
    Person* raw = doomed.get();
    raw->setName(QStringLiteral("bye"));
    EXPECT_EQ(doomed, nullptr);
    EXPECT_TRUE(after.notices.empty());
}

// Changes of two keys overlap, with "derived" begun first and ended last. Each end must find the
// beginning of its own key, so "name" is reported first, and "derived" keeps the old value "A"
// read before either write.
TEST(Observable, NestedAnnouncementsPairByKey)
{
    Person person;
    person.name = QStringLiteral("a");
    person.extra.insert(QStringLiteral("derived"), QStringLiteral("A"));
    std::vector<std::pair<QString, KeyValueChange>> seen;
    const auto opts = ObservingOption::New | ObservingOption::Old;
    auto o1 = person.observe(QStringLiteral("name"), opts,
                             [&](const KeyValueChange& c) { seen.emplace_back(QStringLiteral("name"), c); });
    auto o2 = person.observe(QStringLiteral("derived"), opts,
                             [&](const KeyValueChange& c) { seen.emplace_back(QStringLiteral("derived"), c); });

    person.willChangeValueForKey(QStringLiteral("derived"));
    person.willChangeValueForKey(QStringLiteral("name"));
    person.name = QStringLiteral("b");
    person.extra.insert(QStringLiteral("derived"), QStringLiteral("B"));
    person.didChangeValueForKey(QStringLiteral("name"));
    person.didChangeValueForKey(QStringLiteral("derived"));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, QStringLiteral("name"));
    EXPECT_EQ(seen[0].second.oldValue, QVariant(QStringLiteral("a")));
    EXPECT_EQ(seen[1].first, QStringLiteral("derived"));
    EXPECT_EQ(seen[1].second.oldValue, QVariant(QStringLiteral("A")));
    EXPECT_EQ(seen[1].second.newValue, QVariant(QStringLiteral("B")));
}

TEST(Observable, AFirstRegistrationInsideAnUnheardChangeHearsFromTheNextChangeOn)
{
    // Nobody observes the person when the changes begin: the registration made in between (the
    // first the person ever has) must not hear their ends, nested ones included, but must hear
    // every change begun after it, even inside the unheard one.
    struct Case {
        const char* name;
        std::function<void(Person&, const std::function<void()>& registerNow)> announce;
        std::vector<QString> heard;
    };
    const std::vector<Case> cases = {
        {"plain", [](Person& p, const std::function<void()>& registerNow) {
             p.willChangeValueForKey(QStringLiteral("name"));
             registerNow();
             p.didChangeValueForKey(QStringLiteral("name"));
         }, {}},
        {"same key begun again inside", [](Person& p, const std::function<void()>& registerNow) {
             p.willChangeValueForKey(QStringLiteral("name"));
             registerNow();
             // The inner change begins after the registration, so the first end below closes it
             // and is heard. The second end closes the outer change, begun unheard, and stays
             // silent: one notice in all.
             p.willChangeValueForKey(QStringLiteral("name"));
             p.didChangeValueForKey(QStringLiteral("name"));
             p.didChangeValueForKey(QStringLiteral("name"));
         }, {QStringLiteral("name")}},
        {"other key inside", [](Person& p, const std::function<void()>& registerNow) {
             p.willChangeValueForKey(QStringLiteral("derived"));
             p.willChangeValueForKey(QStringLiteral("name"));
             registerNow();
             // setExtra begins and ends its own change after the registration, so "other" is heard
             // although both surrounding changes are not.
             p.setExtra(QStringLiteral("other"), 1);
             p.didChangeValueForKey(QStringLiteral("name"));
             p.didChangeValueForKey(QStringLiteral("derived"));
         }, {QStringLiteral("other")}},
        {"collection", [](Person& p, const std::function<void()>& registerNow) {
             p.willChangeValueForKeyWithSetMutationUsingObjects(QStringLiteral("tags"), KeyValueChange::Insertion, strings({"x"}));
             registerNow();
             p.tags.append(QStringLiteral("x"));
             p.didChangeValueForKeyWithSetMutationUsingObjects(QStringLiteral("tags"), KeyValueChange::Insertion, strings({"x"}));
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person person;
        std::vector<QString> heard;
        // Keeps the registrations alive past the lambda that makes them. Declared after `heard`
        // and `person`, it is destroyed before them, so no handler outlives the vector it writes
        // to.
        std::vector<fnd::Observation> observations;
        const auto registerNow = [&] {
            // Each handler copies its key, because the loop variable is gone by the time a notice
            // arrives.
            for (const QString& key : {QStringLiteral("name"), QStringLiteral("derived"), QStringLiteral("other"), QStringLiteral("tags")})
                observations.push_back(person.observe(key, {}, [&heard, key](const KeyValueChange&) { heard.push_back(key); }));
        };
        c.announce(person, registerNow);
        EXPECT_EQ(heard, c.heard);
        // From then on every change is heard.
        heard.clear();
        // Shows that the unheard changes left nothing pending that could swallow or repeat a later
        // notice.
        person.setName(QStringLiteral("next"));
        person.mutateTags(KeyValueChange::Insertion, strings({"y"}));
        EXPECT_EQ(heard, (std::vector<QString>{QStringLiteral("name"), QStringLiteral("tags")}));
    }
}

// A receiver of forwarded values, as a view with a settable key would be.
class Badge : public fnd::KeyValueCoding {
public:
    QVariantList received;
    // Accepts one key and hands the others to the base class. Values are kept in order of arrival,
    // including an invalid one when the source path has no value.
    void setValueForKey(const QVariant& value, const QString& key) override
    {
        if (key == QLatin1String("badgeWithObject"))
            received.append(value);
        else
            KeyValueCoding::setValueForKey(value, key);
    }
};

TEST(KeyValueBinding, ForwardsAtOnceAndOnEveryChangeUntilDestroyed)
{
    auto root = std::make_shared<Person>();
    auto buddy = std::make_shared<Person>();
    buddy->name = QStringLiteral("one");
    root->buddy = buddy;
    Badge badge;
    {
        // The constructor forwards the current value at once, so "one" arrives before any change.
        // The inner scope ends the binding while source and badge still exist.
        fnd::KeyValueBinding binding(root, QStringLiteral("buddy.name"), &badge, QStringLiteral("badgeWithObject"));
        EXPECT_EQ(badge.received, strings({"one"}));
        buddy->setName(QStringLiteral("two"));
        root->setBuddy(nullptr);
        EXPECT_EQ(badge.received, (QVariantList{QStringLiteral("one"), QStringLiteral("two"), QVariant()}));
        EXPECT_EQ(binding.sourceKeyPath(), QStringLiteral("buddy.name"));
    }
    // Putting the buddy back would bring "two" again if the binding still listened; the count must
    // stay at three.
    root->setBuddy(buddy);
    EXPECT_EQ(badge.received.size(), 3);

    QVariantList sunk;
    // The first value forwarded is an empty string, since root has a name that was never set. That
    // differs from the invalid QVariant above, which stands for a path with no object to ask.
    fnd::KeyValueBinding toSink(root, QStringLiteral("name"), [&](const QVariant& v) { sunk.append(v); });
    // Passes through Person's override to setName, whose announcement is what makes the binding
    // forward the value.
    root->setValueForKey(QStringLiteral("set by key"), QStringLiteral("name"));
    EXPECT_EQ(sunk, (QVariantList{QString(), QStringLiteral("set by key")}));
}

TEST(KeyValueCoding, KeyPathsThroughObjectsAndMaps)
{
    auto root = std::make_shared<Person>();
    auto buddy = std::make_shared<Person>();
    root->buddy = buddy;
    buddy->extra.insert(QStringLiteral("event"), QVariantMap{{QStringLiteral("sender"), QVariantMap{{QStringLiteral("name"), QStringLiteral("Ala")}}}});
    // The path crosses from objects into maps: "buddy" gives a person, "event" is found in its
    // `extra`, and "sender" and "name" are looked up in nested maps.
    EXPECT_EQ(root->valueForKeyPath(QStringLiteral("buddy.event.sender.name")), QVariant(QStringLiteral("Ala")));
    // A path that breaks off gives an invalid value: here at a missing map entry, next at a string
    // that has no keys, then with an empty path.
    EXPECT_FALSE(root->valueForKeyPath(QStringLiteral("buddy.event.nobody.name")).isValid());
    EXPECT_FALSE(root->valueForKeyPath(QStringLiteral("name.length.x")).isValid());
    EXPECT_FALSE(root->valueForKeyPath(QString()).isValid());
    root->setValueForKeyPath(QStringLiteral("Ola"), QStringLiteral("buddy.name"));
    EXPECT_EQ(buddy->name, QStringLiteral("Ola"));
    EXPECT_EQ(fnd::objectFromVariant<Person>(root->valueForKey(QStringLiteral("buddy"))), buddy);
}

} // namespace
