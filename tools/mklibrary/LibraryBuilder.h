#pragma once

#include <QString>

class CellDocument;
class LibraryTree;
struct TemplateSpec;

// Builds the installed library from its text sources: data/ in, the program folder out
// (lib/, img/, tolvane.INI, CustomDropDownList.ini). Everything is made anew in temporary
// folders and moved into place at the end, so a failed build leaves the old library whole.
class LibraryBuilder
{
public:
    LibraryBuilder(const QString& dataDir, const QString& programDir, const QString& password);

    // Throws SourceError (a bad source) or TableError (a table that could not be written).
    void build();

    // Names of the node tables: the library, its mirror and the 宜兴 variants.
    static const char* const kLibraryTables[];
    static const char* const kProjectTables[];

private:
    void buildTemplates(const LibraryTree& tree, const QString& libDir);
    void buildNodeTables(const LibraryTree& tree, const QString& libDir);
    void buildSysDoc(const QString& libDir);
    void buildTips(const QString& libDir);
    void buildRemarks(const QString& libDir);
    void buildCellSamples(const QString& libDir);
    void buildSamples(const QString& libDir);
    void buildMarks(const QString& imgDir);
    void buildIcons(const QString& imgDir);
    void buildIni(const QString& source, const QString& target);
    void saveTemplate(const TemplateSpec& layout, const QString& path, const QString& password);
    // The cell of label in the template file of the given library key.
    void cellOf(double templatePt, const QString& label, int& col, int& row);

    QString dataDir;
    QString programDir;
    QString password;
    QString libDir;
};
