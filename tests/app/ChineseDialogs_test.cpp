// Every dialog of the program, opened as a clerk first sees it with the installed library and
// settings: no visible text is Latin only (file names and numbers aside).
#include "app/mainwindow/TSetAutoSaveForm.h"
#include "app/mainwindow/TformAboutBox.h"
#include "app/mainwindow/TformDropDownListSet.h"
#include "app/mainwindow/TformGlobalPrintSetup.h"
#include "app/mainwindow/TformOption.h"
#include "app/mainwindow/TformProjectPropertySet.h"
#include "app/mainwindow/TformRecoveryProject.h"
#include "app/mainwindow/TformTips.h"
#include "core/NodeTree.h"
#include "core/TFormShowMessage.h"
#include "core/TPasswordDlg.h"
#include "core/TformAddProjectProperty.h"
#include "core/TformInputQuery.h"
#include "core/TformProjectProperty.h"
#include "core/TformSelectDropDownList.h"
#include "core/TipsTable.h"
#include "core/Utility.h"
#include "drawing/TFormGraphProperty.h"
#include "navigator/TformContentList.h"
#include "navigator/TformImportFromProject.h"
#include "navigator/TformLinkDoc.h"
#include "navigator/TformPrintSelect.h"
#include "navigator/TformProjectSubItems.h"
#include "navigator/TformSelectDoc.h"
#include "platform/cell/CellDocument.h"
#include "platform/cellprint/CellPrinter.h"
#include "platform/cellprint/PaperNames.h"
#include "support/TestEnvironment.h"
#include "support/VisibleTexts.h"
#include "worksheet/TFormCellAlign.h"
#include "worksheet/TFormCellBgGraphic.h"
#include "worksheet/TFormShowSysDoc.h"
#include "worksheet/TformAddRemarkConfirm.h"
#include "worksheet/TformAutoEvaluateSetup.h"
#include "worksheet/TformAutoFillConfirm.h"
#include "worksheet/TformAutoFillNumSetup.h"
#include "worksheet/TformCellRefFields.h"
#include "worksheet/TformCellSampleList.h"
#include "worksheet/TformCellTaodaSetup.h"
#include "worksheet/TformExportExcel.h"
#include "worksheet/TformFrequentWords.h"
#include "worksheet/TformFrequentWordsSetup.h"
#include "worksheet/TformMultiCellRemark.h"
#include "worksheet/TformSpecialChar.h"

#include <QComboBox>
#include <QDialog>
#include <QPageSize>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Factory = std::function<std::unique_ptr<QWidget>()>;

// plain<T> gives a factory that default-constructs the dialog. Dialogs that need arguments are
// written as lambdas instead.
template <typename T>
Factory plain()
{
    return [] { return std::make_unique<T>(); };
}

TEST(ChineseDialogs, NoDialogShowsLatinOnlyTexts)
{
    // The library is installed first because the tips table reads it from the program's lib
    // folder. randomTip must succeed so that TformTips has text to show.
    TestEnvironment::installLibrary();
    TipsTable tips(GetAppDir() + QStringLiteral("lib"));
    ASSERT_TRUE(tips.randomTip());
    // Factories build each dialog only inside the loop, so one dialog at a time exists and is
    // destroyed before the next.
    const Factory dialogs[] = {
        plain<TFormShowMessage>(),
        plain<TPasswordDlg>(),
        plain<TSetAutoSaveForm>(),
        plain<TformAboutBox>(),
        plain<TformAddProjectProperty>(),
        plain<TformDropDownListSet>(),
        plain<TformGlobalPrintSetup>(),
        plain<TformInputQuery>(),
        plain<TformOption>(),
        plain<TformProjectProperty>(),
        plain<TformProjectPropertySet>(),
        plain<TformRecoveryProject>(),
        plain<TformSelectDropDownList>(),
        [&tips] { return std::make_unique<TformTips>(tips); },
        plain<TformContentList>(),
        plain<TformLinkDoc>(),
        [] { return std::make_unique<TformImportFromProject>(NodeTreeOptions()); },
        plain<TFormGraphProperty>(),
        [] { return std::make_unique<TformPrintSelect>(QList<QIcon>()); },
        plain<TformProjectSubItems>(),
        plain<TformSelectDoc>(),
        plain<TFormCellAlign>(),
        plain<TFormCellBgGraphic>(),
        plain<TFormShowSysDoc>(),
        plain<TformAddRemarkConfirm>(),
        plain<TformAutoEvaluateSetup>(),
        plain<TformAutoFillConfirm>(),
        plain<TformAutoFillNumSetup>(),
        [] { return std::make_unique<TformCellTaodaSetup>(CellDocument(), 1.0); },
        [] { return std::make_unique<TformCellRefFields>(QStringList()); },
        plain<TformCellSampleList>(),
        plain<TformExportExcel>(),
        plain<TformFrequentWords>(),
        plain<TformFrequentWordsSetup>(),
        plain<TformMultiCellRemark>(),
        plain<TformSpecialChar>(),
    };
    for (const Factory& make : dialogs) {
        const std::unique_ptr<QWidget> dialog = make();
        // Each dialog is shown before it is checked, so the check sees the dialog as a clerk sees
        // it on screen.
        dialog->show();
        expectNoLatinOnlyText(*dialog);
    }
}

// The page-setup dialog names papers as a Chinese desktop does: ISO and JIS codes as they
// are, every other paper in Chinese, and a printer's own English names replaced.
TEST(ChineseDialogs, PageSetupNamesPapersInChinese)
{
    // An empty document is enough, because only the setup dialog's paper list is examined.
    CellDocument document;
    QStringList papers;
    // The callback receives the page-setup dialog, reads it and returns Rejected, so no setup is
    // applied to the document.
    CellPrinter::PrintPageSetup(
        document,
        [&papers](QDialog& dialog) {
            dialog.show();
            // The combo is found by object name. The box && condition keeps a missing combo to one
            // failed EXPECT instead of a crash.
            auto* box = dialog.findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            EXPECT_NE(box, nullptr);
            for (int i = 0; box && i < box->count(); ++i)
                papers << box->itemText(i);
            // Names such as "A4" or "B5 (JIS)" match this pattern and are passed as allowed Latin
            // texts. The static regex is compiled only once.
            static const QRegularExpression code(QStringLiteral("^[AB][0-9]+( \\(JIS\\))?$"));
            const QStringList codes = papers.filter(code);
            expectNoLatinOnlyText(dialog, codes);
            // A4 must be the preselected paper.
            EXPECT_EQ(box ? box->currentText() : QString(), QStringLiteral("A4"));
            return int(QDialog::Rejected);
        },
        nullptr);
    // The list must contain both Chinese names and ISO/JIS codes.
    for (const char* name : {"信纸", "法律专用纸", "A4", "B5 (JIS)", "16 开", "信封 DL"})
        EXPECT_TRUE(papers.contains(QString::fromUtf8(name))) << name;

    // As a printer reports them.
    const struct
    {
        // mm is the size a printer reports, printersName is the printer's own English name, and
        // shown is the name the program must display.
        QSizeF mm;
        const char* printersName;
        const char* shown;
    } reported[] = {
        {{215.9, 279.4}, "Letter", "信纸"},
        {{215.9, 355.6}, "US Legal", "法律专用纸"},
        {{210, 297}, "A4", "A4"},
        {{123, 234}, "Roll 123", "自定义 (123 × 234 毫米)"},
    };
    // Standard sizes reported under English printer names must map to their Chinese names or
    // codes. The 123 × 234 mm roll matches no standard paper, so it is shown as custom with its
    // size in millimetres.
    for (const auto& r : reported) {
        const QPageSize size(r.mm, QPageSize::Millimeter, QString::fromUtf8(r.printersName),
                             QPageSize::FuzzyMatch);
        EXPECT_EQ(PaperNames::name(size), QString::fromUtf8(r.shown)) << r.printersName;
    }
}

} // namespace
