/*
 * Sets the process's default locale to Chinese (China) and installs two translators: Qt's own
 * qtbase catalogue from Qt's translations folder, when it loads, and a small fixed table of dialog
 * texts. Qt asks the most recently installed translator first, so the table is consulted before
 * the catalogue. install reports only whether the catalogue loaded; the table is installed either
 * way.
 */
#include "platform/language/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts of Qt's dialogs that Qt's own Chinese translations leave in English or in a form a
// Chinese desktop does not use.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // Nothing is ever loaded into this translator from a file, so it reports that it has texts
    // rather than being taken for empty.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* = nullptr,
                      int = -1) const override
    {
        // Built once. The lookup compares context and source exactly and ignores the
        // disambiguation and plural number.
        static const struct
        {
            const char* context;
            const char* source;
            const char* text;
        } texts[] = {
            {"QAbstractFileIconProvider", "Folder", "文件夹"},
            {"QAbstractFileIconProvider", "Drive", "驱动器"},
            {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
            {"QAbstractFileIconProvider", "Unknown", "未知"},
            {"QColorDialog", "&HTML:", "颜色代码(&H)："},
            {"QPrintDialog", "1 (1x1)", "1 (1×1)"},
            {"QPrintDialog", "2 (2x1)", "2 (2×1)"},
            {"QPrintDialog", "4 (2x2)", "4 (2×2)"},
            {"QPrintDialog", "6 (2x3)", "6 (2×3)"},
            {"QPrintDialog", "9 (3x3)", "9 (3×3)"},
            {"QPrintDialog", "16 (4x4)", "16 (4×4)"},
        };
        // For example, context "QPrintDialog" with source "4 (2x2)" returns the third column's
        // text. An unknown pair returns an empty string, which makes Qt ask the next translator.
        for (const auto& text : texts) {
            if (qstrcmp(context, text.context) == 0 && qstrcmp(source, text.source) == 0)
                return QString::fromUtf8(text.text);
        }
        return {};
    }
};

} // namespace

bool InterfaceLanguage::install()
{
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    // Parented to the application, which then owns it once it is installed. When loading fails it
    // is deleted here instead.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Qt derives file names such as qtbase_zh_CN.qm from the locale's interface languages, joined
    // to "qtbase" by "_".
    const bool loaded = translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                                         QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    // Installed last, so it is asked before the catalogue. Texts it does not list fall through to
    // the catalogue, or stay in English.
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    return loaded;
}
