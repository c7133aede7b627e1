#pragma once

#include <QMetaType>
#include <QtGlobal>

// Values of a node record's Type.
namespace NodeType {
constexpr qint16 Worksheet = 0;
constexpr qint16 Folder = 1;
constexpr qint16 TemplateNode = 2;
constexpr qint16 DocumentFolder = 3;
// 50 + 2 x kind (0 Word, 1 Excel, 2 text, 3 other) + 1 when embedded.
constexpr qint16 FirstDocument = 50;
constexpr qint16 LastDocument = 57;
} // namespace NodeType

// The data each node of a node tree carries: the record's key, parent key, template key,
// qualified flag, kind and recycle-bin flag. Nodes hold it by value.
struct NodeRec
{
    double Pt = 0;
    double Fpt = 0;
    double OriginPt = 0;
    bool Jj = false;
    qint16 Type = 0;
    bool Deleted = false;
};

Q_DECLARE_METATYPE(NodeRec)
