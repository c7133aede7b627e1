#pragma once

#include <QString>

class QComboBox;
class QPageSize;

// Paper sizes by the names a Chinese desktop gives them: ISO and JIS sizes by their codes
// ("A4", "B5 (JIS)"), the others by their Chinese names ("信纸", "法律专用纸", "16 开"), and
// a size without a name by its measures in millimetres. Printers report their own
// (English) names; the dialogs show these instead.
class PaperNames
{
public:
    static QString name(const QPageSize& size);
    // Renames the entries of a paper-size box whose items carry their QPageSize; an entry
    // without one is the box's own "custom" entry.
    static void relabel(QComboBox& box);
};
