/*
 * Generates the program's library from text sources under the data folder. Templates become cell
 * files, and the tree and table sources become database tables. Mark pictures and icons go to an
 * image folder, and two INI files are filled from settings sources. build() writes everything into
 * a temporary folder inside the program folder and only then replaces the installed lib and img
 * folders and INI files, so a failure during generation leaves them untouched. Each step reads its
 * own source and throws SourceError on bad input or a failed write.
 */
#include "mklibrary/LibraryBuilder.h"

#include "core/NodeTableFields.h"
#include "mklibrary/LibraryTree.h"
#include "mklibrary/MarkPictures.h"
#include "mklibrary/SourceError.h"
#include "mklibrary/TableSources.h"
#include "mklibrary/TemplateSource.h"
#include "mklibrary/TemplateWriter.h"
#include "platform/cell/CellDocument.h"
#include "platform/settings/IniFile.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <functional>

// Each library table gets the same node records with tips. Each project table gets the same node
// records with the time and content fields left unfilled.
const char* const LibraryBuilder::kLibraryTables[] = {"tolvane", "tolvane_yx"};
const char* const LibraryBuilder::kProjectTables[] = {"fznb", "fznb_yx"};

namespace {

// Shorthand for a FieldDef with a Latin-1 name and the last member false. Size defaults to 0 for
// types given no length.
FieldDef field(const char* name, FieldType type, int size = 0)
{
    return FieldDef{QString::fromLatin1(name), type, size, false};
}

// One unnamed index on the given field with both flags true, used as the key of every table made
// here.
QList<IndexDef> keyOn(const char* name)
{
    return {IndexDef{QString(), {QString::fromLatin1(name)}, true, true}};
}

// Fills the fields shared by all node records. OriginPt starts equal to Pt, Jj is set and Deleted
// is cleared; any other field of the current record is left to the caller.
void setNode(Table& t, const LibraryNode& node)
{
    t.FieldByName("Pt").SetFloat(node.pt);
    t.FieldByName("Fpt").SetFloat(node.fpt);
    t.FieldByName("OriginPt").SetFloat(node.pt);
    t.FieldByName("Title").SetString(node.title);
    t.FieldByName("Type").SetInteger(node.type);
    t.FieldByName("Jj").SetBoolean(true);
    t.FieldByName("Deleted").SetBoolean(false);
    t.FieldByName("DirCode").SetString(node.dirCode);
}

// A new table `name` with a record for each node of the tree; `more` fills the fields beyond
// those of the node.
void writeNodes(const QString& dir, const char* name, const QList<FieldDef>& fields,
                const LibraryTree& tree,
                const std::function<void(Table&, const LibraryNode&)>& more)
{
    Table::CreateTable(dir, QString::fromLatin1(name), fields, keyOn("Pt"));
    Table t(dir, QString::fromLatin1(name));
    t.Open();
    // Commit is reached only after every node is posted; an exception from more or Post skips it.
    TableTransaction transaction(t);
    for (const LibraryNode& node : tree.nodes()) {
        t.Append();
        setNode(t, node);
        more(t, node);
        t.Post();
    }
    transaction.Commit();
}

// Replaces the folder target by the finished folder source.
void moveInto(const QString& source, const QString& target)
{
    QDir old(target);
    // The old folder is removed first so the rename has a free name to move to.
    if (old.exists() && !old.removeRecursively())
        throw SourceError(QStringLiteral("%1 cannot be replaced").arg(target));
    if (!QDir().rename(source, target))
        throw SourceError(QStringLiteral("%1 cannot be written").arg(target));
}

} // namespace

LibraryBuilder::LibraryBuilder(const QString& dataDir, const QString& programDir,
                               const QString& password)
    : dataDir(dataDir), programDir(programDir), password(password)
{
}

void LibraryBuilder::build()
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(programDir))
        throw SourceError(QStringLiteral("%1 cannot be made").arg(programDir));
    // The work folder sits inside programDir, so the final moves are renames within one folder
    // rather than copies. QTemporaryDir deletes it with any leftovers when work goes out of scope,
    // including after a throw.
    QTemporaryDir work(QDir(programDir).filePath("mklibrary-XXXXXX"));
    if (!work.isValid())
        throw SourceError(QStringLiteral("no temporary folder in %1").arg(programDir));
    libDir = work.filePath("lib");
    const QString imgDir = work.filePath("img");
    QDir().mkpath(libDir);
    QDir().mkpath(imgDir);

    // The tree fixes which template files exist and which node records the tables get, so it is
    // read once and shared by the first two steps.
    const LibraryTree tree = LibraryTree::readFile(dataDir + "/library/tree.txt");
    buildTemplates(tree, libDir);
    buildNodeTables(tree, libDir);
    buildSysDoc(libDir);
    buildTips(libDir);
    buildRemarks(libDir);
    buildCellSamples(libDir);
    buildSamples(libDir);
    buildMarks(imgDir);
    buildIcons(imgDir);
    buildIni(dataDir + "/settings/tolvane.ini", work.filePath("tolvane.INI"));
    buildIni(dataDir + "/settings/CustomDropDownList.ini", work.filePath("CustomDropDownList.ini"));

    // Nothing installed is touched until every step above has succeeded. lib is replaced before
    // img, so a failure while moving img leaves the new lib beside the old img.
    moveInto(libDir, QDir(programDir).filePath("lib"));
    moveInto(imgDir, QDir(programDir).filePath("img"));
    for (const char* name : {"tolvane.INI", "CustomDropDownList.ini"}) {
        const QString target = QDir(programDir).filePath(QString::fromLatin1(name));
        // QFile::rename does not overwrite, so any old copy is removed first; a missing target
        // only makes remove return false, which is ignored.
        QFile::remove(target);
        if (!QFile::rename(work.filePath(QString::fromLatin1(name)), target))
            throw SourceError(QStringLiteral("%1 cannot be written").arg(target));
    }
}

void LibraryBuilder::buildTemplates(const LibraryTree& tree, const QString& dir)
{
    const QString templates = dataDir + "/templates/";
    // Every file name in the tree becomes a password-protected cell file, e.g. name A reads
    // templates/A.tpl and writes lib/A.cll.
    for (const QString& name : tree.fileNames())
        saveTemplate(TemplateSource::readFile(templates + name + ".tpl"), dir + "/" + name + ".cll",
                     password);
    // The contents sheet is opened without a password.
    saveTemplate(TemplateSource::readFile(templates + "ContentList.tpl"), dir + "/ContentList.cll",
                 QString());
}

void LibraryBuilder::saveTemplate(const TemplateSpec& layout, const QString& path,
                                  const QString& filePassword)
{
    CellDocument doc;
    TemplateWriter::write(layout, doc);
    // Formulas are calculated before saving so the file holds computed values.
    doc.CalculateAll();
    doc.SetFilePassword(filePassword);
    // A SaveFile result of zero or below counts as failure and stops the build with the document's
    // error text.
    if (doc.SaveFile(path, 1) <= 0)
        throw SourceError(QStringLiteral("%1 cannot be saved: %2").arg(path, doc.lastErrorText()));
}

void LibraryBuilder::buildNodeTables(const LibraryTree& tree, const QString& dir)
{
    QHash<QString, QByteArray> tips;
    // Each template's tips text is read again from its .tpl, keyed by file name, and stored as
    // UTF-8 bytes.
    for (const QString& name : tree.fileNames())
        tips[name] =
            TemplateSource::readFile(dataDir + "/templates/" + name + ".tpl").tips.toUtf8();

    QList<FieldDef> libraryFields = NodeTableFields();
    libraryFields << field("tips", FieldType::Blob);
    for (const char* name : kLibraryTables) {
        writeNodes(dir, name, libraryFields, tree, [&tips](Table& t, const LibraryNode& node) {
            t.FieldByName("FileName").SetString(node.fileName);
            if (!node.fileName.isEmpty())
                t.FieldByName("tips").SetBytes(tips.value(node.fileName));
        });
    }

    QList<FieldDef> projectFields = NodeTableFields();
    projectFields << field("CreateTime", FieldType::DateTime)
                  << field("ModifyTime", FieldType::DateTime)
                  << field("LinkResource", FieldType::Blob) << field("Content", FieldType::Blob);
    for (const char* name : kProjectTables)
        writeNodes(dir, name, projectFields, tree, [](Table&, const LibraryNode&) {});
}

void LibraryBuilder::buildSysDoc(const QString& dir)
{
    QList<FieldDef> fields = NodeTableFields();
    // The fourth field of NodeTableFields is named title in this table only.
    fields[3].name = "title";
    fields << field("Content", FieldType::Blob);
    Table::CreateTable(dir, "sysdoc", fields, keyOn("Pt"));
    Table t(dir, "sysdoc");
    t.Open();
    TableTransaction transaction(t);
    // folder holds the key of the last folder entry seen. Documents are placed under it, and
    // documents before any folder get parent 0.
    double folder = 0;
    double key = 0;
    for (const SysDocEntry& doc : TableSources::readSysDocs(dataDir + "/tables/sysdoc.txt")) {
        // Keys count up from 1 in file order. For example folder, doc, doc, folder gives keys 1 to
        // 4, parents 0, 1, 1, 0 and codes DOC-1 to DOC-4.
        key += 1;
        LibraryNode node;
        node.pt = key;
        node.fpt = doc.folder ? 0 : folder;
        node.type = doc.folder ? 1 : 0;
        node.title = doc.title;
        node.dirCode = QStringLiteral("DOC-%1").arg(int(key));
        if (doc.folder)
            folder = key;
        t.Append();
        setNode(t, node);
        if (!doc.folder)
            t.FieldByName("Content").SetBytes(doc.content.toUtf8());
        t.Post();
    }
    transaction.Commit();
}

void LibraryBuilder::buildTips(const QString& dir)
{
    Table::CreateTable(dir, "tips",
                       {field("Sn", FieldType::Integer), field("Title", FieldType::Text, 80),
                        field("Content", FieldType::Text, 1000)},
                       keyOn("Sn"));
    Table t(dir, "tips");
    t.Open();
    TableTransaction transaction(t);
    int sn = 0;
    for (const TipEntry& tip : TableSources::readTips(dataDir + "/tables/tips.txt")) {
        t.Append();
        // Sn numbers tips from 1 in file order and is the table's key.
        t.FieldByName("Sn").SetInteger(++sn);
        t.FieldByName("Title").SetString(tip.title);
        t.FieldByName("Content").SetString(tip.content);
        t.Post();
    }
    transaction.Commit();
}

void LibraryBuilder::buildRemarks(const QString& dir)
{
    // sn is auto-increment, so the table numbers remarks as they are posted.
    Table::CreateTable(dir, "remark",
                       {field("sn", FieldType::AutoInc), field("remarks", FieldType::Text, 255),
                        field("qualified", FieldType::Text, 10),
                        field("LastUseTime", FieldType::DateTime),
                        field("Frequency", FieldType::Integer), field("type", FieldType::Integer),
                        field("templatePt", FieldType::Float), field("col", FieldType::Integer),
                        field("row", FieldType::Integer)},
                       keyOn("sn"));
    Table t(dir, "remark");
    t.Open();
    TableTransaction transaction(t);
    // A fixed base time makes every build write the same times.
    const QDateTime installed(QDate(2026, 1, 1), QTime(8, 0));
    int order = 0;
    for (const RemarkEntry& r : TableSources::readRemarks(dataDir + "/tables/remark.txt")) {
        t.Append();
        t.FieldByName("remarks").SetString(r.text);
        t.FieldByName("qualified").SetString(r.qualified);
        // Earlier lines count as used later, so the lists start in file order.
        t.FieldByName("LastUseTime").SetDateTime(installed.addSecs(-60 * order));
        t.FieldByName("Frequency").SetInteger(0);
        t.FieldByName("type").SetInteger(r.type);
        // Only type 2 remarks are tied to a template cell; the others leave templatePt, col and
        // row unset.
        if (r.type == 2) {
            int col = 0;
            int row = 0;
            cellOf(r.templatePt, r.cell, col, row);
            t.FieldByName("templatePt").SetFloat(r.templatePt);
            t.FieldByName("col").SetInteger(col);
            t.FieldByName("row").SetInteger(row);
        }
        t.Post();
        ++order;
    }
    transaction.Commit();
}

void LibraryBuilder::buildCellSamples(const QString& dir)
{
    // CellSample stores each sample text once. CellSampleIndex points every listed cell of a
    // template sheet at that text, so one sample serves several cells.
    Table::CreateTable(
        dir, "CellSample",
        {field("SampleId", FieldType::AutoInc), field("content", FieldType::Text, 2000)},
        keyOn("SampleId"));
    Table::CreateTable(dir, "CellSampleIndex",
                       {field("Id", FieldType::AutoInc), field("TemplateId", FieldType::Float),
                        field("Sheet", FieldType::Integer), field("Col", FieldType::Integer),
                        field("Row", FieldType::Integer), field("SampleId", FieldType::Integer)},
                       keyOn("Id"));
    Table samples(dir, "CellSample");
    samples.Open();
    Table index(dir, "CellSampleIndex");
    index.Open();
    for (const CellSampleEntry& s :
         TableSources::readCellSamples(dataDir + "/tables/cellsample.txt")) {
        samples.Append();
        samples.FieldByName("content").SetString(s.content);
        samples.Post();
        // The auto-increment id is read from the record just posted, so the index rows can refer
        // to it.
        const qint64 id = samples.FieldByName("SampleId").AsInteger();
        for (const QString& label : s.cells) {
            int col = 0;
            int row = 0;
            cellOf(s.templatePt, label, col, row);
            index.Append();
            index.FieldByName("TemplateId").SetFloat(s.templatePt);
            index.FieldByName("Sheet").SetInteger(s.sheet);
            index.FieldByName("Col").SetInteger(col);
            index.FieldByName("Row").SetInteger(row);
            index.FieldByName("SampleId").SetInteger(id);
            index.Post();
        }
    }
}

void LibraryBuilder::buildSamples(const QString& dir)
{
    const QList<FieldDef> fields = {
        field("Id", FieldType::AutoInc), field("TemplateId", FieldType::Float),
        field("SampleId", FieldType::Float), field("SampleFileName", FieldType::Text, 40)};
    // UserSample gets the same fields but stays empty; only SysSample is filled.
    Table::CreateTable(dir, "SysSample", fields, keyOn("Id"));
    Table::CreateTable(dir, "UserSample", fields, keyOn("Id"));
    Table t(dir, "SysSample");
    t.Open();
    for (const SampleSheet& s : TableSources::readSamples(dataDir + "/tables/samples.txt")) {
        // Each sample is a fresh document built from its template, with the listed cells set to
        // their text, then saved with the library password.
        CellDocument doc;
        TemplateWriter::write(
            TemplateSource::readFile(dataDir + "/templates/" + s.templateFile + ".tpl"), doc);
        for (const auto& [label, text] : s.values) {
            int col = 0;
            int row = 0;
            // LabelToCell returns 1 for a valid label; anything else stops the build and names the
            // label.
            if (doc.LabelToCell(label, col, row) != 1)
                throw SourceError(QStringLiteral("samples.txt: bad cell %1").arg(label));
            doc.SetCellString(col, row, 0, text);
        }
        doc.SetFilePassword(password);
        if (doc.SaveFile(dir + "/" + s.fileName + ".cll", 1) <= 0)
            throw SourceError(QStringLiteral("%1 cannot be saved").arg(s.fileName));
        t.Append();
        t.FieldByName("TemplateId").SetFloat(s.templatePt);
        t.FieldByName("SampleId").SetFloat(s.sampleId);
        t.FieldByName("SampleFileName").SetString(s.fileName);
        t.Post();
    }
}

void LibraryBuilder::buildMarks(const QString& imgDir)
{
    // Depths run from 1 to kDepths inclusive, each giving a circle and a triangle. If kDepths were
    // 3, this would give circle1 to circle3 and sanjiao1 to sanjiao3.
    for (int depth = 1; depth <= MarkPictures::kDepths; ++depth) {
        MarkPictures::save(MarkPictures::circle(depth),
                           QStringLiteral("%1/circle%2.wmf").arg(imgDir).arg(depth));
        MarkPictures::save(MarkPictures::triangle(depth),
                           QStringLiteral("%1/sanjiao%2.wmf").arg(imgDir).arg(depth));
    }
}

void LibraryBuilder::buildIcons(const QString& imgDir)
{
    const QDir icons(dataDir + "/icons");
    const QString target = imgDir + "/icons";
    QDir().mkpath(target);
    // Only .svg files directly in the icons folder are copied, in name order, into a target folder
    // made just before.
    for (const QString& name : icons.entryList({"*.svg"}, QDir::Files, QDir::Name)) {
        if (!QFile::copy(icons.filePath(name), target + "/" + name))
            throw SourceError(QStringLiteral("%1 cannot be copied").arg(name));
    }
}

// Copies a simple INI source into the target section by section. replaceSection is called once per
// section with all of that section's key and value pairs in file order.
void LibraryBuilder::buildIni(const QString& source, const QString& target)
{
    IniFile ini(target);
    QString section;
    std::vector<std::pair<QString, QString>> entries;
    // Writes the collected entries of the current section and clears them. Before the first header
    // section is empty, so nothing is written.
    auto flush = [&] {
        if (!section.isEmpty() && !ini.replaceSection(section, entries))
            throw SourceError(
                QStringLiteral("%1: section %2: %3").arg(target, section, ini.errorString()));
        entries.clear();
    };
    const QStringList lines = TemplateSource::readText(source).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        // A header ends the previous section, e.g. [Main] sets section to Main.
        if (line.startsWith('[') && line.endsWith(']')) {
            flush();
            section = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // A key must follow a header and have a name: "=x" gives eq 0 and "abc" gives -1, both
        // rejected with the 1-based line number. Only the line's ends are trimmed, so "a = b"
        // gives key "a " and value " b".
        if (section.isEmpty() || eq <= 0)
            throw SourceError(source, i + 1, QStringLiteral("not a key=value line"));
        entries.emplace_back(line.left(eq), line.mid(eq + 1));
    }
    // The last section has no header after it, so it is written here.
    flush();
}

void LibraryBuilder::cellOf(double templatePt, const QString& label, int& col, int& row)
{
    // Labels are resolved by an empty document, so the result does not depend on the template;
    // templatePt only appears in the error message.
    const CellDocument labels;
    if (labels.LabelToCell(label, col, row) != 1)
        throw SourceError(QStringLiteral("template %1: bad cell %2").arg(templatePt).arg(label));
}
