#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class TableFilter;

// The remark library "remark.db" in the template library folder: sentences of conclusion
// with their verdict ("合格", "不合格" or "/"), either general (type 1, offered in every
// remark cell) or specific to one cell position of one template (type 2 with templatePt,
// col and row). Every statement binds its values.
class RemarkLibrary
{
public:
    enum class Order { LastUse = 0, Frequency = 1 };
    static constexpr int General = 1;
    static constexpr int Specific = 2;

    struct Remark
    {
        qint64 sn = 0;
        QString remarks;
        QString qualified;
        QDateTime lastUseTime;
        qint64 frequency = 0;
    };

    // The verdicts a remark can carry: "合格", "不合格", "/".
    static const QStringList& verdicts();

    // GetAppDir() + templateLibDir.
    static QString defaultFolder();
    explicit RemarkLibrary(QString folder = defaultFolder());

    QList<Remark> SpecificRemarks(double templatePt, int col, int row, Order order) const;
    QList<Remark> GeneralRemarks(Order order) const;
    // Whether the text (blanks around it removed) is a general remark or one of this cell.
    bool IsKnown(const QString& text, double templatePt, int col, int row) const;
    void AddGeneral(const QString& qualified, const QString& text);
    void AddSpecific(const QString& qualified, const QString& text, double templatePt, int col,
                     int row);
    // The remark dialog's changes to rows it lists.
    void UpdateRemark(qint64 sn, const QString& text, const QString& qualified);
    void DeleteRemark(qint64 sn);

private:
    QList<Remark> read(const TableFilter& filter, Order order) const;
    void add(int type, const QString& qualified, const QString& text, const double* templatePt,
             int col, int row);

    QString folder;
};
