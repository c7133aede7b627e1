#include "core/ScoreSources.h"

#include "core/CellFilePassword.h"
#include "core/ProjectFile.h"
#include "core/TformWithButton.h"
#include "platform/cell/CellDocument.h"
#include "platform/paths/PathUtil.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"

ScoreSources::ScoreSources(const ProjectFile& project) : project(project) {}

ScoreSources::~ScoreSources() = default;

EvaluationScores::Sources ScoreSources::Load()
{
    EvaluationScores::Sources sources;
    if (!project.table)
        return sources;
    cursor = std::make_unique<Table>(project.table->DatabaseName(), project.table->TableName());
    cursor->SetIndexFieldNames(QStringLiteral("Pt"));
    cursor->Open();
    sources.basic = Fetch({3203});
    sources.general = Fetch({3203.5});
    sources.measured = Fetch({3204, 3205, 3206}, &sources.measuredParent);
    sources.appearance = Fetch({3208});
    sources.documents = Fetch({3207});
    sources.quality = Fetch({3211.5});
    if (sources.quality)
        sources.vetoes = Fetch({3212});
    cursor->Close();
    return sources;
}

const CellDocument* ScoreSources::Fetch(const QList<double>& parents, double* parentPt)
{
    TableFilter parent;
    for (double key : parents) {
        const TableFilter one = TableFilter::Equals(QStringLiteral("Fpt"), key);
        parent = parent.isEmpty() ? one : (parent || one);
    }
    cursor->SetFilter(parent && TableFilter::Equals(QStringLiteral("Deleted"), false));
    cursor->SetFiltered(true);
    if (cursor->IsEmpty())
        return nullptr;
    cursor->First();
    const double pt = cursor->FieldByName(QStringLiteral("Pt")).AsFloat();
    if (parentPt)
        *parentPt = cursor->FieldByName(QStringLiteral("Fpt")).AsFloat();
    for (const auto& window : project.Documents()) {
        if (window && window->pt == pt) {
            if (const CellDocument* shown = window->WorksheetContent())
                return shown;
        }
    }
    return OpenWorksheet(cursor->FieldByName(QStringLiteral("FileName")).AsString());
}

const CellDocument* ScoreSources::OpenWorksheet(const QString& fileName)
{
    // A file that cannot be read leaves the document empty: its cells count nothing.
    auto doc = std::make_unique<CellDocument>();
    const QString name = fileName + QStringLiteral(".cll");
    if (PathUtil::isPlainName(name))
        doc->OpenFile(PathUtil::join(cursor->DatabaseName(), name), GetCellFilePassword(&project));
    opened.push_back(std::move(doc));
    return opened.back().get();
}
