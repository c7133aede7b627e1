#pragma once

#include "platform/table/FieldDef.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// A condition on the fields of a record, built from typed values: field names are checked
// against the table, values are compared as the field's type and, in statements, bound as
// parameters. An empty filter passes every record. A null field passes only IsNull.
class TableFilter
{
public:
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge, IsNull, NotNull, And, Or };

    TableFilter() = default;
    static TableFilter Compare(const QString& field, Op op, const QVariant& value);
    static TableFilter Equals(const QString& field, const QVariant& value);
    static TableFilter IsNull(const QString& field);
    static TableFilter NotNull(const QString& field);

    friend TableFilter operator&&(const TableFilter& a, const TableFilter& b);
    friend TableFilter operator||(const TableFilter& a, const TableFilter& b);

    bool isEmpty() const { return !node_; }

    // The filter with its fields resolved against fields (without regard to case) and its
    // values in their stored form; throws TableError for an unknown field or a bad value.
    TableFilter bound(const std::vector<FieldDef>& fields) const;
    // For a bound filter: whether a record with these stored values passes.
    bool matches(const std::vector<QVariant>& values) const;
    // For a bound filter: an SQL condition with "?" for each value, appended to params.
    QString toSql(const std::vector<FieldDef>& fields, QList<QVariant>& params) const;

    // One condition or combination; its layout is private to TableFilter.cpp.
    struct Node;

private:
    explicit TableFilter(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
    static TableFilter combine(Op op, const TableFilter& a, const TableFilter& b);

    std::shared_ptr<const Node> node_;
};
