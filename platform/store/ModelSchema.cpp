/*
 * Lays out a model in SQLite and produces the SQL for it. Each root entity gets one table that
 * holds the rows of its whole hierarchy, told apart by qx_ent; to-one relationships are columns,
 * and a to-many uses either its inverse's column or a join table. build runs inside
 * Model::finalize, once ids, kinds, property lists and inverses are resolved, and stores the
 * layout in the entities. The other methods only read that layout and return statements or names,
 * so they need a finalised model.
 */
#include "platform/store/ModelSchema.h"

#include "platform/store/Errors.h"
#include "platform/store/Model.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <set>

namespace store {

namespace {

// Gives the column type for attributes; relationship columns are written as INTEGER in
// createTableStatements. The return after the switch covers a number outside the enum, which a
// type cast from a stored description can hold.
const char* sqlType(AttributeType type)
{
    switch (type) {
    case AttributeType::Integer16:
    case AttributeType::Integer32:
    case AttributeType::Integer64:
    case AttributeType::Boolean: return "INTEGER";
    case AttributeType::Double:
    case AttributeType::Date: return "REAL";
    case AttributeType::String: return "TEXT";
    case AttributeType::Binary:
    case AttributeType::Array:
    case AttributeType::Dictionary: return "BLOB";
    }
    return "BLOB";
}

// Takes off the outer quotes so that a name can become part of a longer one; doubled quotes inside
// stay doubled. A plain name such as dst is returned unchanged.
std::string unquoted(const std::string& quoted)
{
    if (quoted.size() >= 2 && quoted.front() == '"')
        return quoted.substr(1, quoted.size() - 2);
    return quoted;
}

// Finds which entity in the chain from e upwards declares r. It compares addresses, not names,
// which works because inherited lists point at the declaring entity's own objects. The result is
// null when r is declared elsewhere, such as in a subentity of e.
const Entity* declaringEntity(const Entity* e, const Relationship* r)
{
    for (; e; e = e->superentity()) {
        for (const Relationship& own : e->declaredRelationships()) {
            if (&own == r)
                return e;
        }
    }
    return nullptr;
}

} // namespace

// Doubles inner quotes as SQL requires: a"b becomes "a""b". Names stored in the layout are already
// quoted and must not be passed through here again.
std::string ModelSchema::quote(const QString& identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return "\"" + text.toStdString() + "\"";
}

std::string ModelSchema::quote(const std::string& identifier)
{
    return quote(QString::fromStdString(identifier));
}

std::optional<fnd::Error> ModelSchema::build(Model& model)
{
    // Only roots are handled here; the loop over kindEntities further down fills in their
    // subentities, which share the table.
    for (const Entity* constRoot : model.entities()) {
        if (constRoot->superentity())
            continue;
        auto* root = const_cast<Entity*>(constRoot);
        root->table_ = quote(QStringLiteral("t_") + root->name());
        root->columns_.clear();
        // Names are compared in lower case because SQLite ignores case in column names. The two
        // built-in columns are reserved from the start.
        QSet<QString> used{QStringLiteral("qx_pk"), QStringLiteral("qx_ent")};
        QHash<const void*, int> columnOf;
        // Siblings may declare the same property name but need separate columns. The first body
        // gets the column body, a second one in ChatsFile gets ChatsFile_body, and if that is
        // taken too, ChatsFile_body2.
        auto uniqueName = [&](const QString& property, const QString& entity) {
            QString candidate = property;
            if (used.contains(candidate.toLower()))
                candidate = entity + QLatin1Char('_') + property;
            for (int n = 2; used.contains(candidate.toLower()); ++n)
                candidate = entity + QLatin1Char('_') + property + QString::number(n);
            used.insert(candidate.toLower());
            return quote(candidate);
        };
        // Subentities add their columns after the root's. Columns are remembered by the address of
        // the declared property, so an entity that inherits it finds the same column later.
        // Transient attributes and to-many relationships get none.
        for (const Entity* e : root->kindEntities()) {
            for (const Attribute& a : e->declaredAttributes()) {
                if (a.transient)
                    continue;
                columnOf.insert(&a, int(root->columns_.size()));
                root->columns_.push_back(TableColumn{uniqueName(a.name, e->name()), false, a.type, nullptr});
            }
            for (const Relationship& r : e->declaredRelationships()) {
                if (r.toMany)
                    continue;
                columnOf.insert(&r, int(root->columns_.size()));
                root->columns_.push_back(TableColumn{uniqueName(r.name, e->name()), true, AttributeType::Integer64,
                                                     r.destination});
            }
        }
        // The callers' binding order follows from these strings. An insert takes the key, the
        // entity id, then the columns; an update takes the columns, then the key. In a select,
        // column i is result i + 2, after qx_pk and qx_ent. With the columns body and chat, the
        // insert has four placeholders.
        std::string columnList;
        std::string placeholders;
        std::string assignments;
        root->selectColumns_ = "t0.qx_pk, t0.qx_ent";
        for (const TableColumn& c : root->columns_) {
            columnList += ", " + c.name;
            placeholders += ", ?";
            assignments += (assignments.empty() ? "" : ", ") + c.name + " = ?";
            root->selectColumns_ += ", t0." + c.name;
        }
        root->insertSql_ = "INSERT INTO " + root->table_ + " (qx_pk, qx_ent" + columnList + ") VALUES (?, ?" + placeholders + ")";
        // Without columns there is nothing to set, and an UPDATE with an empty SET list would not
        // be valid SQL.
        root->updateSql_ = root->columns_.empty()
            ? std::string()
            : "UPDATE " + root->table_ + " SET " + assignments + " WHERE qx_pk = ?";
        root->deleteSql_ = "DELETE FROM " + root->table_ + " WHERE qx_pk = ?";
        root->selectByKeySql_ = "SELECT " + root->selectColumns_ + " FROM " + root->table_ + " t0 WHERE t0.qx_pk = ?";

        for (const Entity* constEntity : root->kindEntities()) {
            auto* e = const_cast<Entity*>(constEntity);
            e->inverseIndexes_.assign(std::size_t(e->relationshipCount()), -1);
            for (int i = 0; i < e->relationshipCount(); ++i) {
                const Relationship& r = e->relationshipAt(i);
                // The index refers to the destination's list, and it also fits the destination's
                // subentities, because inherited properties keep their indexes.
                if (r.inverse)
                    e->inverseIndexes_[std::size_t(i)] = r.destination->indexOfRelationship(r.inverse->name);
            }
            // Two maps in opposite directions: property to column, and column to property. The
            // second kind spans the whole table, so it holds -1 for columns that belong to another
            // branch of the hierarchy. A -1 in the first kind marks a property without a column.
            e->attributeColumns_.assign(std::size_t(e->attributeCount()), -1);
            e->relationshipColumns_.assign(std::size_t(e->relationshipCount()), -1);
            e->columnAttributes_.assign(root->columns_.size(), -1);
            e->columnRelationships_.assign(root->columns_.size(), -1);
            e->storage_.assign(std::size_t(e->relationshipCount()), RelationshipStorage::Column);
            e->joins_.assign(std::size_t(e->relationshipCount()), Entity::JoinInfo{});
            for (int i = 0; i < e->attributeCount(); ++i) {
                const int column = columnOf.value(&e->attributeAt(i), -1);
                e->attributeColumns_[std::size_t(i)] = column;
                if (column >= 0)
                    e->columnAttributes_[std::size_t(column)] = i;
            }
            for (int i = 0; i < e->relationshipCount(); ++i) {
                const Relationship& r = e->relationshipAt(i);
                if (!r.toMany) {
                    const int column = columnOf.value(&r, -1);
                    e->relationshipColumns_[std::size_t(i)] = column;
                    if (column >= 0)
                        e->columnRelationships_[std::size_t(column)] = i;
                    continue;
                }
                // One-to-many needs no storage of its own: the rows on the other side already
                // point back in their to-one column.
                if (r.inverse && !r.inverse->toMany) {
                    e->storage_[std::size_t(i)] = RelationshipStorage::InverseColumn;
                    continue;
                }
                e->storage_[std::size_t(i)] = RelationshipStorage::JoinTable;
                // The table is named after the declaring entity, not e, so entities that inherit
                // the relationship share one join table.
                const Entity* mine = declaringEntity(e, &r);
                QString ownerEntity = mine ? mine->name() : e->name();
                QString ownerName = r.name;
                bool owner = true;
                // Both ends of a many-to-many must agree on one table, so the end with the smaller
                // key owns it. Chat.members sorts before User.chats, so both use j_Chat_members:
                // Chat reads it from src to dst, User from dst to src. A relationship that is its
                // own inverse has no other end and stays the owner.
                if (r.inverse && r.inverse != &r) {
                    const Entity* theirs = declaringEntity(r.destination, r.inverse);
                    if (!theirs) {
                        for (const Entity* k : r.destination->rootEntity()->kindEntities()) {
                            if ((theirs = declaringEntity(k, r.inverse)))
                                break;
                        }
                    }
                    const QString myKey = ownerEntity + QLatin1Char('.') + r.name;
                    const QString theirKey = (theirs ? theirs->name() : QString()) + QLatin1Char('.') + r.inverse->name;
                    if (theirKey < myKey) {
                        owner = false;
                        ownerEntity = theirs ? theirs->name() : QString();
                        ownerName = r.inverse->name;
                    }
                }
                Entity::JoinInfo& join = e->joins_[std::size_t(i)];
                join.table = quote(QStringLiteral("j_") + ownerEntity + QLatin1Char('_') + ownerName);
                join.owner = owner;
                join.source = owner ? "src" : "dst";
                join.destination = owner ? "dst" : "src";
            }
            // The root's kinds fill the table, so it needs no filter. A subentity without children
            // and with id 4 gets =4; one with the kinds 2 and 4 gets IN (2,4).
            if (e->kindEntities().size() == root->kindEntities().size()) {
                e->kindCondition_.clear();
            } else if (e->kindEntities().size() == 1) {
                e->kindCondition_ = "=" + std::to_string(e->entityId());
            } else {
                std::string ids;
                for (const Entity* k : e->kindEntities())
                    ids += (ids.empty() ? "" : ",") + std::to_string(k->entityId());
                e->kindCondition_ = " IN (" + ids + ")";
            }
        }
    }
    return std::nullopt;
}

// Returns the entity tables first, then the join tables. IF NOT EXISTS lets the statements run on
// a store that already has some of them.
std::vector<std::string> ModelSchema::createTableStatements(const Model& model)
{
    std::vector<std::string> statements;
    for (const Entity* root : model.entities()) {
        if (root->superentity())
            continue;
        std::string sql = "CREATE TABLE IF NOT EXISTS " + root->tableName()
            + " (qx_pk INTEGER PRIMARY KEY, qx_ent INTEGER NOT NULL";
        for (const TableColumn& c : root->tableColumns()) {
            sql += ", " + c.name + " ";
            if (c.isRelationship) {
                // The deferred check waits until commit, so within a transaction rows that refer
                // to each other can be inserted in any order. Deleting the target row clears the
                // reference.
                sql += "INTEGER REFERENCES " + c.destination->tableName()
                    + "(qx_pk) ON DELETE SET NULL DEFERRABLE INITIALLY DEFERRED";
            } else {
                sql += sqlType(c.type);
            }
        }
        sql += ")";
        statements.push_back(sql);
    }
    std::set<std::string> joins;
    for (const Entity* e : model.entities()) {
        for (int i = 0; i < e->relationshipCount(); ++i) {
            if (e->relationshipStorage(i) != RelationshipStorage::JoinTable || !e->ownsJoinTable(i))
                continue;
            // An inherited relationship turns up again for each subentity, with the same table
            // name.
            if (!joins.insert(e->joinTable(i)).second)
                continue;
            const Relationship& r = e->relationshipAt(i);
            // The primary key allows a pair only once. With WITHOUT ROWID the table itself is
            // stored in (src, dst) order, so a lookup by src needs no further index.
            statements.push_back("CREATE TABLE IF NOT EXISTS " + e->joinTable(i) + " (src INTEGER NOT NULL REFERENCES "
                                 + e->tableName() + "(qx_pk) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED, "
                                 + "dst INTEGER NOT NULL REFERENCES " + r.destination->tableName()
                                 + "(qx_pk) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED, "
                                 + "PRIMARY KEY (src, dst)) WITHOUT ROWID");
        }
    }
    return statements;
}

std::vector<std::string> ModelSchema::createIndexStatements(const Model& model)
{
    std::vector<std::string> statements;
    std::set<std::string> seen;
    // Inherited properties would yield the same index once per subentity, so names already seen
    // are skipped. The column body of t_ChatsMessage gives i_t_ChatsMessage_body.
    auto add = [&](const std::string& table, const std::string& column) {
        const std::string name = quote("i_" + unquoted(table) + "_" + unquoted(column));
        if (seen.insert(name).second)
            statements.push_back("CREATE INDEX IF NOT EXISTS " + name + " ON " + table + "(" + column + ")");
    };
    for (const Entity* e : model.entities()) {
        for (int i = 0; i < e->attributeCount(); ++i) {
            if (e->attributeAt(i).indexed && e->attributeColumn(i) >= 0)
                add(e->tableName(), e->tableColumns()[std::size_t(e->attributeColumn(i))].name);
        }
        for (int i = 0; i < e->relationshipCount(); ++i) {
            // To-one columns are indexed without being asked: a to-many stored as InverseColumn is
            // found through them, and SQLite searches them when a referenced row is deleted.
            if (e->relationshipStorage(i) == RelationshipStorage::Column)
                add(e->tableName(), e->tableColumns()[std::size_t(e->relationshipColumn(i))].name);
            else if (e->relationshipStorage(i) == RelationshipStorage::JoinTable && e->ownsJoinTable(i))
                add(e->joinTable(i), "dst");
        }
        // Columns keep the order of the keys, which decides which queries the index can serve. If
        // a key is unknown, transient or to-many it has no column, and the whole index is left out
        // rather than built on the remaining keys.
        for (const QStringList& keys : e->compoundIndexes()) {
            std::string columns;
            bool known = !keys.isEmpty();
            for (const QString& key : keys) {
                const int attribute = e->indexOfAttribute(key);
                const int relationship = attribute < 0 ? e->indexOfRelationship(key) : -1;
                const int column = attribute >= 0 ? e->attributeColumn(attribute)
                                   : relationship >= 0 && e->relationshipStorage(relationship) == RelationshipStorage::Column
                                       ? e->relationshipColumn(relationship)
                                       : -1;
                if (column < 0) {
                    known = false;
                    break;
                }
                columns += (columns.empty() ? "" : ", ") + e->tableColumns()[std::size_t(column)].name;
            }
            if (!known)
                continue;
            std::string name = "i_" + unquoted(e->tableName());
            for (const QString& key : keys)
                name += "_" + key.toStdString();
            name = quote(QString::fromStdString(name));
            if (seen.insert(name).second)
                statements.push_back("CREATE INDEX IF NOT EXISTS " + name + " ON " + e->tableName() + "(" + columns + ")");
        }
    }
    return statements;
}

// Uses the same test for ownership and repeats as createTableStatements; the two have to change
// together, or a table could be created without being listed.
std::vector<std::string> ModelSchema::joinTableNames(const Model& model)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const Entity* e : model.entities()) {
        for (int i = 0; i < e->relationshipCount(); ++i) {
            if (e->relationshipStorage(i) == RelationshipStorage::JoinTable && e->ownsJoinTable(i)
                && seen.insert(e->joinTable(i)).second)
                names.push_back(e->joinTable(i));
        }
    }
    return names;
}

// Entity tables come first, in the name order of their roots, and join tables, which reference
// them, last.
std::vector<std::string> ModelSchema::tableNames(const Model& model)
{
    std::vector<std::string> names;
    for (const Entity* e : model.entities()) {
        if (!e->superentity())
            names.push_back(e->tableName());
    }
    for (const std::string& join : joinTableNames(model))
        names.push_back(join);
    return names;
}

} // namespace store
