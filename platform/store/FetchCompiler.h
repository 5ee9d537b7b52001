#pragma once

#include "platform/foundation/Error.h"
#include "platform/store/Attribute.h"
#include "platform/store/FetchRequest.h"

#include <QHash>
#include <QVarLengthArray>
#include <QVariant>

#include <optional>
#include <string>
#include <vector>

namespace store {

class Entity;
class SqliteStatement;

// Turns a fetch request into one SQL statement with numbered parameters. Every constant of the
// predicate is bound, never written into the SQL text. Key paths through to-one relationships
// become LEFT JOINs; to-many tests (IN, @count, SUBQUERY) become correlated subqueries.
class FetchCompiler {
public:
    enum class Mode { Rows, IDs, Count };

    FetchCompiler(const Entity* entity, QString storeIdentifier);

    // How one parameter is made from a constant of the predicate (constants are numbered in the
    // order the predicate is walked).
    struct ParameterPlan {
        enum Kind { Value, Number, Key, Member, MemberNumber, Like, Contains };
        Kind kind = Value;
        int constant = 0;
        int index = 0; // Key: which of the constant's keys; Member: which list member
        AttributeType type = AttributeType::String;
        ComparisonOptions options; // folding
    };

    std::optional<fnd::Error> compile(const FetchRequest& request, Mode mode);
    const std::string& sql() const { return knownSql_ ? *knownSql_ : sql_; }
    const std::vector<ParameterPlan>& plan() const { return plan_; }

    // What the SQL text depends on (the entity, the predicate's structure, key paths, operators,
    // options and the kinds of its constants, the order and window), but not the constants'
    // values: requests with equal shapes compile to the same SQL and the same plan. Also notes
    // the request's constants for compileFromPlan.
    std::string shape(const FetchRequest& request, Mode mode);
    // Takes the SQL and plan of an earlier compile of the same shape and makes the parameters
    // from this request's constants (shape must have been called for it first). The SQL is
    // used where it is, and must outlive the compiler.
    std::optional<fnd::Error> compileFromPlan(const std::string& sql, const std::vector<ParameterPlan>& plan);
    void bind(SqliteStatement& statement) const;
    // The column at which the row's table columns start (Rows mode: after qx_pk and qx_ent).
    static constexpr int kFirstValueColumn = 2;

private:
    struct Scope {
        const Entity* entity = nullptr;
        std::string alias;
        std::string joins;
        QHash<QString, std::pair<std::string, const Entity*>> joined; // key-path prefix → alias, entity
    };
    struct Fragment {
        enum Kind { Invalid, Attribute, ToOne, ToMany, Value, Objects, Self, Number };
        Kind kind = Invalid;
        std::string sql;
        AttributeType type = AttributeType::Integer64;
        const Entity* entity = nullptr; // ToOne: destination; ToMany: owner
        int relationship = -1;          // ToMany
        std::string ownerAlias;         // ToMany
        QVariant value;                 // Value
        bool isList = false;            // Value / Objects
        std::vector<qint64> keys;       // Objects: the keys in this store
        bool foreignObjects = false;    // Objects: some object is of another store
        int constant = -1;              // Value / Objects: the constant's number
    };

    std::string fail(const QString& message);
    std::string parameter(const QVariant& storageValue, const ParameterPlan& plan);
    std::optional<QVariant> parameterFromPlan(const ParameterPlan& plan);
    Fragment resolveKeyPath(Scope& scope, const QString& path);
    Fragment compileExpression(Scope& scope, const Expression& expression);
    std::string compilePredicate(Scope& scope, const Predicate& predicate);
    std::string compileComparison(Scope& scope, const Predicate& predicate);
    std::string compareAttribute(const Fragment& lhs, Predicate::Operator op, const Fragment& rhs,
                                 ComparisonOptions options);
    std::string keyList(const Fragment& objects);
    std::vector<qint64> localKeys(const Expression& constant) const;
    std::string toManyFrom(const Fragment& toMany, const std::string& memberAlias, std::string* memberKey,
                           std::string* link, std::string* ownerKey = nullptr);
    std::string nextAlias();
    void appendShape(std::string& out, const Predicate& predicate);
    void appendShape(std::string& out, const Expression& expression);

    const Entity* entity_;
    QString storeId_;
    std::string sql_;
    const std::string* knownSql_ = nullptr; // from compileFromPlan
    QVarLengthArray<QVariant, 4> parameters_;
    int aliasCounter_ = 1;
    int constantCounter_ = 0;
    std::vector<ParameterPlan> plan_;
    QVarLengthArray<const Expression*, 8> constants_; // noted by shape()
    std::optional<fnd::Error> error_;
};

} // namespace store
