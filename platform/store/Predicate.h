#pragma once

#include "platform/store/Expression.h"

#include <QString>

#include <memory>
#include <type_traits>
#include <vector>

namespace store {

// A fetch predicate built in C++ and compiled to SQL with bound parameters (no value is ever
// spliced into the SQL text):
//
//   key("chat") == chat && key("read") == false
//   key("conferenceId") == nullptr || key("conferenceId").length() == 0
//   Expression::object(interlocutor).in(key("interlocutors"))
//   key("showName").like("*ala*", ComparisonOption::CaseInsensitive | ComparisonOption::DiacriticInsensitive)
//
// Comparisons follow the object store's rules: "== nil" finds rows without a value, "!= x"
// finds rows with another value or none, ordering comparisons with nil find nothing. LIKE
// patterns use "*" and "?" (escape them with TextFolding::likeEscape to match user text
// literally); [c] and [d] fold case and diacritics (Polish letters included) on both sides.
// A null Predicate matches every row.
class Predicate {
public:
    enum class Type { True, False, Comparison, And, Or, Not };
    enum class Operator { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, In, Like, Contains };

    Predicate() = default;
    static Predicate truePredicate();
    static Predicate falsePredicate();
    static Predicate comparison(const Expression& lhs, Operator op, const Expression& rhs,
                                ComparisonOptions options = {});
    static Predicate andPredicate(const std::vector<Predicate>& predicates);
    static Predicate orPredicate(const std::vector<Predicate>& predicates);
    static Predicate notPredicate(const Predicate& predicate);

    bool isNull() const { return !node_; }
    Type type() const;
    Operator comparisonOperator() const;
    const Expression& lhs() const;
    const Expression& rhs() const;
    ComparisonOptions options() const;
    const std::vector<Predicate>& subpredicates() const;
    QString description() const;

    Predicate operator&&(const Predicate& other) const;
    Predicate operator||(const Predicate& other) const;
    Predicate operator!() const;

private:
    struct Node;
    explicit Predicate(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    std::shared_ptr<const Node> node_;
};

// ---- Comparisons ----

template <class T>
concept ObjectPointer = requires { typename T::element_type; } && std::is_convertible_v<T, std::shared_ptr<Object>>;
template <class T>
concept ObjectPointerList = requires { typename T::value_type; } && ObjectPointer<typename T::value_type>;

template <class V>
Expression Expression::from(const V& value)
{
    using T = std::decay_t<V>;
    if constexpr (std::is_same_v<T, Expression>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return constant(QVariant());
    } else if constexpr (std::is_same_v<T, ObjectID>) {
        return object(value);
    } else if constexpr (std::is_same_v<T, std::vector<ObjectID>>) {
        return objects(value);
    } else if constexpr (ObjectPointer<T>) {
        return object(std::shared_ptr<Object>(value));
    } else if constexpr (ObjectPointerList<T>) {
        std::vector<std::shared_ptr<Object>> list(value.begin(), value.end());
        return objects(list);
    } else if constexpr (std::is_convertible_v<T, QString> && !std::is_same_v<T, QVariant>) {
        return constant(QVariant(QString(value)));
    } else {
        return constant(QVariant::fromValue(value));
    }
}

inline Predicate operator==(const Expression& l, const Expression& r) { return Predicate::comparison(l, Predicate::Operator::Equal, r); }
inline Predicate operator!=(const Expression& l, const Expression& r) { return Predicate::comparison(l, Predicate::Operator::NotEqual, r); }
inline Predicate operator<(const Expression& l, const Expression& r) { return Predicate::comparison(l, Predicate::Operator::Less, r); }
inline Predicate operator<=(const Expression& l, const Expression& r) { return Predicate::comparison(l, Predicate::Operator::LessOrEqual, r); }
inline Predicate operator>(const Expression& l, const Expression& r) { return Predicate::comparison(l, Predicate::Operator::Greater, r); }
inline Predicate operator>=(const Expression& l, const Expression& r) { return Predicate::comparison(l, Predicate::Operator::GreaterOrEqual, r); }

template <class V> requires(!std::is_same_v<std::decay_t<V>, Expression>)
Predicate operator==(const Expression& l, const V& r) { return l == Expression::from(r); }
template <class V> requires(!std::is_same_v<std::decay_t<V>, Expression>)
Predicate operator!=(const Expression& l, const V& r) { return l != Expression::from(r); }
template <class V> requires(!std::is_same_v<std::decay_t<V>, Expression>)
Predicate operator<(const Expression& l, const V& r) { return l < Expression::from(r); }
template <class V> requires(!std::is_same_v<std::decay_t<V>, Expression>)
Predicate operator<=(const Expression& l, const V& r) { return l <= Expression::from(r); }
template <class V> requires(!std::is_same_v<std::decay_t<V>, Expression>)
Predicate operator>(const Expression& l, const V& r) { return l > Expression::from(r); }
template <class V> requires(!std::is_same_v<std::decay_t<V>, Expression>)
Predicate operator>=(const Expression& l, const V& r) { return l >= Expression::from(r); }

// ---- Named forms (the ones with options or without an operator symbol) ----

// lhs IN rhs: rhs is a list constant, or a to-many key path (the object is one of its members).
Predicate in(const Expression& lhs, const Expression& rhs);
template <class V>
Predicate in(const Expression& lhs, const V& rhs) { return in(lhs, Expression::from(rhs)); }
Predicate like(const Expression& lhs, const QString& pattern, ComparisonOptions options = {});
Predicate contains(const Expression& lhs, const QString& text, ComparisonOptions options = {});
Predicate equals(const Expression& lhs, const QVariant& value, ComparisonOptions options);
Predicate isNil(const Expression& lhs);
Predicate isNotNil(const Expression& lhs);

} // namespace store
