/*
 * Sizes the tips pane, the second child of the splitter. Load looks up the template, fills the
 * tips and records the height they want. Show switches between that height and 0,
 * KeepSplitterHeight keeps a dragged height, and Apply hands the height to the splitter.
 */
#include "worksheet/TemplateTipsPane.h"

#include "core/MessageBox.h"
#include "core/Sysdatadef.h"
#include "core/TemplateLibraryFolder.h"
#include "core/TolvaneApplication.h"
#include "platform/table/Field.h"
#include "platform/table/Table.h"
#include "platform/table/TableError.h"

#include <QSplitter>
#include <QTextEdit>

#include <algorithm>

namespace {

constexpr int tipsPaneHeight = 100;
constexpr int noTipsPaneHeight = 20;

} // namespace

bool TemplateTipsPane::Load(double originPt, QString* templateFile, bool shown)
{
    const QString folder = TemplateLibraryFolder::Read();
    bool found = false;
    QByteArray bytes;
    try {
        if (Table::Exists(folder, templateTableName)) {
            Table library(folder, templateTableName);
            library.SetIndexFieldNames(QStringLiteral("Pt"));
            library.Open();
            if (library.FindKey(originPt)) {
                found = true;
                *templateFile = library.FieldByName(QStringLiteral("FileName")).AsString();
                if (const auto field = library.FindField(QStringLiteral("tips")))
                    bytes = field->AsBytes();
            }
        }
    } catch (const TableError&) {
        // Any table error is treated as "not found" and gets the same message.
        found = false;
    }
    if (!found) {
        ShowSystemMessageBox(QStringLiteral("没有找到模板"), TolvaneApplication::title(),
                             QMessageBox::Information);
        return false;
    }
    int wanted = tipsPaneHeight;
    // With no tips the pane shrinks to a strip holding a placeholder.
    if (bytes.isEmpty()) {
        tips->setPlainText(QStringLiteral("（没有提示）"));
        wanted = noTipsPaneHeight;
    } else {
        const QString text = QString::fromUtf8(bytes);
        // Qt::mightBeRichText guesses whether the text is HTML or plain.
        if (Qt::mightBeRichText(text))
            tips->setHtml(text);
        else
            tips->setPlainText(text);
    }
    // Kept even while hidden, so Show(true) can restore it.
    loadedHeight = wanted;
    if (!shown)
        wanted = 0;
    height = wanted;
    Apply();
    return true;
}

void TemplateTipsPane::Show(bool show)
{
    height = show ? loadedHeight : 0;
    Apply();
}

void TemplateTipsPane::KeepSplitterHeight()
{
    // value(1) gives 0 when the splitter has fewer than two sizes.
    height = splitter->sizes().value(1);
}

void TemplateTipsPane::Apply()
{
    pane->setVisible(height > 0);
    // Example: splitter 500, handle 5, pane 100 gives sizes 395 and 100; the sheet's share never
    // goes below 0.
    const int rest = std::max(0, splitter->height() - splitter->handleWidth() - height);
    splitter->setSizes({rest, height});
}
