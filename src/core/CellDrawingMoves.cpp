#include "CellDrawingMoves.h"

#include "CellDrawingFile.h"
#include "ProjectFile.h"
#include "platform/formula/CellLabel.h"
#include "platform/paths/CheckedCopy.h"

#include <QDir>
#include <QFile>

namespace {

bool renameOver(const QString& from, const QString& to)
{
    return QFile::exists(from) && QFile::rename(from, to);
}

} // namespace

CellDrawingMoves::CellDrawingMoves(const ProjectFile& project, double pt)
    : folder(CellDrawingFile::Folder(project)), workDir(project.GetWorkDir()), pt(pt)
{
    setText(QStringLiteral("绘图文件"));
}

// The park folder goes with the command: files parked by an applied step are no longer
// needed by any step.
CellDrawingMoves::~CellDrawingMoves() = default;

QVector<CellDrawingMoves::Drawing> CellDrawingMoves::Drawings() const
{
    QVector<Drawing> found;
    for (const QString& name : CellDrawingFile::Names(folder, pt)) {
        const QStringList parts = name.split(QLatin1Char('!'));
        Drawing d{name, parts.value(1).toInt(), -1, -1};
        if (CellLabel::fromLabel(parts.value(2), &d.col, &d.row) &&
            NameOf(d.sheet, d.col, d.row) == name)
            found.append(d);
    }
    return found;
}

QString CellDrawingMoves::NameOf(int sheet, int col, int row) const
{
    return CellDrawingFile::Name(pt, sheet, CellLabel::toLabel(col, row));
}

void CellDrawingMoves::Plan(Kind kind, const QString& from, const QString& to)
{
    steps.append(Step{kind, from, to, QStringLiteral("s%1").arg(steps.size()),
                      QStringLiteral("d%1").arg(steps.size())});
}

void CellDrawingMoves::Shift(int at, int delta, const std::function<int(const Drawing&)>& position,
                             const std::function<QString(const Drawing&)>& movedName)
{
    for (const Drawing& d : Drawings()) {
        const int p = position(d);
        if (p < at)
            continue;
        if (delta < 0 && p < at - delta)
            Plan(Kind::Remove, d.name);
        else
            Plan(Kind::Move, d.name, movedName(d));
    }
}

void CellDrawingMoves::ShiftRows(int sheet, int at, int delta)
{
    Shift(
        at, delta, [&](const Drawing& d) { return d.sheet == sheet ? d.row : -1; },
        [&](const Drawing& d) { return NameOf(sheet, d.col, d.row + delta); });
}

void CellDrawingMoves::ShiftCols(int sheet, int at, int delta)
{
    Shift(
        at, delta, [&](const Drawing& d) { return d.sheet == sheet ? d.col : -1; },
        [&](const Drawing& d) { return NameOf(sheet, d.col + delta, d.row); });
}

void CellDrawingMoves::ShiftSheets(int at, int delta)
{
    Shift(
        at, delta, [](const Drawing& d) { return d.sheet; },
        [&](const Drawing& d) { return NameOf(d.sheet + delta, d.col, d.row); });
}

void CellDrawingMoves::CopySheet(int from, int to)
{
    for (const Drawing& d : Drawings()) {
        if (d.sheet == from)
            Plan(Kind::Copy, d.name, NameOf(to, d.col, d.row));
    }
}

void CellDrawingMoves::RemoveCell(int sheet, int col, int row)
{
    const QString name = NameOf(sheet, col, row);
    if (QFile::exists(folderPath(name)))
        Plan(Kind::Remove, name);
}

bool CellDrawingMoves::ParkFolder()
{
    if (!park)
        park = std::make_unique<QTemporaryDir>(
            QDir(workDir).filePath(QStringLiteral("drawing-undo-XXXXXX")));
    return park->isValid();
}

// Two passes, so a file may move onto the place another one leaves in the same step.
void CellDrawingMoves::redo()
{
    if (applied || !ParkFolder())
        return;
    for (const Step& s : steps) {
        if (s.kind == Kind::Copy)
            CheckedCopy(folderPath(s.from), parkPath(s.park)).Run();
        else
            renameOver(folderPath(s.from), parkPath(s.park));
    }
    for (const Step& s : steps) {
        if (s.kind == Kind::Remove)
            continue;
        renameOver(folderPath(s.to), parkPath(s.displaced));
        renameOver(parkPath(s.park), folderPath(s.to));
    }
    applied = true;
}

void CellDrawingMoves::undo()
{
    if (!applied || !ParkFolder())
        return;
    for (auto s = steps.crbegin(); s != steps.crend(); ++s) {
        if (s->kind == Kind::Remove)
            continue;
        renameOver(folderPath(s->to), parkPath(s->park));
        renameOver(parkPath(s->displaced), folderPath(s->to));
    }
    for (const Step& s : steps) {
        if (s.kind == Kind::Copy)
            QFile::remove(parkPath(s.park));
        else
            renameOver(parkPath(s.park), folderPath(s.from));
    }
    applied = false;
}
