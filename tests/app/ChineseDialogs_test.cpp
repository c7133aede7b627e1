// Every dialog of the program, opened as a clerk first sees it with the installed library and
// settings: no visible text is Latin only (file names and numbers aside).
#include "core/NodeTree.h"
#include "core/TFormShowMessage.h"
#include "core/TPasswordDlg.h"
#include "core/TSetAutoSaveForm.h"
#include "core/TformAboutBox.h"
#include "core/TformAddProjectProperty.h"
#include "core/TformDropDownListSet.h"
#include "core/TformGlobalPrintSetup.h"
#include "core/TformInputQuery.h"
#include "core/TformOption.h"
#include "core/TformProjectProperty.h"
#include "core/TformProjectPropertySet.h"
#include "core/TformRecoveryProject.h"
#include "core/TformSelectDropDownList.h"
#include "core/TformTips.h"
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

#include <QDialog>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Factory = std::function<std::unique_ptr<QWidget>()>;

template <typename T>
Factory plain()
{
    return [] { return std::make_unique<T>(); };
}

TEST(ChineseDialogs, NoDialogShowsLatinOnlyTexts)
{
    TestEnvironment::installLibrary();
    TipsTable tips(GetAppDir() + QStringLiteral("lib"));
    ASSERT_TRUE(tips.randomTip());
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
        dialog->show();
        expectNoLatinOnlyText(*dialog);
    }
}

} // namespace
