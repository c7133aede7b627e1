#pragma once

#include "platform/settings/IniFile.h"

#include <QString>
#include <climits>

// A key of the settings file with its type and default. Names are UTF-8.
struct BoolSetting
{
    const char* section;
    const char* key;
    bool fallback;
};

// Read values outside minimum..maximum are brought into it.
struct IntSetting
{
    const char* section;
    const char* key;
    int fallback;
    int minimum = INT_MIN;
    int maximum = INT_MAX;
};

struct TextSetting
{
    const char* section;
    const char* key;
    const char* fallback;
};

// A folder whose default is another folder setting or a folder under the program folder (the
// user's data folder when the program folder is read-only).
struct FolderSetting
{
    const char* section;
    const char* key;
    const FolderSetting* fallbackSetting;
    const char* appDirFallback;
};

// Every key of the settings file that the core and the navigator use.
namespace SettingKeys {

inline constexpr char View[] = "View";
inline constexpr char SysProperty[] = "SysProperty";
inline constexpr char AutoSave[] = "AutoSave";
inline constexpr char GlobalPrintSetup[] = "GlobalPrintSetup";
// Sections that hold lists.
inline constexpr char RefContents[] = "工作表参照内容";
inline constexpr char RefNames[] = "参照名称列表";
inline constexpr char PropertyTypes[] = "可用类型";
inline constexpr char AutoEvaluate[] = "自动评估";
inline constexpr char AutoFillNumbers[] = "自动填数字";
inline constexpr char FrequentPhrases[] = "常用短语";

inline constexpr BoolSetting ViewProject{View, "Project", true};
inline constexpr BoolSetting ViewDocPrint{View, "DocPrint", true};
inline constexpr BoolSetting ViewEdit{View, "Edit", true};
inline constexpr BoolSetting ViewCellFormat{View, "CellFormat", true};
inline constexpr BoolSetting ViewCellContent{View, "CellContent", true};
inline constexpr BoolSetting ViewCellBorder{View, "CellBorder", true};
inline constexpr BoolSetting ViewStatusBar{View, "StatusBar", true};
inline constexpr BoolSetting ViewOpenedDocsList{View, "OpenedDocsList", true};
inline constexpr BoolSetting ViewShowTrashDoc{View, "ShowTrashDoc", false};
inline constexpr BoolSetting ViewAutoPreviewTemplate{View, "AutoPreviewTemplate", true};
inline constexpr BoolSetting ViewAutoPreviewDoc{View, "AutoPreviewDoc", true};
inline constexpr BoolSetting ViewShowInformation{View, "ShowInformation", true};
inline constexpr BoolSetting ViewShowTips{View, "ShowTips", true};
inline constexpr BoolSetting ViewTipAtStart{View, "启动时显示提示", true};
inline constexpr BoolSetting ViewScrollTips{View, "状态栏滚动显示提示", true};

inline constexpr TextSetting Region{SysProperty, "地区", ""};
inline constexpr BoolSetting RememberLastPath{SysProperty, "RememberLastPath", true};
inline constexpr FolderSetting DefaultProjectPath{SysProperty, "DefaultProjectPath", nullptr,
                                                  "projects"};
inline constexpr FolderSetting LastProjectDir{SysProperty, "LastProjectDir", &DefaultProjectPath,
                                              nullptr};
inline constexpr BoolSetting SortByName{SysProperty, "按名称排序", false};
inline constexpr BoolSetting SaveCellRefFields{SysProperty, "SaveCellRefFields", true};
inline constexpr IntSetting LastCheckStatus{SysProperty, "LastCheckStatus", 0};
inline constexpr FolderSetting DefaultWorksheetExportDir{SysProperty, "默认工作表目录", nullptr,
                                                         "工作表"};
inline constexpr FolderSetting DefaultWorksheetImportDir{SysProperty, "默认工作表表目录", nullptr,
                                                         "工作表"};
// Its default is the export or the import folder above: read it with that one as fallback.
inline constexpr FolderSetting LastExportDir{SysProperty, "LastExportDir",
                                             &DefaultWorksheetExportDir, nullptr};
inline constexpr FolderSetting DefaultTemplateDir{SysProperty, "默认模板表目录", nullptr, "模板表"};
inline constexpr FolderSetting LastTemplateDir{SysProperty, "LastTemplateDir", &DefaultTemplateDir,
                                               nullptr};
// Keys of the worksheet editor in the same section.
inline constexpr FolderSetting DefaultExcelPath{SysProperty, "默认Excel路径", nullptr, "excel"};
inline constexpr FolderSetting LastExcelDir{SysProperty, "LastExcelDir", &DefaultExcelPath,
                                            nullptr};
inline constexpr TextSetting LastSelectedDate{SysProperty, "LastSelectedDate", ""};
inline constexpr IntSetting RemarkOrder{SysProperty, "评语排序方式", 0};

// The auto-save dialog reads UseAutoSave and Interval with its own defaults (true, 6).
inline constexpr BoolSetting UseAutoSave{AutoSave, "UseAutoSave", false};
inline constexpr IntSetting AutoSaveMode{AutoSave, "AutoSaveMode", 0};
inline constexpr IntSetting AutoSaveInterval{AutoSave, "Interval", 2, 2, 120};

inline constexpr BoolSetting LeaveBindingMargin{GlobalPrintSetup, "留装订线", true};
// Tenths of a millimetre.
inline constexpr IntSetting BindingWidth{GlobalPrintSetup, "装订宽度", 150};

} // namespace SettingKeys

// The program's settings, opened for one use: the user's "tolvane.INI" in the user's
// configuration folder, read over the shipped one in the program folder, which is never
// written. Nothing is cached between uses; a missing file or key gives the default.
class Settings
{
public:
    Settings();

    // The user's file, where every change goes.
    static QString fileName();
    // The shipped defaults: GetAppDir() + "tolvane.INI".
    static QString defaultsFileName();
    // For the sections that hold lists and for keys named at run time.
    IniFile& ini() { return m_ini; }
    const IniFile& ini() const { return m_ini; }
    QString errorString() const { return m_ini.errorString(); }

    bool read(const BoolSetting& setting) const;
    bool read(const BoolSetting& setting, bool fallback) const;
    int read(const IntSetting& setting) const;
    int read(const IntSetting& setting, int fallback) const;
    QString read(const TextSetting& setting) const;
    QString read(const FolderSetting& setting) const;
    // With another default: a setting, or a fixed text.
    QString read(const FolderSetting& setting, const FolderSetting& fallback) const;
    QString read(const FolderSetting& setting, const QString& fallback) const;

    bool write(const BoolSetting& setting, bool value);
    bool write(const IntSetting& setting, int value);
    bool write(const TextSetting& setting, const QString& value);
    bool write(const FolderSetting& setting, const QString& value);

private:
    IniFile m_ini;
};

// The text after the first ";" of a [SysProperty] value, the whole value when it has none,
// and the empty text when the key is missing.
QString ReadSysPropertyTail(const QString& key);
