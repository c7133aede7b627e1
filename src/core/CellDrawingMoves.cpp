/*
 * Undo step that moves, copies or removes a worksheet's cell drawing files when rows, columns or
 * sheets shift or are copied. The Shift and Copy helpers list the drawings now in the table folder
 * and Plan one step per file, each with its own park and displaced slots. Redo and undo move files
 * through a temporary park folder in two passes. On a failure, CutShort reverses what was done and
 * marks the failure partial when it cannot. Apply runs redo before the cell change, undoes it if
 * the change fails or throws, and then pushes the step.
 */
#include "CellDrawingMoves.h"

#include "CellDrawingFile.h"
#include "ProjectFile.h"
#include "WorksheetStepFailure.h"
#include "platform/cellview/TCell.h"
#include "platform/formula/CellLabel.h"
#include "platform/paths/CheckedCopy.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <cerrno>
#include <cstdio>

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
        // The sheet comes from the second part of the name; col and row stay -1 until the label
        // parses.
        Drawing d{name, parts.value(1).toInt(), -1, -1};
        // A name is kept only when rebuilding it gives it back exactly, so a sheet written "00" is
        // skipped.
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
    // The slots are s<n> and d<n> for the step's index, so no two steps share a parked name.
    steps.append(Step{kind, from, to, QStringLiteral("s%1").arg(steps.size()),
                      QStringLiteral("d%1").arg(steps.size())});
}

void CellDrawingMoves::Shift(int at, int delta, const std::function<int(const Drawing&)>& position,
                             const std::function<QString(const Drawing&)>& movedName)
{
    for (const Drawing& d : Drawings()) {
        const int p = position(d);
        // Drawings before at stay; the -1 given for other sheets falls below any nonnegative at.
        if (p < at)
            continue;
        // With at 5 and delta -2, drawings at 5 and 6 lie in the deleted range and are removed;
        // one at 7 moves to 5.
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
    // Only an existing file gets a step, so an empty cell plans nothing.
    if (QFile::exists(folderPath(name)))
        Plan(Kind::Remove, name);
}

bool CellDrawingMoves::ParkFolder()
{
    // The park folder is made on first use and kept with the command for every later redo and
    // undo.
    if (!park)
        park = std::make_unique<QTemporaryDir>(
            QDir(workDir).filePath(QStringLiteral("drawing-undo-XXXXXX")));
    const int error = errno;
    return park->isValid() ||
           Fail(QDir(workDir).filePath(QStringLiteral("drawing-undo")), error, park->errorString());
}

bool CellDrawingMoves::Fail(const QString& path, int error, const QString& reason)
{
    failure = {path, error != 0 ? error : EIO, reason};
    return false;
}

bool CellDrawingMoves::Move(const QString& from, const QString& to, QVector<Moved>& done)
{
    // A missing source is no error, and nothing is recorded for it.
    if (!QFile::exists(from))
        return true;
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        done.append({from, to});
        return true;
    }
    const int error = errno;
    // Any failure other than a cross-device rename is reported with its errno.
    if (error != EXDEV)
        return Fail(to, error, qt_error_string(error));
    // The park and the table folder on disks of their own: a copy, whole before the file
    // leaves.
    CheckedCopy copy(from, to);
    if (!copy.Run())
        return Fail(to, copy.Error(), copy.Reason());
    QFile file(from);
    if (!file.remove()) {
        // The copy goes again so the file stays in one place only.
        QFile::remove(to);
        return Fail(from, EIO, file.errorString());
    }
    done.append({from, to});
    return true;
}

bool CellDrawingMoves::Copy(const QString& from, const QString& to, QVector<Moved>& done)
{
    CheckedCopy copy(from, to);
    if (!copy.Run())
        return Fail(to, copy.Error(), copy.Reason());
    // An empty from marks a copy, which CutShort undoes by removing the target.
    done.append({QString(), to});
    return true;
}

void CellDrawingMoves::CutShort(const QVector<Moved>& done)
{
    // Goes through done newest first. The failure is saved because Move may overwrite it, and
    // partial is set when any file could not go back.
    const Failure failed = failure;
    bool whole = true;
    QVector<Moved> again;
    for (auto m = done.crbegin(); m != done.crend(); ++m) {
        if (m->from.isEmpty())
            QFile::remove(m->to);
        else if (!Move(m->to, m->from, again))
            whole = false;
    }
    failure = failed;
    failure.partial = !whole;
}

// Two passes, so a file may move onto the place another one leaves in the same step.
void CellDrawingMoves::redo()
{
    failure = {};
    // Nothing is done when already applied, or when the park folder cannot be made; only the
    // latter leaves a failure.
    if (applied || !ParkFolder())
        return;
    QVector<Moved> done;
    // First pass: every source goes to its park slot, copied for Copy and moved otherwise, so no
    // planned file is still in the table folder before any lands.
    for (const Step& s : steps) {
        const bool ok = s.kind == Kind::Copy ? Copy(folderPath(s.from), parkPath(s.park), done)
                                             : Move(folderPath(s.from), parkPath(s.park), done);
        if (!ok)
            return CutShort(done);
    }
    // Second pass: whatever stands at a target is parked under displaced, then the parked file
    // takes the target's name.
    for (const Step& s : steps) {
        if (s.kind == Kind::Remove)
            continue;
        if (!Move(folderPath(s.to), parkPath(s.displaced), done) ||
            !Move(parkPath(s.park), folderPath(s.to), done))
            return CutShort(done);
    }
    applied = true;
}

void CellDrawingMoves::undo()
{
    failure = {};
    if (!applied || !ParkFolder())
        return;
    QVector<Moved> done;
    // Newest step first, each target's file returns to its park slot and what it displaced comes
    // back.
    for (auto s = steps.crbegin(); s != steps.crend(); ++s) {
        if (s->kind == Kind::Remove)
            continue;
        if (!Move(folderPath(s->to), parkPath(s->park), done) ||
            !Move(parkPath(s->displaced), folderPath(s->to), done))
            return CutShort(done);
    }
    for (const Step& s : steps) {
        // Moved and removed files return from the park to their first names, while copies stay
        // parked.
        if (s.kind != Kind::Copy && !Move(parkPath(s.park), folderPath(s.from), done))
            return CutShort(done);
    }
    // The copies go only once every file is back.
    for (const Step& s : steps) {
        if (s.kind == Kind::Copy)
            QFile::remove(parkPath(s.park));
    }
    applied = false;
}

bool CellDrawingMoves::Apply(std::unique_ptr<CellDrawingMoves> moves, TCell& cell,
                             const QString& caption, const std::function<bool()>& change)
{
    // An empty plan skips redo and is never pushed, but the change still runs inside the undo
    // group.
    if (!moves->IsEmpty()) {
        moves->redo();
        if (moves->LastFailure().Failed()) {
            WorksheetStepFailure::TellRefused(moves->LastFailure(), caption);
            return false;
        }
    }
    cell.beginUndoGroup(caption);
    // Guards run in reverse order, so the file undo, unless dismissed, happens before the group
    // ends.
    const auto group = qScopeGuard([&] { cell.endUndoGroup(); });
    // Cells that did not move, or a rule that throws, leave the files where the cells are.
    auto back = qScopeGuard([&] { moves->undo(); });
    if (!change())
        return false;
    // The change stood, so the files stay moved, and the step is released to the cell's undo
    // stack.
    back.dismiss();
    if (!moves->IsEmpty())
        cell.PushUndoStep(moves.release());
    return true;
}
