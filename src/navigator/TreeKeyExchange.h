#pragma once

class Table;

// Exchanges the keys of two records of a node table: the record keyed a takes b and the
// record keyed b takes a; the children of each follow their parent. Every other field stays
// with its record. All statements run in one transaction: on an error (a TableError is
// thrown) nothing has changed.
class TreeKeyExchange
{
public:
    static void Exchange(Table& table, double a, double b);

private:
    // A key that no record uses as Pt or Fpt.
    static double SpareKey(Table& table);
};
