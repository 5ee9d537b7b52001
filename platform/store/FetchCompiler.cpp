/*
 * Turns a fetch request into one SQLite SELECT with numbered parameters. compile() walks the
 * predicate and the sort keys, gathers joins in a Scope, and records for each parameter a plan
 * that says which constant it came from and how it was converted. shape() describes a request by
 * what decides its SQL, leaving constant values out, and collects its constants; after it,
 * compileFromPlan() can refill the parameters of an SQL text already built for that shape. This
 * works only while shape() and compile() number the constants in the same order. bind() finally
 * passes the parameters to the statement.
 */
#include "platform/store/FetchCompiler.h"

#include "platform/store/Entity.h"
#include "platform/store/Errors.h"
#include "platform/store/SqliteStatement.h"
#include "platform/store/TextFolding.h"
#include "platform/store/ValueCodec.h"

#include <QStringTokenizer>
#include <QVarLengthArray>

namespace store {

namespace {

// The default is not reached from compareAttribute(), because compileComparison() handles In, Like
// and Contains before it gets there.
const char* sqlOperator(Predicate::Operator op)
{
    switch (op) {
    case Predicate::Operator::Equal: return " = ";
    case Predicate::Operator::NotEqual: return " <> ";
    case Predicate::Operator::Less: return " < ";
    case Predicate::Operator::LessOrEqual: return " <= ";
    case Predicate::Operator::Greater: return " > ";
    case Predicate::Operator::GreaterOrEqual: return " >= ";
    default: return " = ";
    }
}

// Gives the operator to use once the two sides are exchanged: 5 < x becomes x > 5. Equal and
// NotEqual read the same both ways.
Predicate::Operator mirrored(Predicate::Operator op)
{
    switch (op) {
    case Predicate::Operator::Less: return Predicate::Operator::Greater;
    case Predicate::Operator::LessOrEqual: return Predicate::Operator::GreaterOrEqual;
    case Predicate::Operator::Greater: return Predicate::Operator::Less;
    case Predicate::Operator::GreaterOrEqual: return Predicate::Operator::LessOrEqual;
    default: return op;
    }
}

bool isOrdering(Predicate::Operator op)
{
    return op == Predicate::Operator::Less || op == Predicate::Operator::LessOrEqual
        || op == Predicate::Operator::Greater || op == Predicate::Operator::GreaterOrEqual;
}

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// qx_fold is not built into SQLite, so the connection must have it registered, and it must fold as
// TextFolding::fold() does, because constants are folded there before binding. The options go in
// as a literal, so they are part of the SQL text.
std::string foldCall(const std::string& sql, ComparisonOptions options)
{
    return "qx_fold(" + sql + ", " + std::to_string(options.toInt()) + ")";
}

} // namespace

// Only the pointer to the entity is kept, so the entity must outlive the compiler.
FetchCompiler::FetchCompiler(const Entity* entity, QString storeIdentifier)
    : entity_(entity), storeId_(std::move(storeIdentifier))
{
}

// Keeps the first error, as later ones may merely follow from it. The returned "0" is valid SQL,
// so callers can go on joining text until compile() looks at error_.
std::string FetchCompiler::fail(const QString& message)
{
    if (!error_)
        error_ = makeError(ErrorCode::InvalidFetchRequest, message);
    return "0";
}

// Adds a value and its plan together, so that parameters_ and plan_ stay parallel in compile().
// The number is taken after the append: the first value is ?1 and sits at index 0.
std::string FetchCompiler::parameter(const QVariant& storageValue, const ParameterPlan& plan)
{
    parameters_.push_back(storageValue);
    plan_.push_back(plan);
    return "?" + std::to_string(parameters_.size());
}

std::string FetchCompiler::nextAlias()
{
    return "t" + std::to_string(aliasCounter_++);
}

// Writes one parameter per key, such as "?1, ?2" for two keys. The index in the plan counts local
// keys, not the constant's IDs, and so has to be looked up through localKeys().
std::string FetchCompiler::keyList(const Fragment& objects)
{
    std::string list;
    for (std::size_t i = 0; i < objects.keys.size(); ++i) {
        ParameterPlan plan;
        plan.kind = ParameterPlan::Key;
        plan.constant = objects.constant;
        plan.index = int(i);
        list += (list.empty() ? "" : ", ") + parameter(qlonglong(objects.keys[i]), plan);
    }
    return list;
}

// Drops IDs of other stores and temporary IDs, which have no row to match here. With IDs local 5,
// foreign, local 9 the result is 5, 9, so index 1 means 9. appendShape() and compileExpression()
// apply the same test; if one of them changed alone, counts and indexes would no longer agree.
std::vector<qint64> FetchCompiler::localKeys(const Expression& constant) const
{
    std::vector<qint64> keys;
    for (const ObjectID& id : constant.objectIDs()) {
        if (id.storeIdentifier() == storeId_ && !id.isTemporaryID())
            keys.push_back(id.primaryKey());
    }
    return keys;
}

void FetchCompiler::bind(SqliteStatement& statement) const
{
    // SQLite numbers parameters from 1, hence the shift by one.
    for (qsizetype i = 0; i < parameters_.size(); ++i)
        ValueCodec::bindStorageValue(statement, int(i) + 1, parameters_[i]);
}

namespace {

void appendText(std::string& out, const QString& text)
{
    // The length goes in front so that neighbouring texts cannot run together: "ab" followed by
    // "c" differs from "a" followed by "bc".
    const qint64 size = text.size();
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out.append(reinterpret_cast<const char*>(text.constData()), std::size_t(size) * sizeof(char16_t));
}

// Numbers are added as raw bytes in the machine's own order, so a shape is a key for use in memory
// and not text to show or exchange.
void appendNumber(std::string& out, qint64 n)
{
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
}

} // namespace

// Describes an operand by what decides the SQL written for it. A constant adds its kind, type and
// sizes but not its value, so two requests that differ only in a compared value get the same
// shape.
void FetchCompiler::appendShape(std::string& out, const Expression& e)
{
    out.push_back(char('0' + int(e.kind())));
    switch (e.kind()) {
    case Expression::Kind::KeyPath:
    case Expression::Kind::Count:
    case Expression::Kind::Length:
        appendText(out, e.keyPathText());
        return;
    case Expression::Kind::SubqueryCount:
        appendText(out, e.keyPathText());
        appendShape(out, e.subpredicate());
        return;
    case Expression::Kind::EvaluatedObject:
        return;
    case Expression::Kind::Constant:
        break;
    }
    // The position in constants_ is the number compileExpression() gives the same constant through
    // constantCounter_, so both walks must visit operands left to right and enter subqueries at
    // the same point. Only the address is kept: the request must stay alive and unchanged until
    // compileFromPlan() has read it.
    constants_.append(&e);
    out += e.isListConstant() ? 'l' : 's';
    if (e.isObjectConstant()) {
        // The number of local IDs decides how many placeholders are written, and zero of them
        // turns the comparison into a fixed 0 or 1. The rest are counted apart.
        qint64 local = 0;
        for (const ObjectID& id : e.objectIDs()) {
            if (id.storeIdentifier() == storeId_ && !id.isTemporaryID())
                ++local;
        }
        out += 'o';
        appendNumber(out, local);
        appendNumber(out, qint64(e.objectIDs().size()) - local);
        return;
    }
    const QVariant& v = e.constantValue();
    // Nil is marked because it compiles to IS NULL or a fixed result and takes no parameter, so it
    // cannot share SQL with a real value.
    out += (!v.isValid() || v.isNull()) ? 'n' : 'v';
    appendNumber(out, v.typeId());
    // A list writes one placeholder per member, so lists of 2 and 3 values need different SQL.
    if (e.isListConstant())
        appendNumber(out, v.toList().size());
}

// Writes the predicate tree from the top down. Groups state their number of children first, so
// differently nested predicates do not give the same bytes.
void FetchCompiler::appendShape(std::string& out, const Predicate& p)
{
    if (p.isNull()) {
        out += '-';
        return;
    }
    out += char('A' + int(p.type()));
    switch (p.type()) {
    case Predicate::Type::True:
    case Predicate::Type::False:
        return;
    case Predicate::Type::And:
    case Predicate::Type::Or:
    case Predicate::Type::Not:
        appendNumber(out, qint64(p.subpredicates().size()));
        for (const Predicate& sub : p.subpredicates())
            appendShape(out, sub);
        out += ')';
        return;
    case Predicate::Type::Comparison:
        out += char('a' + int(p.comparisonOperator()));
        // The options are a literal argument of qx_fold in the SQL, so they belong to the shape.
        out += char('0' + p.options().toInt());
        appendShape(out, p.lhs());
        appendShape(out, p.rhs());
        return;
    }
}

// Must run before compileFromPlan(), which reads the constants gathered here. Whatever compile()
// writes into the SQL as literal text has to show up in the result, or a statement would be reused
// for a request it does not fit.
std::string FetchCompiler::shape(const FetchRequest& request, Mode mode)
{
    constants_.clear();
    std::string out;
    out.reserve(96);
    out += char('0' + int(mode));
    out += request.includesSubentities() ? 's' : 'e';
    appendText(out, entity_->name());
    appendShape(out, request.predicate());
    for (const SortDescriptor& d : request.sortDescriptors()) {
        out += d.ascending ? '+' : '-';
        appendText(out, d.key);
    }
    // Limit and offset are written into the SQL as digits and not bound, so they are part of the
    // shape.
    appendNumber(out, request.fetchLimit());
    appendNumber(out, request.fetchOffset());
    return out;
}

// Repeats for one parameter the conversion compile() made, this time from the current request's
// constant. The steps must stay the same as in compareAttribute() and compileComparison(), or a
// reused statement would match other rows than a newly compiled one. An empty result means that
// the value does not fit the plan.
std::optional<QVariant> FetchCompiler::parameterFromPlan(const ParameterPlan& plan)
{
    if (plan.constant < 0 || plan.constant >= constants_.size())
        return std::nullopt;
    const Expression& constant = *constants_[plan.constant];
    const QVariant& value = constant.constantValue();
    // The options are set only for folded text attributes, so other types skip the conversion to
    // text.
    auto attributeValue = [&](const QVariant& v) -> std::optional<QVariant> {
        bool ok = false;
        QVariant storage = ValueCodec::storageValue(ValueCodec::normalized(v, plan.type, &ok), plan.type);
        if (!ok)
            return std::nullopt;
        if (plan.options)
            storage = TextFolding::fold(storage.toString(), plan.options);
        return storage;
    };
    switch (plan.kind) {
    case ParameterPlan::Value:
        return attributeValue(value);
    case ParameterPlan::Number: {
        bool ok = false;
        QVariant storage = value.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        // Whole numbers are bound as integers: an int 3 as 3, while a double 2.5 stays 2.5.
        if (value.canConvert<qlonglong>() && value.typeId() != QMetaType::Double)
            storage = value.toLongLong();
        return storage;
    }
    case ParameterPlan::Key: {
        const std::vector<qint64> keys = localKeys(constant);
        if (plan.index >= int(keys.size()))
            return std::nullopt;
        return QVariant(qlonglong(keys[std::size_t(plan.index)]));
    }
    case ParameterPlan::Member:
    case ParameterPlan::MemberNumber: {
        const QVariantList list = value.toList();
        // The members' types are not part of the shape, so they are converted and checked one by
        // one here.
        if (plan.index >= list.size())
            return std::nullopt;
        if (plan.kind == ParameterPlan::MemberNumber)
            return QVariant(list[plan.index].toLongLong());
        return attributeValue(list[plan.index]);
    }
    case ParameterPlan::Like:
    case ParameterPlan::Contains: {
        QString text = value.toString();
        // Folding comes before the change to a GLOB pattern, as in compileComparison().
        if (plan.options)
            text = TextFolding::fold(text, plan.options);
        return plan.kind == ParameterPlan::Like ? QVariant(TextFolding::likePatternToGlob(text)) : QVariant(text);
    }
    }
    return std::nullopt;
}

// Fills parameters_ in plan order, which is the order of ?1, ?2 and so on in the SQL. One value
// that does not convert stops the work with an error, and the SQL is then not taken over.
std::optional<fnd::Error> FetchCompiler::compileFromPlan(const std::string& sql, const std::vector<ParameterPlan>& plan)
{
    parameters_.clear();
    for (const ParameterPlan& p : plan) {
        std::optional<QVariant> storage = parameterFromPlan(p);
        if (!storage) {
            fail(QStringLiteral("A value of the wrong kind is compared with an attribute."));
            return error_;
        }
        parameters_.push_back(*storage);
    }
    // Only the address of the text is kept, so the caller's string must live as long as this
    // compiler uses it.
    knownSql_ = &sql;
    return std::nullopt;
}

// Builds the conditions and the sort order first and the FROM part afterwards, because both can
// still add joins to the scope. Returns the error, or nothing when sql_ and the parameters are
// ready.
std::optional<fnd::Error> FetchCompiler::compile(const FetchRequest& request, Mode mode)
{
    Scope scope;
    scope.entity = entity_;
    scope.alias = "t0";
    // Constants are counted from 0 again to line up with the positions in constants_.
    constantCounter_ = 0;
    plan_.clear();
    knownSql_ = nullptr;

    std::string where;
    // A table can hold rows of several entities, told apart by qx_ent. Without subentities only
    // the entity's own number is accepted; otherwise kindCondition() supplies the rest of the
    // test, and an empty one means that no test is needed.
    if (!request.includesSubentities() && entity_->kindEntities().size() > 1)
        where = "t0.qx_ent = " + std::to_string(entity_->entityId());
    else if (!entity_->kindCondition().empty())
        where = "t0.qx_ent" + entity_->kindCondition();
    if (!request.predicate().isNull()) {
        // The condition can be joined with AND as it is, because compilePredicate() puts OR groups
        // in parentheses.
        std::string condition = compilePredicate(scope, request.predicate());
        if (where.empty())
            where = std::move(condition);
        else
            where += " AND " + condition;
    }

    std::string order;
    // The order does not change a count, so sort keys are neither resolved nor checked in that
    // mode, and they add no joins.
    if (mode != Mode::Count) {
        for (const SortDescriptor& descriptor : request.sortDescriptors()) {
            const Fragment f = resolveKeyPath(scope, descriptor.key);
            if (f.kind != Fragment::Attribute && f.kind != Fragment::ToOne && f.kind != Fragment::Number) {
                fail(QStringLiteral("Cannot sort by %1.").arg(descriptor.key));
                break;
            }
            order += f.sql + (descriptor.ascending ? " ASC, " : " DESC, ");
        }
        // The row key comes last to settle ties. Rows with equal sort values would otherwise have
        // no fixed order, and pages cut by LIMIT and OFFSET could repeat or miss some.
        order += "t0.qx_pk";
    }
    if (error_)
        return error_;

    std::string window;
    if (request.fetchLimit() > 0 || request.fetchOffset() > 0) {
        // SQLite accepts OFFSET only after LIMIT, and a negative limit means no limit: limit 0
        // with offset 20 gives " LIMIT -1 OFFSET 20".
        window = " LIMIT " + std::to_string(request.fetchLimit() > 0 ? qint64(request.fetchLimit()) : qint64(-1));
        if (request.fetchOffset() > 0)
            window += " OFFSET " + std::to_string(qint64(request.fetchOffset()));
    }

    std::string from;
    from.reserve(64 + scope.joins.size() + where.size());
    from += " FROM ";
    from += entity_->tableName();
    from += " t0";
    from += scope.joins;
    if (!where.empty()) {
        from += " WHERE ";
        from += where;
    }
    sql_.clear();
    sql_.reserve(from.size() + order.size() + window.size() + entity_->selectColumnsSql().size() + 64);
    switch (mode) {
    case Mode::Rows:
        sql_ += "SELECT ";
        sql_ += entity_->selectColumnsSql();
        break;
    case Mode::IDs:
        sql_ += "SELECT t0.qx_pk, t0.qx_ent";
        break;
    case Mode::Count:
        if (window.empty()) {
            sql_ += "SELECT COUNT(*)";
            sql_ += from;
        } else {
            // A plain COUNT(*) yields a single row, so the window would cut that row and not the
            // rows counted. Counting an inner SELECT applies it first: 50 matches with limit 20
            // and offset 40 give 10.
            sql_ += "SELECT COUNT(*) FROM (SELECT 1";
            sql_ += from;
            sql_ += " ORDER BY t0.qx_pk";
            sql_ += window;
            sql_ += ")";
        }
        return std::nullopt;
    }
    sql_ += from;
    sql_ += " ORDER BY ";
    sql_ += order;
    sql_ += window;
    return std::nullopt;
}

// Walks the path from the scope's entity, adding a join for each to-one step that is not the last.
// The result is a column for an attribute or a final to-one, or a description of a final to-many,
// which toManyFrom() later turns into a table. Attributes and to-many relationships cannot be
// passed through, except for a closing "length" on a text attribute.
FetchCompiler::Fragment FetchCompiler::resolveKeyPath(Scope& scope, const QString& path)
{
    Fragment f;
    QVarLengthArray<QStringView, 4> parts;
    for (QStringView part : QStringView(path).tokenize(u'.'))
        parts.append(part);
    const Entity* entity = scope.entity;
    std::string alias = scope.alias;
    QString prefix;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView name = parts[i];
        const bool last = i == parts.size() - 1;
        const int attribute = entity->indexOfAttribute(name);
        if (attribute >= 0) {
            const Attribute& a = entity->attributeAt(attribute);
            // A transient attribute cannot be used in SQL, so it is refused for conditions and
            // sorting alike.
            if (a.transient) {
                fail(QStringLiteral("%1 is transient and cannot be fetched by.").arg(path));
                return {};
            }
            f.kind = Fragment::Attribute;
            f.type = a.type;
            const std::string& column = entity->tableColumns()[std::size_t(entity->attributeColumn(attribute))].name;
            f.sql.reserve(alias.size() + 1 + column.size());
            f.sql += alias;
            f.sql += '.';
            f.sql += column;
            if (last)
                return f;
            // Accepts "conferenceId.length" when "length" is the last part and the attribute is a
            // text; the result is then a number and no longer a text.
            if (i == parts.size() - 2 && parts.last() == QLatin1String("length") && a.type == AttributeType::String) {
                f.kind = Fragment::Number;
                f.sql = "length(" + f.sql + ")";
                return f;
            }
            fail(QStringLiteral("Key path %1 goes through an attribute.").arg(path));
            return {};
        }
        const int relationship = entity->indexOfRelationship(name);
        if (relationship < 0) {
            fail(QStringLiteral("Entity %1 has no key %2.").arg(entity->name(), name.toString()));
            return {};
        }
        const Relationship& r = entity->relationshipAt(relationship);
        if (r.toMany) {
            if (!last) {
                fail(QStringLiteral("Key path %1 goes through a to-many relationship.").arg(path));
                return {};
            }
            f.kind = Fragment::ToMany;
            // For a to-many the entity is the owner, whereas for a to-one below it is the
            // destination. toManyFrom() looks the relationship up in the owner.
            f.entity = entity;
            f.relationship = relationship;
            f.ownerAlias = alias;
            return f;
        }
        const std::string column = alias + "." + entity->tableColumns()[std::size_t(entity->relationshipColumn(relationship))].name;
        // The column itself holds the key of the related object, so a final to-one needs no join.
        if (last) {
            f.kind = Fragment::ToOne;
            f.sql = column;
            f.entity = r.destination;
            return f;
        }
        prefix += name;
        prefix += QLatin1Char('.');
        // Joins are remembered by path prefix, so "a.b" and "a.c" in one scope share the join
        // stored under "a." and one alias.
        auto found = scope.joined.constFind(prefix);
        if (found != scope.joined.constEnd()) {
            alias = found->first;
            entity = found->second;
            continue;
        }
        const std::string joinedAlias = nextAlias();
        // A LEFT JOIN keeps rows whose relationship is empty. Their joined columns read as NULL,
        // so a test for a missing value can still find them, where an inner join would drop the
        // rows.
        scope.joins += " LEFT JOIN " + r.destination->tableName() + " " + joinedAlias + " ON " + joinedAlias
            + ".qx_pk = " + column;
        scope.joined.insert(prefix, {joinedAlias, r.destination});
        alias = joinedAlias;
        entity = r.destination;
    }
    fail(QStringLiteral("Empty key path."));
    return {};
}

// Returns the table to read a to-many's members from, under memberAlias. memberKey receives the
// column with the member's key, link the condition that ties a member to its owner's row, and
// ownerKey, if asked for, the column with the owner's key.
std::string FetchCompiler::toManyFrom(const Fragment& toMany, const std::string& memberAlias, std::string* memberKey,
                                      std::string* link, std::string* ownerKey)
{
    const Entity* owner = toMany.entity;
    const int j = toMany.relationship;
    const Relationship& r = owner->relationshipAt(j);
    // Here the members' own table points back at the owner through the inverse to-one, so one
    // table is enough. In the other case a join table holds pairs of owner and member keys.
    if (owner->relationshipStorage(j) == RelationshipStorage::InverseColumn) {
        const Entity* destination = r.destination;
        const int inverse = owner->inverseRelationshipIndex(j);
        const std::string column = destination->tableColumns()[std::size_t(destination->relationshipColumn(inverse))].name;
        *memberKey = memberAlias + ".qx_pk";
        *link = memberAlias + "." + column + " = " + toMany.ownerAlias + ".qx_pk";
        if (ownerKey)
            *ownerKey = memberAlias + "." + column;
        return destination->tableName() + " " + memberAlias;
    }
    *memberKey = memberAlias + "." + owner->joinDestinationColumn(j);
    *link = memberAlias + "." + owner->joinSourceColumn(j) + " = " + toMany.ownerAlias + ".qx_pk";
    if (ownerKey)
        *ownerKey = memberAlias + "." + owner->joinSourceColumn(j);
    return owner->joinTable(j) + " " + memberAlias;
}

// Translates one operand into a Fragment, which holds SQL for paths and counts but plain data for
// constants. Constants become parameters only in the comparison, where the other side's type is
// known.
FetchCompiler::Fragment FetchCompiler::compileExpression(Scope& scope, const Expression& expression)
{
    Fragment f;
    switch (expression.kind()) {
    case Expression::Kind::KeyPath:
        return resolveKeyPath(scope, expression.keyPathText());
    case Expression::Kind::EvaluatedObject:
        f.kind = Fragment::Self;
        f.sql = scope.alias + ".qx_pk";
        f.entity = scope.entity;
        return f;
    case Expression::Kind::Constant:
        // Numbers the constant even if it later needs no parameter, since appendShape() lists
        // those too. The number stays with the fragment when the sides are swapped.
        f.constant = constantCounter_++;
        if (expression.isObjectConstant()) {
            f.kind = Fragment::Objects;
            f.isList = expression.isListConstant();
            for (const ObjectID& id : expression.objectIDs()) {
                // Same test as in localKeys(), so that positions in keys match the indexes in the
                // plan.
                if (id.storeIdentifier() == storeId_ && !id.isTemporaryID())
                    f.keys.push_back(id.primaryKey());
                else
                    f.foreignObjects = true;
            }
        } else {
            f.kind = Fragment::Value;
            f.value = expression.constantValue();
            f.isList = expression.isListConstant();
        }
        return f;
    case Expression::Kind::Length: {
        Fragment text = resolveKeyPath(scope, expression.keyPathText());
        // Only a direct text attribute is accepted, since the SQL measures the text in its column.
        if (text.kind != Fragment::Attribute || text.type != AttributeType::String) {
            fail(QStringLiteral("length needs a text attribute: %1").arg(expression.keyPathText()));
            return {};
        }
        f.kind = Fragment::Number;
        f.sql = "length(" + text.sql + ")";
        return f;
    }
    case Expression::Kind::Count:
    case Expression::Kind::SubqueryCount: {
        Fragment collection = resolveKeyPath(scope, expression.keyPathText());
        if (collection.kind != Fragment::ToMany) {
            fail(QStringLiteral("%1 is not a to-many relationship.").arg(expression.keyPathText()));
            return {};
        }
        // The members get an alias of their own, so that they stay apart from the owner's row even
        // when both come from the same table.
        const std::string memberAlias = nextAlias();
        std::string memberKey;
        std::string link;
        std::string from = toManyFrom(collection, memberAlias, &memberKey, &link);
        f.kind = Fragment::Number;
        if (expression.kind() == Expression::Kind::Count) {
            f.sql = "(SELECT COUNT(*) FROM " + from + " WHERE " + link + ")";
            return f;
        }
        // The subquery has its own scope, so paths in its predicate start at the member, and the
        // joins they need land inside the inner SELECT.
        Scope member;
        member.entity = collection.entity->relationshipAt(collection.relationship).destination;
        // With an inverse column the table read is already the members' own. A join table has only
        // keys, so the members' table is joined to it to reach their attributes.
        if (collection.entity->relationshipStorage(collection.relationship) == RelationshipStorage::InverseColumn) {
            member.alias = memberAlias;
        } else {
            member.alias = nextAlias();
            from += " JOIN " + member.entity->tableName() + " " + member.alias + " ON " + member.alias
                + ".qx_pk = " + memberKey;
        }
        // Has to run before member.joins is used below, because compiling the condition fills it.
        const std::string condition = compilePredicate(member, expression.subpredicate());
        f.sql = "(SELECT COUNT(*) FROM " + from + member.joins + " WHERE " + link + " AND " + condition + ")";
        return f;
    }
    }
    return f;
}

// Returns text that is complete in itself, an atom or an expression in parentheses, so callers can
// combine it without further care. A null predicate accepts every row.
std::string FetchCompiler::compilePredicate(Scope& scope, const Predicate& predicate)
{
    if (predicate.isNull())
        return "1";
    switch (predicate.type()) {
    case Predicate::Type::True: return "1";
    case Predicate::Type::False: return "0";
    case Predicate::Type::Not:
        // Two-valued logic: NOT of a comparison with a missing value holds, as in memory.
        return "NOT COALESCE(" + compilePredicate(scope, predicate.subpredicates().front()) + ", 0)";
    case Predicate::Type::And:
    case Predicate::Type::Or: {
        // An empty AND holds and an empty OR does not; "()" would not be valid SQL.
        if (predicate.subpredicates().empty())
            return predicate.type() == Predicate::Type::And ? "1" : "0";
        std::string sql = "(";
        bool first = true;
        for (const Predicate& p : predicate.subpredicates()) {
            if (!first)
                sql += predicate.type() == Predicate::Type::And ? " AND " : " OR ";
            sql += compilePredicate(scope, p);
            first = false;
        }
        return sql + ")";
    }
    case Predicate::Type::Comparison: return compileComparison(scope, predicate);
    }
    return "0";
}

// Compares an attribute, count or length on the left with another such operand or a single value.
// Equality has to give true or false even for missing values, which is why NULL is treated apart
// in several places.
std::string FetchCompiler::compareAttribute(const Fragment& lhs, Predicate::Operator op, const Fragment& rhs,
                                            ComparisonOptions options)
{
    const bool text = lhs.kind == Fragment::Attribute && lhs.type == AttributeType::String;
    // Folding applies to text only. With options set, both sides are folded, a constant here and a
    // column through qx_fold.
    const bool fold = text && options;
    if (rhs.kind == Fragment::Attribute || rhs.kind == Fragment::Number) {
        const std::string l = fold ? foldCall(lhs.sql, options) : lhs.sql;
        const std::string r = fold ? foldCall(rhs.sql, options) : rhs.sql;
        // IS and IS NOT treat NULL as a value, so two missing values are equal and a missing one
        // differs from a present one. With = and <> the result would be NULL.
        if (op == Predicate::Operator::Equal)
            return "(" + l + " IS " + r + ")";
        if (op == Predicate::Operator::NotEqual)
            return "(" + l + " IS NOT " + r + ")";
        return "(" + l + sqlOperator(op) + r + ")";
    }
    if (rhs.kind != Fragment::Value || rhs.isList)
        return fail(QStringLiteral("A value is compared with something that is not a value."));
    // SQL needs IS NULL here, as a comparison with NULL by = never holds. Nil has no place in an
    // order, so the other operators give 0.
    if (isNullValue(rhs.value)) {
        if (op == Predicate::Operator::Equal)
            return "(" + lhs.sql + " IS NULL)";
        if (op == Predicate::Operator::NotEqual)
            return "(" + lhs.sql + " IS NOT NULL)";
        return "0";
    }
    QVariant storage;
    if (lhs.kind == Fragment::Number) {
        bool ok = false;
        storage = rhs.value.toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("A count or length is compared with a value that is not a number."));
        // Keeps whole numbers as integers, in the same way as parameterFromPlan() does.
        if (rhs.value.canConvert<qlonglong>() && rhs.value.typeId() != QMetaType::Double)
            storage = rhs.value.toLongLong();
    } else {
        bool ok = false;
        const QVariant value = ValueCodec::normalized(rhs.value, lhs.type, &ok);
        if (!ok)
            return fail(QStringLiteral("A value of the wrong kind is compared with an attribute."));
        storage = ValueCodec::storageValue(value, lhs.type);
        if (fold)
            storage = TextFolding::fold(storage.toString(), options);
    }
    ParameterPlan plan;
    plan.kind = lhs.kind == Fragment::Number ? ParameterPlan::Number : ParameterPlan::Value;
    plan.constant = rhs.constant;
    plan.type = lhs.type;
    // Records the options only if folding took place. Otherwise a refilled number or date would be
    // turned into text.
    plan.options = fold ? options : ComparisonOptions();
    const std::string l = fold ? foldCall(lhs.sql, options) : lhs.sql;
    const std::string p = parameter(storage, plan);
    std::string out;
    out.reserve(2 * l.size() + p.size() + 24);
    out += '(';
    out += l;
    // A row with a missing value differs from any given value, but NULL <> ?1 yields NULL and
    // would leave it out, so IS NULL is asked for first.
    if (op == Predicate::Operator::NotEqual) {
        out += " IS NULL OR ";
        out += l;
        out += " <> ";
    } else {
        out += sqlOperator(op);
    }
    out += p;
    out += ')';
    return out;
}

// Compiles both operands, moves a constant to the right where that is allowed, and chooses the SQL
// by operator and operand kinds. Pairs of kinds that make no sense end in fail().
std::string FetchCompiler::compileComparison(Scope& scope, const Predicate& predicate)
{
    Predicate::Operator op = predicate.comparisonOperator();
    const ComparisonOptions options = predicate.options();
    // Left before right is the order appendShape() uses, and it fixes the numbers of the
    // constants.
    Fragment lhs = compileExpression(scope, predicate.lhs());
    Fragment rhs = compileExpression(scope, predicate.rhs());
    if (error_)
        return "0";

    auto isConstant = [](const Fragment& f) { return f.kind == Fragment::Value || f.kind == Fragment::Objects; };
    // Puts a constant on the right, so the code below needs only one form: 5 < count becomes count
    // > 5. IN keeps its sides because they play different parts, and LIKE and CONTAINS cannot be
    // turned round.
    if (op != Predicate::Operator::In && isConstant(lhs) && !isConstant(rhs)) {
        if (op == Predicate::Operator::Like || op == Predicate::Operator::Contains)
            return fail(QStringLiteral("LIKE and CONTAINS need the key path on the left."));
        std::swap(lhs, rhs);
        op = mirrored(op);
    }

    switch (op) {
    case Predicate::Operator::In: {
        if (rhs.kind == Fragment::ToMany) {
            if (lhs.kind == Fragment::Value && isNullValue(lhs.value))
                return "0";
            if (lhs.kind != Fragment::Objects)
                return fail(QStringLiteral("Only objects can be members of a to-many relationship."));
            // Objects of other stores and unsaved ones are not in keys, and they cannot be members
            // in this store. With several objects, one of them being a member is enough.
            if (lhs.keys.empty())
                return "0";
            const std::string memberAlias = nextAlias();
            std::string memberKey;
            std::string link;
            std::string ownerKey;
            const std::string from = toManyFrom(rhs, memberAlias, &memberKey, &link, &ownerKey);
            // On the fetched entity itself the owners are read from the members' side: the
            // store finds them through the members' index instead of testing every row, so a
            // lookup by member costs the same with ten owners or thousands. An owner reached
            // through a to-one may be missing (NULL), where only EXISTS keeps NOT right.
            if (rhs.ownerAlias == scope.alias)
                return "(" + scope.alias + ".qx_pk IN (SELECT " + ownerKey + " FROM " + from + " WHERE " + memberKey
                    + " IN (" + keyList(lhs) + ")))";
            return "EXISTS (SELECT 1 FROM " + from + " WHERE " + link + " AND " + memberKey + " IN ("
                + keyList(lhs) + "))";
        }
        if (rhs.kind == Fragment::Objects) {
            if (lhs.kind != Fragment::ToOne && lhs.kind != Fragment::Self)
                return fail(QStringLiteral("Only a to-one relationship or SELF can be in a list of objects."));
            // With no local key left, no row can match, and no parameter is written.
            if (rhs.keys.empty())
                return "0";
            return "(" + lhs.sql + " IN (" + keyList(rhs) + "))";
        }
        if (rhs.kind == Fragment::Value && rhs.isList) {
            const QVariantList values = rhs.value.toList();
            if (values.isEmpty())
                return "0";
            if (lhs.kind != Fragment::Attribute && lhs.kind != Fragment::Number)
                return fail(QStringLiteral("Only an attribute can be in a list of values."));
            const bool fold = lhs.kind == Fragment::Attribute && lhs.type == AttributeType::String && options;
            std::string list;
            for (qsizetype i = 0; i < values.size(); ++i) {
                const QVariant& v = values[i];
                ParameterPlan plan;
                // The plan remembers the position in the list, so that a later request with as
                // many values can refill the placeholders member by member.
                plan.kind = lhs.kind == Fragment::Number ? ParameterPlan::MemberNumber : ParameterPlan::Member;
                plan.constant = rhs.constant;
                plan.index = int(i);
                plan.type = lhs.type;
                plan.options = fold ? options : ComparisonOptions();
                QVariant storage;
                if (lhs.kind == Fragment::Number) {
                    storage = v.toLongLong();
                } else {
                    bool ok = false;
                    storage = ValueCodec::storageValue(ValueCodec::normalized(v, lhs.type, &ok), lhs.type);
                    // Parameters already added stay behind on failure, but error_ keeps the
                    // statement from being used.
                    if (!ok)
                        return fail(QStringLiteral("A list member of the wrong kind."));
                    if (fold)
                        storage = TextFolding::fold(storage.toString(), options);
                }
                list += (list.empty() ? "" : ", ") + parameter(storage, plan);
            }
            // The column is folded with the same options as the members, otherwise equal texts
            // could miss each other.
            return "(" + (fold ? foldCall(lhs.sql, options) : lhs.sql) + " IN (" + list + "))";
        }
        return fail(QStringLiteral("IN needs a list or a to-many relationship on the right."));
    }
    case Predicate::Operator::Like:
    case Predicate::Operator::Contains: {
        // The key path must be on the left and lead to a text column, with a plain value on the
        // right.
        if (lhs.kind != Fragment::Attribute || lhs.type != AttributeType::String || rhs.kind != Fragment::Value)
            return fail(QStringLiteral("LIKE and CONTAINS compare a text attribute with a text."));
        if (isNullValue(rhs.value))
            return "0";
        QString text = rhs.value.toString();
        if (options)
            text = TextFolding::fold(text, options);
        const std::string l = options ? foldCall(lhs.sql, options) : lhs.sql;
        ParameterPlan plan;
        plan.kind = op == Predicate::Operator::Like ? ParameterPlan::Like : ParameterPlan::Contains;
        plan.constant = rhs.constant;
        plan.options = options;
        // GLOB tells upper from lower case, unlike SQLite's own LIKE, so case is ignored only if
        // the options fold both sides.
        if (op == Predicate::Operator::Like)
            return "(" + l + " GLOB " + parameter(TextFolding::likePatternToGlob(text), plan) + ")";
        // instr gives the position counted from 1, and 0 when the text does not occur.
        return "(instr(" + l + ", " + parameter(text, plan) + ") > 0)";
    }
    default:
        break;
    }

    // Equality and ordering.
    if (lhs.kind == Fragment::Attribute || lhs.kind == Fragment::Number)
        return compareAttribute(lhs, op, rhs, options);
    if (lhs.kind == Fragment::ToOne || lhs.kind == Fragment::Self) {
        // Keys tell objects apart but carry no order of their own, so only Equal and NotEqual
        // remain below.
        if (isOrdering(op))
            return fail(QStringLiteral("Objects cannot be ordered."));
        const bool equal = op == Predicate::Operator::Equal;
        if (rhs.kind == Fragment::Value && isNullValue(rhs.value) && lhs.kind == Fragment::ToOne)
            return "(" + lhs.sql + (equal ? " IS NULL)" : " IS NOT NULL)");
        // Only SELF gets here, because the to-one case was answered above. The row being tested
        // exists, so it never equals nil.
        if (rhs.kind == Fragment::Value && isNullValue(rhs.value))
            return equal ? "0" : "1";
        // IS makes two empty to-one relationships equal, as with attributes.
        if (rhs.kind == Fragment::ToOne || rhs.kind == Fragment::Self)
            return "(" + lhs.sql + (equal ? " IS " : " IS NOT ") + rhs.sql + ")";
        if (rhs.kind == Fragment::Objects && !rhs.isList) {
            // An object from another store or an unsaved one equals nothing here and so differs
            // from every row.
            if (rhs.keys.empty())
                return equal ? "0" : "1";
            ParameterPlan plan;
            plan.kind = ParameterPlan::Key;
            plan.constant = rhs.constant;
            const std::string p = parameter(qlonglong(rhs.keys.front()), plan);
            if (equal)
                return "(" + lhs.sql + " = " + p + ")";
            // An empty relationship also differs from the given object. <> alone would give NULL
            // and lose the row.
            return "(" + lhs.sql + " IS NULL OR " + lhs.sql + " <> " + p + ")";
        }
        return fail(QStringLiteral("An object is compared with something that is not an object."));
    }
    // Reached when both sides are constants, for example, or when a to-many relationship is
    // compared directly.
    return fail(QStringLiteral("Unsupported comparison: %1").arg(predicate.description()));
}

} // namespace store
