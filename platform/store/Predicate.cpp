/*
 * Builds predicate trees out of shared, constant nodes and renders them as text. Each factory
 * function fills a fresh node and then hands it over as const, so copying a predicate copies a
 * pointer and combined predicates share their parts. A predicate without a node is null, and the
 * accessors answer for it as if it were a true predicate.
 */
#include "platform/store/Predicate.h"

namespace store {

// One layout serves every type. Comparisons use op, lhs, rhs and options; And, Or and Not use only
// subpredicates, and Not holds exactly one.
struct Predicate::Node {
    Type type = Type::True;
    Operator op = Operator::Equal;
    Expression lhs;
    Expression rhs;
    ComparisonOptions options;
    std::vector<Predicate> subpredicates;
};

namespace {

// The accessors return references, so a null predicate needs objects that outlive the call to
// refer to.
const Expression kNoExpression;
const std::vector<Predicate> kNoPredicates;

const char* operatorText(Predicate::Operator op)
{
    switch (op) {
    case Predicate::Operator::Equal: return "==";
    case Predicate::Operator::NotEqual: return "!=";
    case Predicate::Operator::Less: return "<";
    case Predicate::Operator::LessOrEqual: return "<=";
    case Predicate::Operator::Greater: return ">";
    case Predicate::Operator::GreaterOrEqual: return ">=";
    case Predicate::Operator::In: return "IN";
    case Predicate::Operator::Like: return "LIKE";
    case Predicate::Operator::Contains: return "CONTAINS";
    }
    return "?";
}

} // namespace

Predicate Predicate::truePredicate()
{
    auto node = std::make_shared<Node>();
    node->type = Type::True;
    return Predicate(std::move(node));
}

Predicate Predicate::falsePredicate()
{
    auto node = std::make_shared<Node>();
    node->type = Type::False;
    return Predicate(std::move(node));
}

Predicate Predicate::comparison(const Expression& lhs, Operator op, const Expression& rhs, ComparisonOptions options)
{
    auto node = std::make_shared<Node>();
    node->type = Type::Comparison;
    node->op = op;
    node->lhs = lhs;
    node->rhs = rhs;
    node->options = options;
    return Predicate(std::move(node));
}

// Null entries match everything and so change nothing in an And; they are dropped. If none remain,
// the node has no subpredicates and is described as TRUEPREDICATE.
Predicate Predicate::andPredicate(const std::vector<Predicate>& predicates)
{
    auto node = std::make_shared<Node>();
    node->type = Type::And;
    for (const Predicate& p : predicates) {
        if (!p.isNull())
            node->subpredicates.push_back(p);
    }
    return Predicate(std::move(node));
}

// Null entries are skipped here too, so a list of a null and p gives an Or holding only p. The ||
// operator deals with null operands before it calls this.
Predicate Predicate::orPredicate(const std::vector<Predicate>& predicates)
{
    auto node = std::make_shared<Node>();
    node->type = Type::Or;
    for (const Predicate& p : predicates) {
        if (!p.isNull())
            node->subpredicates.push_back(p);
    }
    return Predicate(std::move(node));
}

Predicate Predicate::notPredicate(const Predicate& predicate)
{
    auto node = std::make_shared<Node>();
    node->type = Type::Not;
    // Storing an explicit true predicate for a null one keeps the single child that description()
    // reads with front().
    node->subpredicates.push_back(predicate.isNull() ? truePredicate() : predicate);
    return Predicate(std::move(node));
}

Predicate::Type Predicate::type() const
{
    return node_ ? node_->type : Type::True;
}

Predicate::Operator Predicate::comparisonOperator() const
{
    return node_ ? node_->op : Operator::Equal;
}

const Expression& Predicate::lhs() const
{
    return node_ ? node_->lhs : kNoExpression;
}

const Expression& Predicate::rhs() const
{
    return node_ ? node_->rhs : kNoExpression;
}

ComparisonOptions Predicate::options() const
{
    return node_ ? node_->options : ComparisonOptions();
}

const std::vector<Predicate>& Predicate::subpredicates() const
{
    return node_ ? node_->subpredicates : kNoPredicates;
}

QString Predicate::description() const
{
    // type() reports True for a null predicate, so the cases below can use node_ without checking
    // it.
    switch (type()) {
    case Type::True: return QStringLiteral("TRUEPREDICATE");
    case Type::False: return QStringLiteral("FALSEPREDICATE");
    case Type::Not: return QStringLiteral("NOT (%1)").arg(node_->subpredicates.front().description());
    case Type::And:
    case Type::Or: {
        QStringList parts;
        // Each part gets its own parentheses, which keeps nested And and Or unambiguous: parts a
        // and b give "(a) AND (b)".
        for (const Predicate& p : node_->subpredicates)
            parts << QStringLiteral("(") + p.description() + QStringLiteral(")");
        // An And of nothing holds and an Or of nothing does not.
        if (parts.isEmpty())
            return type() == Type::And ? QStringLiteral("TRUEPREDICATE") : QStringLiteral("FALSEPREDICATE");
        return parts.join(type() == Type::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    }
    case Type::Comparison: break;
    }
    QString op = QString::fromLatin1(operatorText(node_->op));
    // The flags follow the operator as in a textual predicate: LIKE with both options becomes
    // "LIKE[cd]", and with none it stays "LIKE".
    if (node_->options) {
        op += QLatin1Char('[');
        if (node_->options.testFlag(ComparisonOption::CaseInsensitive))
            op += QLatin1Char('c');
        if (node_->options.testFlag(ComparisonOption::DiacriticInsensitive))
            op += QLatin1Char('d');
        op += QLatin1Char(']');
    }
    return node_->lhs.description() + QLatin1Char(' ') + op + QLatin1Char(' ') + node_->rhs.description();
}

Predicate Predicate::operator&&(const Predicate& other) const
{
    // Chains nest rather than flatten: a && b && c is an And of (a && b) and c. A null operand is
    // dropped by andPredicate.
    return andPredicate({*this, other});
}

Predicate Predicate::operator||(const Predicate& other) const
{
    if (isNull() || other.isNull())
        return Predicate(); // a null predicate matches everything
    return orPredicate({*this, other});
}

Predicate Predicate::operator!() const
{
    return notPredicate(*this);
}

Predicate in(const Expression& lhs, const Expression& rhs)
{
    return Predicate::comparison(lhs, Predicate::Operator::In, rhs);
}

Predicate like(const Expression& lhs, const QString& pattern, ComparisonOptions options)
{
    return Predicate::comparison(lhs, Predicate::Operator::Like, Expression::constant(pattern), options);
}

Predicate contains(const Expression& lhs, const QString& text, ComparisonOptions options)
{
    return Predicate::comparison(lhs, Predicate::Operator::Contains, Expression::constant(text), options);
}

// Does what the == operator does with a constant, but lets the caller pass folding options, for
// which an operator has no room.
Predicate equals(const Expression& lhs, const QVariant& value, ComparisonOptions options)
{
    return Predicate::comparison(lhs, Predicate::Operator::Equal, Expression::constant(value), options);
}

Predicate isNil(const Expression& lhs)
{
    // Nil is a constant holding an invalid QVariant, the same tree that comparing with nullptr
    // builds, so both spellings are treated alike.
    return Predicate::comparison(lhs, Predicate::Operator::Equal, Expression::constant(QVariant()));
}

Predicate isNotNil(const Expression& lhs)
{
    return Predicate::comparison(lhs, Predicate::Operator::NotEqual, Expression::constant(QVariant()));
}

} // namespace store
