/*
 * Builds filters as immutable trees of shared nodes. Compare makes a leaf; && and || join two
 * trees under an And or Or node, and an empty side drops out. Before use, a filter is bound to a
 * field list: bindNode copies the tree, resolves each leaf's name to a column and converts its
 * value with TableValue::canonical. A bound tree is then either tested in memory by matchNode
 * against stored values or turned by sqlNode into SQL whose values go into a parameter list in
 * placeholder order.
 */
#include "platform/table/TableFilter.h"

#include "platform/table/TableError.h"
#include "platform/table/TableValue.h"

// column stays -1 until binding, and left and right are set only on And and Or nodes. Nodes are
// shared and const, so copies of a filter share them and binding never changes the original.
struct TableFilter::Node
{
    Op op = Op::Eq;
    QString field;
    int column = -1;
    QVariant value;
    std::shared_ptr<const Node> left;
    std::shared_ptr<const Node> right;
};

namespace {

using NodePtr = std::shared_ptr<const TableFilter::Node>;

QString quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

TableFilter TableFilter::Compare(const QString& field, Op op, const QVariant& value)
{
    // And and Or nodes are made only by combine, because a leaf needs a field.
    if (op == Op::And || op == Op::Or)
        throw TableError(QStringLiteral("过滤条件的比较方式不正确。"));
    auto node = std::make_shared<Node>();
    node->op = op;
    node->field = field;
    node->value = value;
    return TableFilter(std::move(node));
}

TableFilter TableFilter::Equals(const QString& field, const QVariant& value)
{
    return Compare(field, Op::Eq, value);
}

TableFilter TableFilter::IsNull(const QString& field)
{
    return Compare(field, Op::IsNull, {});
}

TableFilter TableFilter::NotNull(const QString& field)
{
    return Compare(field, Op::NotNull, {});
}

// An empty side returns the other side unchanged. For example, TableFilter() && Equals("a", 1) is
// the Equals filter itself, so conditions can be folded from an empty start.
TableFilter TableFilter::combine(Op op, const TableFilter& a, const TableFilter& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    auto node = std::make_shared<Node>();
    node->op = op;
    node->left = a.node_;
    node->right = b.node_;
    return TableFilter(std::move(node));
}

TableFilter operator&&(const TableFilter& a, const TableFilter& b)
{
    return TableFilter::combine(TableFilter::Op::And, a, b);
}

TableFilter operator||(const TableFilter& a, const TableFilter& b)
{
    return TableFilter::combine(TableFilter::Op::Or, a, b);
}

namespace {

// Copies every node on the way down. A leaf throws for an unknown field, and for a blob field
// compared by anything but IsNull or NotNull. Its value is converted for the field, so "42" on an
// Integer field becomes 42 and "abc" throws.
NodePtr bindNode(const NodePtr& node, const std::vector<FieldDef>& fields)
{
    auto out = std::make_shared<TableFilter::Node>(*node);
    if (node->op == TableFilter::Op::And || node->op == TableFilter::Op::Or) {
        out->left = bindNode(node->left, fields);
        out->right = bindNode(node->right, fields);
        return out;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(node->field, Qt::CaseInsensitive) == 0) {
            out->column = int(i);
            break;
        }
    }
    if (out->column < 0)
        throw TableError(QStringLiteral("过滤条件中的字段 %1 不存在。").arg(node->field));
    const FieldDef& field = fields[size_t(out->column)];
    if (field.type == FieldType::Blob && node->op != TableFilter::Op::IsNull &&
        node->op != TableFilter::Op::NotNull)
        throw TableError(QStringLiteral("不能按大字段 %1 过滤。").arg(field.name));
    out->value = TableValue::canonical(field.type, node->value, field.name);
    return out;
}

// values are indexed by the column resolved in binding.
bool matchNode(const TableFilter::Node& node, const std::vector<QVariant>& values)
{
    using Op = TableFilter::Op;
    switch (node.op) {
    case Op::And:
        return matchNode(*node.left, values) && matchNode(*node.right, values);
    case Op::Or:
        return matchNode(*node.left, values) || matchNode(*node.right, values);
    default:
        break;
    }
    const QVariant& v = values[size_t(node.column)];
    if (node.op == Op::IsNull)
        return v.isNull();
    if (node.op == Op::NotNull)
        return !v.isNull();
    // Any comparison with a null side fails, including Ne, as SQL's NULL <> x is not true.
    if (v.isNull() || node.value.isNull())
        return false;
    // Values of different kinds never compare equal, as in SQL.
    if (TableValue::isNumber(v) != TableValue::isNumber(node.value))
        return node.op == Op::Ne;
    const int c = TableValue::compare(v, node.value);
    switch (node.op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Le:
        return c <= 0;
    case Op::Gt:
        return c > 0;
    case Op::Ge:
        return c >= 0;
    default:
        return false;
    }
}

// The left side is rendered before the right, so params follows the placeholder order. Each pair
// is parenthesized to keep the grouping, so (a=1 OR b=2) AND c=3 becomes (("a" = ? OR "b" = ?) AND
// "c" = ?).
QString sqlNode(const TableFilter::Node& node, const std::vector<FieldDef>& fields,
                QList<QVariant>& params)
{
    using Op = TableFilter::Op;
    if (node.op == Op::And || node.op == Op::Or) {
        const QString left = sqlNode(*node.left, fields, params);
        const QString right = sqlNode(*node.right, fields, params);
        return QStringLiteral("(%1 %2 %3)")
            .arg(left, node.op == Op::And ? QLatin1String("AND") : QLatin1String("OR"), right);
    }
    const QString column = quoted(fields[size_t(node.column)].name);
    if (node.op == Op::IsNull)
        return column + QLatin1String(" IS NULL");
    if (node.op == Op::NotNull)
        return column + QLatin1String(" IS NOT NULL");
    // A comparison with a null value becomes the constant false 0, matching matchNode.
    if (node.value.isNull())
        return QStringLiteral("0");
    // Indexed by Op, which requires Eq through Ge to stay the first six enum values in this order.
    static const char* const ops[] = {"=", "<>", "<", "<=", ">", ">="};
    params.append(node.value);
    return column + QLatin1Char(' ') + QLatin1String(ops[int(node.op)]) + QLatin1String(" ?");
}

} // namespace

TableFilter TableFilter::bound(const std::vector<FieldDef>& fields) const
{
    if (!node_)
        return {};
    return TableFilter(bindNode(node_, fields));
}

bool TableFilter::matches(const std::vector<QVariant>& values) const
{
    return !node_ || matchNode(*node_, values);
}

// "1" is the always-true condition for an empty filter.
QString TableFilter::toSql(const std::vector<FieldDef>& fields, QList<QVariant>& params) const
{
    if (!node_)
        return QStringLiteral("1");
    return sqlNode(*node_, fields, params);
}
