/*
 * Checks that a predicate picks the same people from saved rows, from unsaved rows and through a
 * context that has loaded nothing yet. One fixture inserts five people whose missing values,
 * accents, letter case and wildcard characters tell the operators apart, and one table pairs
 * predicates with the names they must return. fill() has to run before cases(), because the table
 * embeds the city, tag and pet objects that fill() leaves in the fixture. namesFor() runs a
 * predicate both as a fetch and as a count, and the two must agree. Refused predicates and text
 * folding have their own tests.
 */
#include "StoreTestSupport.h"

#include "platform/store/Errors.h"
#include "platform/store/Predicate.h"
#include "platform/store/TextFolding.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace store::tests {

namespace {

// Short names for the two flags, which the table combines as kC | kD where a comparison ignores
// both case and accents.
constexpr auto kC = ComparisonOption::CaseInsensitive;
constexpr auto kD = ComparisonOption::DiacriticInsensitive;

// Person.tags and Tag.people are to-many on both sides, while Person.pets is the inverse of a
// to-one on Pet. The table tests membership and counts over both shapes, so a change to this model
// should keep one relationship of each kind.
std::shared_ptr<Model> peopleModel()
{
    auto model = Model::create();
    // Relationships refer to their target and inverse by name, so Person can mention City, Tag and
    // Pet before those entities are added.
    model->addEntity(QStringLiteral("Person"))
        .addAttribute(QStringLiteral("name"), AttributeType::String)
        .addAttribute(QStringLiteral("age"), AttributeType::Integer32)
        .addAttribute(QStringLiteral("score"), AttributeType::Double)
        .addAttribute(QStringLiteral("born"), AttributeType::Date)
        .addAttribute(QStringLiteral("active"), AttributeType::Boolean)
        .addAttribute(QStringLiteral("nick"), AttributeType::String)
        .addToOne(QStringLiteral("city"), QStringLiteral("City"), QStringLiteral("people"))
        .addToMany(QStringLiteral("tags"), QStringLiteral("Tag"), QStringLiteral("people"))
        .addToMany(QStringLiteral("pets"), QStringLiteral("Pet"), QStringLiteral("owner"), DeleteRule::Cascade);
    model->addEntity(QStringLiteral("City"))
        .addAttribute(QStringLiteral("name"), AttributeType::String)
        .addToMany(QStringLiteral("people"), QStringLiteral("Person"), QStringLiteral("city"));
    model->addEntity(QStringLiteral("Tag"))
        .addAttribute(QStringLiteral("label"), AttributeType::String)
        .addToMany(QStringLiteral("people"), QStringLiteral("Person"), QStringLiteral("tags"));
    model->addEntity(QStringLiteral("Pet"))
        .addAttribute(QStringLiteral("name"), AttributeType::String)
        .addToOne(QStringLiteral("owner"), QStringLiteral("Person"), QStringLiteral("pets"));
    // Runs after the last entity, when the names used by the relationships exist. It is an EXPECT
    // because ASSERT macros return without a value and cannot be used in a function that returns
    // one.
    EXPECT_FALSE(model->finalize());
    return model;
}

// Noon in UTC makes each date a fixed instant, so comparisons do not depend on the time zone of
// the machine running the tests.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
}

// One row of the table. The label goes into the failure trace, since the rows share a single
// assertion in runTable().
struct PredicateCase {
    const char* label;
    Predicate predicate;
    QStringList expected; // names, in insertion order
};

} // namespace

// GoogleTest builds a new fixture for every test, so each one starts with an empty store in its
// own temporary folder. The object members stay null until fill() assigns them.
class StorePredicateTest : public ::testing::Test {
protected:
    void SetUp() override { coordinator = openCoordinator(peopleModel(), temp.path()); }

    // The people of the table, inserted into `context` (saved or not by the caller).
    void fill(const std::shared_ptr<Context>& context)
    {
        // Cities and tags are made before the people, because person() links to them while it
        // inserts.
        auto city = [&](const QString& name) {
            auto c = context->insertNewObjectForEntityForName(QStringLiteral("City"));
            c->setValueForKey(name, QStringLiteral("name"));
            return c;
        };
        lodz = city(QStringLiteral("Łódź"));
        krakow = city(QStringLiteral("Kraków"));
        auto tag = [&](const QString& label) {
            auto t = context->insertNewObjectForEntityForName(QStringLiteral("Tag"));
            t->setValueForKey(label, QStringLiteral("label"));
            return t;
        };
        tagA = tag(QStringLiteral("a"));
        tagB = tag(QStringLiteral("b"));
        tagC = tag(QStringLiteral("c"));
        // Score, born and nick are QVariant so that a person can lack them: QVariant() stands for
        // no value, which the table keeps apart from an empty string. A null city leaves the
        // to-one unset.
        auto person = [&](const QString& name, int age, QVariant score, QVariant born, bool active, QVariant nick,
                          ObjectPtr c, std::vector<ObjectPtr> tags, int pets) {
            auto p = context->insertNewObjectForEntityForName(QStringLiteral("Person"));
            p->setValueForKey(name, QStringLiteral("name"));
            p->setValueForKey(age, QStringLiteral("age"));
            p->setValueForKey(score, QStringLiteral("score"));
            p->setValueForKey(born, QStringLiteral("born"));
            p->setValueForKey(active, QStringLiteral("active"));
            p->setValueForKey(nick, QStringLiteral("nick"));
            p->setObjectForKey(c, QStringLiteral("city"));
            for (const auto& t : tags)
                p->addObjectForKey(t, QStringLiteral("tags"));
            for (int i = 0; i < pets; ++i) {
                auto pet = context->insertNewObjectForEntityForName(QStringLiteral("Pet"));
                // The link is made from the pet's side only. The pets predicates therefore also
                // depend on the inverse to-many of the person following from owner.
                pet->setObjectForKey(p, QStringLiteral("owner"));
                // Overwritten by each pet, and left as it was for a person with no pets.
                lastPet = pet;
            }
            return p;
        };
        // The order of these five calls is the order of the names in the expected lists, so a new
        // person in the middle changes the rows that match them.
        person(QStringLiteral("Łukasz"), 30, 4.5, day(1990, 1, 1), true, QStringLiteral("Łuki"), lodz, {tagA}, 2);
        person(QStringLiteral("Anna"), 25, 3.0, day(1995, 5, 5), false, QVariant(), krakow, {tagA, tagB}, 0);
        person(QStringLiteral("Zofia"), 41, 5.0, day(1980, 3, 3), true, QStringLiteral("zosia"), nullptr, {}, 1);
        // Has to be read here: Zofia has exactly one pet, and the three pets inserted for ANNA
        // below replace lastPet.
        zofiasPet = lastPet;
        // The nick ends in the characters * and ?, which lets the table tell an escaped wildcard
        // from a working one. The missing score makes this the one person found by score == nil.
        person(QStringLiteral("Józef"), 25, QVariant(), day(1999, 9, 9), true, QStringLiteral("Józek*?"), lodz, {tagB}, 0);
        // Differs from Anna only in letter case, so case-sensitive and case-insensitive matches
        // give different results. The empty nick has length 0, whereas Anna's nick is missing and
        // has no length to compare.
        person(QStringLiteral("ANNA"), 60, 2.5, QVariant(), false, QStringLiteral(""), krakow, {tagA, tagB, tagC}, 3);
    }

    // Builds the table from the current values of lodz, krakow, the tags and zofiasPet. It is
    // rebuilt on every call, so a test can assign objects of another context to those members and
    // run the same rows there.
    std::vector<PredicateCase> cases() const
    {
        const QStringList all{QStringLiteral("Łukasz"), QStringLiteral("Anna"), QStringLiteral("Zofia"),
                              QStringLiteral("Józef"), QStringLiteral("ANNA")};
        // Decodes the literals as UTF-8, which names such as Łukasz need.
        auto names = [](std::initializer_list<const char*> list) {
            QStringList out;
            for (const char* n : list)
                out << QString::fromUtf8(n);
            return out;
        };
        // A missing value fails an ordering test but passes != and the negation of a failed test.
        // With score > 3.0, Łukasz (4.5) and Zofia (5.0) match; the NOT row returns Anna (3.0),
        // ANNA (2.5) and also Józef, who has no score. In the SUBQUERY row ANNA has tags a, b and
        // c, but only a and b are in the list, so her count is 2 and equals Anna's. The pattern
        // **? needs at least one character, so it skips the empty nick as well as the missing one.
        return {
            {"==", key(QStringLiteral("age")) == 25, names({"Anna", "Józef"})},
            {"!=", key(QStringLiteral("age")) != 25, names({"Łukasz", "Zofia", "ANNA"})},
            {"<", key(QStringLiteral("age")) < 30, names({"Anna", "Józef"})},
            {"<=", key(QStringLiteral("age")) <= 30, names({"Łukasz", "Anna", "Józef"})},
            {">", key(QStringLiteral("age")) > 40, names({"Zofia", "ANNA"})},
            {">=", key(QStringLiteral("age")) >= 41, names({"Zofia", "ANNA"})},
            {"constant on the left", Expression::from(30) < key(QStringLiteral("age")), names({"Zofia", "ANNA"})},
            {"IN values", in(key(QStringLiteral("age")), QVariantList{25, 60}), names({"Anna", "Józef", "ANNA"})},
            {"IN nothing", in(key(QStringLiteral("age")), QVariantList{}), {}},
            {"== nil", key(QStringLiteral("score")) == nullptr, names({"Józef"})},
            {"!= nil", key(QStringLiteral("score")) != nullptr, names({"Łukasz", "Anna", "Zofia", "ANNA"})},
            {"!= finds missing values", key(QStringLiteral("nick")) != QStringLiteral("zosia"),
             names({"Łukasz", "Anna", "Józef", "ANNA"})},
            {"> skips missing values", key(QStringLiteral("score")) > 3.0, names({"Łukasz", "Zofia"})},
            {"NOT of a missing value holds", !(key(QStringLiteral("score")) > 3.0), names({"Anna", "Józef", "ANNA"})},
            {"AND", key(QStringLiteral("active")) == true && key(QStringLiteral("age")) < 35, names({"Łukasz", "Józef"})},
            {"OR", key(QStringLiteral("active")) == false || key(QStringLiteral("age")) > 40, names({"Anna", "Zofia", "ANNA"})},
            {"dates", key(QStringLiteral("born")) < day(1992, 1, 1), names({"Łukasz", "Zofia"})},
            {"key path through a to-one", key(QStringLiteral("city.name")) == QStringLiteral("Łódź"), names({"Łukasz", "Józef"})},
            {"to-one == nil", key(QStringLiteral("city")) == nullptr, names({"Zofia"})},
            {"to-one == object", key(QStringLiteral("city")) == lodz, names({"Łukasz", "Józef"})},
            {"to-one != object", key(QStringLiteral("city")) != lodz, names({"Anna", "Zofia", "ANNA"})},
            {"to-one IN objects", in(key(QStringLiteral("city")), std::vector<ObjectPtr>{lodz, krakow}),
             names({"Łukasz", "Anna", "Józef", "ANNA"})},
            {"@count == 0", key(QStringLiteral("tags.@count")) == 0, names({"Zofia"})},
            {"@count >=", key(QStringLiteral("tags")).count() >= 2, names({"Anna", "ANNA"})},
            {"@count through an inverse column", key(QStringLiteral("pets.@count")) > 1, names({"Łukasz", "ANNA"})},
            {"object IN to-many", in(Expression::object(tagA), key(QStringLiteral("tags"))), names({"Łukasz", "Anna", "ANNA"})},
            {"object IN to-many (inverse column)", in(Expression::object(zofiasPet), key(QStringLiteral("pets"))), names({"Zofia"})},
            {"NOT object IN to-many", !in(Expression::object(tagA), key(QStringLiteral("tags"))), names({"Zofia", "Józef"})},
            {"NOT object IN to-many (inverse column)", !in(Expression::object(zofiasPet), key(QStringLiteral("pets"))),
             names({"Łukasz", "Anna", "Józef", "ANNA"})},
            {"object IN to-many OR another test", in(Expression::object(tagC), key(QStringLiteral("tags"))) || key(QStringLiteral("age")) == 25,
             names({"Anna", "Józef", "ANNA"})},
            {"object IN to-many AND a to-one", in(Expression::object(tagB), key(QStringLiteral("tags"))) && key(QStringLiteral("city")) == krakow,
             names({"Anna", "ANNA"})},
            {"SUBQUERY count", Expression::subqueryCount(QStringLiteral("tags"), in(Expression::evaluatedObject(), std::vector<ObjectPtr>{tagA, tagB})) == 2,
             names({"Anna", "ANNA"})},
            {"LIKE is case-sensitive", like(key(QStringLiteral("name")), QStringLiteral("*nn*")), names({"Anna"})},
            {"LIKE[c]", like(key(QStringLiteral("name")), QStringLiteral("*nn*"), kC), names({"Anna", "ANNA"})},
            {"LIKE ? is one character", like(key(QStringLiteral("name")), QStringLiteral("?ukasz")), names({"Łukasz"})},
            {"LIKE[cd] folds Polish letters", like(key(QStringLiteral("name")), QStringLiteral("lukasz"), kC | kD), names({"Łukasz"})},
            {"LIKE[c] keeps diacritics", like(key(QStringLiteral("name")), QStringLiteral("lukasz"), kC), {}},
            {"==[cd]", equals(key(QStringLiteral("name")), QStringLiteral("JOZEF"), kC | kD), names({"Józef"})},
            {"==[c]", equals(key(QStringLiteral("name")), QStringLiteral("józef"), kC), names({"Józef"})},
            {"==[c] without the accent", equals(key(QStringLiteral("name")), QStringLiteral("jozef"), kC), {}},
            {"== is exact", key(QStringLiteral("name")) == QStringLiteral("Anna"), names({"Anna"})},
            {"CONTAINS[cd]", contains(key(QStringLiteral("name")), QStringLiteral("ÓZ"), kC | kD), names({"Józef"})},
            {"CONTAINS[cd] through a to-one", contains(key(QStringLiteral("city.name")), QStringLiteral("OD"), kC | kD),
             names({"Łukasz", "Józef"})},
            {"==[cd] through a to-one", equals(key(QStringLiteral("city.name")), QStringLiteral("KRAKOW"), kC | kD),
             names({"Anna", "ANNA"})},
            {"escaped wildcards match literally",
             like(key(QStringLiteral("nick")), QStringLiteral("*") + TextFolding::likeEscape(QStringLiteral("*?"))), names({"Józef"})},
            {"unescaped wildcards", like(key(QStringLiteral("nick")), QStringLiteral("**?")), names({"Łukasz", "Zofia", "Józef"})},
            {"brackets are literal", like(key(QStringLiteral("name")), QStringLiteral("[A]*")), {}},
            {"length", key(QStringLiteral("nick")).length() == 0, names({"ANNA"})},
            {"length in a key path", key(QStringLiteral("nick.length")) > 4, names({"Zofia", "Józef"})},
            {"nil or empty", key(QStringLiteral("nick")) == nullptr || key(QStringLiteral("nick")).length() == 0,
             names({"Anna", "ANNA"})},
            {"key compared with key", key(QStringLiteral("age")) == key(QStringLiteral("age")), all},
            {"TRUEPREDICATE", Predicate::truePredicate(), all},
            {"FALSEPREDICATE", Predicate::falsePredicate(), {}},
        };
    }

    // Returns the matching names in the order the fetch gives them. The request sets no sort
    // order, so the comparison in runTable() also checks that rows come back in insertion order.
    QStringList namesFor(const std::shared_ptr<Context>& context, const Predicate& predicate)
    {
        FetchRequest request(QStringLiteral("Person"));
        request.setPredicate(predicate);
        auto result = context->executeFetchRequest(request);
        // The message reads the error only when there is one, since it is dereferenced. A failed
        // fetch is reported here and the function goes on with the objects in the result.
        EXPECT_TRUE(result.ok()) << (result.error ? result.error->description.toStdString() : std::string());
        QStringList names;
        for (const auto& o : result.objects)
            names << o->stringForKey(QStringLiteral("name"));
        // Counts with the same request, so a predicate that behaves differently when only a number
        // is asked for fails even if the fetched names are right.
        auto count = context->countForFetchRequest(request);
        EXPECT_EQ(count.value, names.size());
        return names;
    }

    // Needs fill() to have run, and the object members to belong to the given context. EXPECT lets
    // the remaining rows run after a mismatch.
    void runTable(const std::shared_ptr<Context>& context)
    {
        for (const PredicateCase& c : cases()) {
            SCOPED_TRACE(c.label);
            EXPECT_EQ(namesFor(context, c.predicate), c.expected) << c.predicate.description().toStdString();
        }
    }

    // Declared before the coordinator so that it is destroyed after it: members go in reverse
    // order, and the folder must outlast the open store.
    TempStore temp;
    std::shared_ptr<Coordinator> coordinator;
    ObjectPtr lodz, krakow, tagA, tagB, tagC, lastPet, zofiasPet;
};

// Runs the table three times over the same saved rows: twice in the context that inserted them,
// then once in a new context on the same coordinator.
TEST_F(StorePredicateTest, TableOfPredicatesOnSavedRows)
{
    auto context = Context::create(coordinator);
    fill(context);
    ASSERT_FALSE(context->save());
    runTable(context);
    runTable(context); // again, from the compiled forms the first run kept
    // The same in a context that has loaded nothing yet.
    auto fresh = Context::create(coordinator);
    // The members still point at objects of the first context. Each is replaced by the object with
    // the same ID in the fresh context, so the rebuilt table compares against objects of the
    // context it queries.
    lodz = fresh->objectWithID(lodz->objectID());
    krakow = fresh->objectWithID(krakow->objectID());
    tagA = fresh->objectWithID(tagA->objectID());
    tagB = fresh->objectWithID(tagB->objectID());
    zofiasPet = fresh->objectWithID(zofiasPet->objectID());
    runTable(fresh);
}

// The people are never saved here, so the same expected names must come from objects that exist
// only in the context.
TEST_F(StorePredicateTest, TableOfPredicatesOnUnsavedRows)
{
    auto context = Context::create(coordinator);
    fill(context);
    runTable(context);
    // Running the table must neither save nor discard the pending inserts. The context still
    // reports changes, and a second context on the same coordinator counts 0 people.
    EXPECT_TRUE(context->hasChanges());
    EXPECT_EQ(Context::create(coordinator)->countForFetchRequest(FetchRequest(QStringLiteral("Person"))).value, 0);
}

// A predicate that does not fit the model has to come back as an error in the result, not as an
// empty list that looks like no match.
TEST_F(StorePredicateTest, PredicatesThatCannotBeCompiledAreErrors)
{
    auto context = Context::create(coordinator);
    fill(context);
    // In order: an attribute the entity lacks, LIKE on an integer, a to-many compared with a
    // number, a key path that runs through the to-many people without an aggregate, and a string
    // looked up among tag objects.
    const std::vector<Predicate> bad{
        key(QStringLiteral("nope")) == 1,
        like(key(QStringLiteral("age")), QStringLiteral("1*")),
        key(QStringLiteral("tags")) == 1,
        key(QStringLiteral("city.people.name")) == QStringLiteral("x"),
        in(key(QStringLiteral("name")), key(QStringLiteral("tags"))),
    };
    for (const Predicate& p : bad) {
        FetchRequest request(QStringLiteral("Person"));
        request.setPredicate(p);
        auto result = context->executeFetchRequest(request);
        // ASSERT, because the next line dereferences the error, which a successful result would
        // not have.
        ASSERT_FALSE(result.ok()) << p.description().toStdString();
        EXPECT_EQ(result.error->code, ErrorCode::InvalidFetchRequest);
    }
}

// Exercises the folding and pattern helpers directly, without a store.
TEST(StoreTextFolding, FoldsCaseAndPolishDiacritics)
{
    // The two options work independently: case folding alone keeps the accents of zażółć, and
    // diacritic folding alone keeps the capital L of Lodz. Ł needs handling of its own, because
    // Unicode does not decompose it into L and a combining mark.
    const struct {
        const char* text;
        ComparisonOptions options;
        const char* folded;
    } cases[] = {
        {"ZAŻÓŁĆ GĘŚLĄ JAŹŃ", kC | kD, "zazolc gesla jazn"},
        {"ZAŻÓŁĆ", kC, "zażółć"},
        {"Łódź", kD, "Lodz"},
        {"plain", kC | kD, "plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextFolding::fold(QString::fromUtf8(c.text), c.options), QString::fromUtf8(c.folded)) << c.text;
    EXPECT_EQ(TextFolding::likeEscape(QStringLiteral("a*b?c\\")), QStringLiteral("a\\*b\\?c\\\\"));
    // In a glob, brackets open a character class, so an escaped * turns into [*] and a literal [
    // into [[]. The closing bracket and the unescaped * and ? pass through unchanged.
    EXPECT_EQ(TextFolding::likePatternToGlob(QStringLiteral("a\\*[x]*?")), QStringLiteral("a[*][[]x]*?"));
}

} // namespace store::tests
