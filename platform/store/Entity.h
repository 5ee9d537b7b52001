#pragma once

#include "platform/store/Attribute.h"
#include "platform/store/Relationship.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace store {

class Model;

// How a relationship is kept in the file.
enum class RelationshipStorage {
    Column,          // a to-one: a column of the source's table holding the destination's key
    InverseColumn,   // a to-many whose inverse is a to-one: the destination table's column
    JoinTable,       // a to-many whose inverse is a to-many (or that has no inverse)
};

// One column of an entity-hierarchy table.
struct TableColumn {
    std::string name; // quoted SQL identifier
    bool isRelationship = false;
    AttributeType type = AttributeType::Integer64; // for attributes
    const Entity* destination = nullptr;           // for to-one relationships
};

// An entity of a model: its attributes and relationships (its own and inherited), its place in
// an inheritance hierarchy and its version hash. Declared with the add… calls before the model
// is finalised; read-only afterwards.
//
// An entity hierarchy is kept in one table (that of its root entity), with a column telling the
// concrete entity of each row, so fetching an abstract entity finds the rows of every kind.
class Entity {
public:
    explicit Entity(QString name) : name_(std::move(name)) {}
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // ---- Declaration ----
    Entity& setClassName(const QString& className);
    Entity& setAbstract(bool abstract);
    Entity& setParentEntityName(const QString& parent);
    Entity& setVersionHashModifier(const QString& modifier);
    Entity& addConfiguration(const QString& configuration);
    Entity& addAttribute(Attribute attribute);
    Entity& addAttribute(const QString& name, AttributeType type);
    Entity& addRelationship(Relationship relationship);
    Entity& addToOne(const QString& name, const QString& destination, const QString& inverse = {},
                     DeleteRule rule = DeleteRule::Nullify);
    Entity& addToMany(const QString& name, const QString& destination, const QString& inverse = {},
                      DeleteRule rule = DeleteRule::Nullify);
    // An index over several columns, in this order: attributes and to-one relationships of
    // this entity (fetches that compare all of them, the first ones with equality).
    Entity& addIndex(const QStringList& keys);

    const QString& name() const { return name_; }
    // The class whose factory makes this entity's objects (see ObjectFactory); empty for the
    // parent's class, or store::Object at the top.
    const QString& className() const { return className_; }
    bool isAbstract() const { return abstract_; }
    const QString& parentEntityName() const { return parentName_; }
    const QString& versionHashModifier() const { return hashModifier_; }
    const QStringList& configurations() const { return configurations_; }
    const std::vector<Attribute>& declaredAttributes() const { return declaredAttributes_; }
    const std::vector<Relationship>& declaredRelationships() const { return declaredRelationships_; }
    const std::vector<QStringList>& compoundIndexes() const { return compoundIndexes_; }

    // ---- After finalising ----
    const Model* model() const { return model_; }
    int entityId() const { return id_; }
    const Entity* superentity() const { return parent_; }
    const Entity* rootEntity() const { return root_; }
    const std::vector<const Entity*>& subentities() const { return subentities_; }
    // This entity and every entity below it.
    const std::vector<const Entity*>& kindEntities() const { return kinds_; }
    bool isKindOfEntity(const Entity* other) const;

    // Every attribute and relationship, inherited ones first (so an inherited property has the
    // same index in every entity of a hierarchy).
    int attributeCount() const { return int(attributes_.size()); }
    const Attribute& attributeAt(int index) const { return *attributes_[std::size_t(index)]; }
    int indexOfAttribute(QStringView name) const;
    int relationshipCount() const { return int(relationships_.size()); }
    const Relationship& relationshipAt(int index) const { return *relationships_[std::size_t(index)]; }
    int indexOfRelationship(QStringView name) const;
    const Attribute* attributeNamed(const QString& name) const;
    const Relationship* relationshipNamed(const QString& name) const;

    // SHA-256 of what decides the stored form: name, parent, abstractness, hash modifier, the
    // stored attributes (name and type) and the relationships (name, destination, to-many, inverse).
    const QByteArray& versionHash() const { return versionHash_; }
    // Whether some attribute or to-one must have a value when saved.
    bool hasMandatoryProperties() const { return hasMandatory_; }

    // ---- Storage (used by the store's own classes) ----
    const std::string& tableName() const { return root_->table_; }
    const std::vector<TableColumn>& tableColumns() const { return root_->columns_; }
    int attributeColumn(int attributeIndex) const { return attributeColumns_[std::size_t(attributeIndex)]; }
    int relationshipColumn(int relationshipIndex) const { return relationshipColumns_[std::size_t(relationshipIndex)]; }
    // For each table column, the attribute / relationship of this entity stored there (or -1).
    int columnAttribute(int column) const { return columnAttributes_[std::size_t(column)]; }
    int columnRelationship(int column) const { return columnRelationships_[std::size_t(column)]; }
    RelationshipStorage relationshipStorage(int relationshipIndex) const { return storage_[std::size_t(relationshipIndex)]; }
    // Join tables, seen from this entity: the table, the column of this side and of the other side,
    // and whether this side writes the rows (the other side of a pair only reads them).
    const std::string& joinTable(int relationshipIndex) const { return joins_[std::size_t(relationshipIndex)].table; }
    const std::string& joinSourceColumn(int relationshipIndex) const { return joins_[std::size_t(relationshipIndex)].source; }
    const std::string& joinDestinationColumn(int relationshipIndex) const { return joins_[std::size_t(relationshipIndex)].destination; }
    bool ownsJoinTable(int relationshipIndex) const { return joins_[std::size_t(relationshipIndex)].owner; }
    // The index of a relationship's inverse in its destination entity (and every entity below
    // it), or -1.
    int inverseRelationshipIndex(int relationshipIndex) const { return inverseIndexes_[std::size_t(relationshipIndex)]; }
    // Statements on the hierarchy's table: the columns of a row ("t0.qx_pk, t0.qx_ent, t0.…"),
    // insert (qx_pk, qx_ent, columns…), update (columns…, qx_pk), delete and select by key.
    const std::string& selectColumnsSql() const { return root_->selectColumns_; }
    const std::string& insertSql() const { return root_->insertSql_; }
    const std::string& updateSql() const { return root_->updateSql_; }
    const std::string& deleteSql() const { return root_->deleteSql_; }
    const std::string& selectByKeySql() const { return root_->selectByKeySql_; }
    // What follows "<alias>.qx_ent" to pick this entity's rows (and its subentities') out of the
    // table ("=3", " IN (3,4)"), or empty when every row of the table qualifies.
    const std::string& kindCondition() const { return kindCondition_; }

private:
    friend class Model;
    friend class ModelSchema;

    struct JoinInfo {
        std::string table;
        std::string source;
        std::string destination;
        bool owner = false;
    };

    QString name_;
    QString className_;
    QString parentName_;
    QString hashModifier_;
    QStringList configurations_;
    bool abstract_ = false;
    std::vector<Attribute> declaredAttributes_;
    std::vector<Relationship> declaredRelationships_;
    std::vector<QStringList> compoundIndexes_;

    const Model* model_ = nullptr;
    int id_ = 0;
    const Entity* parent_ = nullptr;
    const Entity* root_ = this;
    std::vector<const Entity*> subentities_;
    std::vector<const Entity*> kinds_;
    std::vector<const Attribute*> attributes_;
    std::vector<const Relationship*> relationships_;
    QHash<QString, int> attributeIndex_;
    QHash<QString, int> relationshipIndex_;
    QByteArray versionHash_;
    bool hasMandatory_ = false;

    std::string table_; // root only
    std::vector<TableColumn> columns_; // root only
    std::vector<int> attributeColumns_;
    std::vector<int> relationshipColumns_;
    std::vector<int> columnAttributes_;
    std::vector<int> columnRelationships_;
    std::vector<RelationshipStorage> storage_;
    std::vector<JoinInfo> joins_;
    std::vector<int> inverseIndexes_;
    std::string kindCondition_;
    std::string selectColumns_; // root only
    std::string insertSql_;
    std::string updateSql_;
    std::string deleteSql_;
    std::string selectByKeySql_;
};

} // namespace store
