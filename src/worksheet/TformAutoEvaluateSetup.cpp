/*
 * The setup dialog for automatic evaluation. For critical and unqualified numbers it sets whether
 * a mark is drawn and its shape, plus a font colour. It also sets a warning at a multiple of the
 * limit, and two depth sliders with preview images. The constructor lays widgets out at fixed
 * positions. LoadSettings then fills them from stored settings, and the colour lists are filled
 * and set from the stored colours afterwards. OK only checks the multiple; nothing is written
 * until SaveSettings runs, which stores every value and emits colorsSaved.
 */
#include "worksheet/TformAutoEvaluateSetup.h"

#include "core/DialogButtons.h"
#include "core/InterfaceFont.h"
#include "core/MessageBox.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "platform/paths/PathUtil.h"
#include "platform/picture/Picture.h"
#include "worksheet/AutoEvaluateSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <cmath>

namespace {

const QString setupSection = QString::fromUtf8(SettingKeys::AutoEvaluate);

// Colours are held with red in the low byte. Example: 0x0000FF gives red 255 (红色), and 0x800000
// gives blue 128 (藏青色).
QColor toQColor(int color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QIcon swatch(int color)
{
    QPixmap pixmap(24, 12);
    pixmap.fill(toQColor(color));
    return QIcon(pixmap);
}

void fillColors(QComboBox* box)
{
    // Each item's data holds its int colour, which SelectedColor and findData rely on.
    for (const auto& [color, name] : TformAutoEvaluateSetup::StandardColors())
        box->addItem(swatch(color), name, color);
}

} // namespace

const QList<QPair<int, QString>>& TformAutoEvaluateSetup::StandardColors()
{
    static const QList<QPair<int, QString>> colors = {
        {0x000000, QStringLiteral("黑色")},   {0x000080, QStringLiteral("深红色")},
        {0x008000, QStringLiteral("绿色")},   {0x008080, QStringLiteral("橄榄色")},
        {0x800000, QStringLiteral("藏青色")}, {0x800080, QStringLiteral("紫色")},
        {0x808000, QStringLiteral("绿蓝")},   {0x808080, QStringLiteral("灰色")},
        {0xC0C0C0, QStringLiteral("银色")},   {0x0000FF, QStringLiteral("红色")},
        {0x00FF00, QStringLiteral("浅绿色")}, {0x00FFFF, QStringLiteral("黄色")},
        {0xFF0000, QStringLiteral("蓝色")},   {0xFF00FF, QStringLiteral("紫红色")},
        {0xFFFF00, QStringLiteral("浅蓝色")}, {0xFFFFFF, QStringLiteral("白色")},
    };
    return colors;
}

TformAutoEvaluateSetup::TformAutoEvaluateSetup(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formAutoEvaluateSetup"));
    setWindowTitle(QStringLiteral("自动评估设置"));
    setFont(InterfaceFont::font(9));
    // A fixed size, since every child is placed by absolute geometry.
    setFixedSize(361, 247);

    auto label = [this](const char* name, const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, 20);
        return l;
    };
    auto combo = [this](const char* name, int x, int y, int w) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(x, y, w, 22);
        return c;
    };
    auto check = [this](const char* name, const QString& text, int x, int y, int w) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(QString::fromLatin1(name));
        c->setGeometry(x, y, w, 20);
        return c;
    };

    lbl2 = label("lbl2", QStringLiteral("临界数字："), 12, 14, 80);
    chkDrawQualified = check("chkDrawQualified", QStringLiteral("画"), 90, 14, 40);
    cbbDrawQualified = combo("cbbDrawQualified", 132, 13, 60);
    cbbDrawQualified->addItems({QStringLiteral("三角"), QStringLiteral("圆")});
    lbl3 = label("lbl3", QStringLiteral("字体颜色："), 200, 14, 66);
    color1 = combo("color1", 266, 13, 86);

    lbl4 = label("lbl4", QStringLiteral("不合格数字："), 12, 46, 80);
    chkDrawUnQualified = check("chkDrawUnQualified", QStringLiteral("画"), 90, 46, 40);
    cbbDrawUnQualified = combo("cbbDrawUnQualified", 132, 45, 60);
    cbbDrawUnQualified->addItems({QStringLiteral("三角"), QStringLiteral("圆")});
    lbl5 = label("lbl5", QStringLiteral("字体颜色："), 200, 46, 66);
    color2 = combo("color2", 266, 45, 86);

    chkUpperWarning = check("chkUpperWarning", QStringLiteral("超出临界值"), 12, 80, 96);
    edtTimes = new QLineEdit(QStringLiteral("1.5"), this);
    edtTimes->setObjectName(QStringLiteral("edtTimes"));
    edtTimes->setGeometry(110, 79, 50, 22);
    lbl1 = label("lbl1", QStringLiteral("倍时警告"), 166, 80, 80);

    auto slider = [this](const char* name, int x, int y) {
        auto* s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setGeometry(x, y, 110, 24);
        // Depth runs from 1 to 5 in steps of 1 and starts at 3.
        s->setRange(1, 5);
        s->setTickInterval(1);
        s->setTickPosition(QSlider::TicksBelow);
        s->setPageStep(1);
        s->setValue(3);
        return s;
    };
    auto image = [this](const char* name, int x, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, 32, 32);
        l->setScaledContents(true);
        return l;
    };
    lblCircleColorDeep = label("lblCircleColorDeep", QStringLiteral("圆颜色深度："), 12, 120, 90);
    tbCircl = slider("tbCircl", 100, 118);
    imgCircle = image("imgCircle", 220, 114);
    lblSanjiao = label("lblSanjiao", QStringLiteral("三角颜色深度："), 12, 160, 90);
    tbSanjiao = slider("tbSanjiao", 100, 158);
    imgSanjiao = image("imgSanjiao", 220, 154);

    const DialogButtons::OkCancel buttons =
        DialogButtons::placeOkCancel(this, QPoint(186, 210), [this] { btnOKClick(); });
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    // Each tick box enables the control it governs.
    connect(chkDrawQualified, &QCheckBox::toggled, cbbDrawQualified, &QWidget::setEnabled);
    connect(chkDrawUnQualified, &QCheckBox::toggled, cbbDrawUnQualified, &QWidget::setEnabled);
    connect(chkUpperWarning, &QCheckBox::toggled, edtTimes, &QWidget::setEnabled);
    connect(tbCircl, &QSlider::valueChanged, this, &TformAutoEvaluateSetup::tbCirclChange);
    connect(tbSanjiao, &QSlider::valueChanged, this, &TformAutoEvaluateSetup::tbSanjiaoChange);

    // LoadSettings leaves the colour lists alone. They are filled only afterwards, and SelectColor
    // must run after fillColors so that findData can find the stored colour.
    LoadSettings();
    fillColors(color1);
    fillColors(color2);
    const AutoEvaluateSettings stored = AutoEvaluateSettings::read();
    SelectColor(color1, stored.criticalColor);
    SelectColor(color2, stored.unqualifiedColor);
}

void TformAutoEvaluateSetup::LoadSettings()
{
    const Settings settings;
    const IniFile& ini = settings.ini();
    const AutoEvaluateSettings stored = AutoEvaluateSettings::read();
    // No mark keeps the form's shape (圆 for values on a limit, 三角 for values outside), so
    // that ticking 画 again offers it.
    auto mark = [&](int value, QCheckBox* draw, QComboBox* shape, int formShape) {
        // An unticked 画 also disables the shape list.
        draw->setChecked(value != AutoEvaluateSettings::NoMark);
        shape->setEnabled(draw->isChecked());
        // A value that is not an item index shows formShape: 1 (圆) for qualified marks, 0 (三角) for
        // unqualified ones.
        shape->setCurrentIndex(value >= 0 && value < shape->count() ? value : formShape);
    };
    mark(stored.qualifiedMark, chkDrawQualified, cbbDrawQualified, 1);
    mark(stored.unqualifiedMark, chkDrawUnQualified, cbbDrawUnQualified, 0);
    // Missing keys default to a warning that is on, at 1.5 times.
    chkUpperWarning->setChecked(ini.readBool(setupSection, QStringLiteral("警告限制"), true));
    edtTimes->setEnabled(chkUpperWarning->isChecked());
    edtTimes->setText(
        QString::number(ini.readFloat(setupSection, QStringLiteral("警告倍数限制"), 1.5), 'g', 15));
    tbCircl->setValue(AutoEvaluateSettings::circleDepth());
    tbSanjiao->setValue(AutoEvaluateSettings::triangleDepth());
    // Called directly because setValue emits nothing when the stored depth equals the slider's 3,
    // which would leave the image empty.
    tbCirclChange();
    tbSanjiaoChange();
}

bool TformAutoEvaluateSetup::SaveSettings()
{
    Settings settings;
    IniFile& ini = settings.ini();
    bool written = true;
    auto put = [&](const char* key, int value) {
        // The write comes before the && so that every key is still written after a failure; the
        // result is false if any write failed.
        written = ini.writeInteger(setupSection, QString::fromUtf8(key), value) && written;
    };
    // An unticked 画 stores NoMark instead of a shape index.
    put("合格", chkDrawQualified->isChecked() ? cbbDrawQualified->currentIndex()
                                              : int(AutoEvaluateSettings::NoMark));
    put("不合格", chkDrawUnQualified->isChecked() ? cbbDrawUnQualified->currentIndex()
                                                  : int(AutoEvaluateSettings::NoMark));
    written =
        ini.writeBool(setupSection, QStringLiteral("警告限制"), chkUpperWarning->isChecked()) &&
        written;
    written =
        ini.writeFloat(setupSection, QStringLiteral("警告倍数限制"), edtTimes->text().toDouble()) &&
        written;
    put("临界数字颜色", SelectedColor(color1));
    put("不合格数字颜色", SelectedColor(color2));
    put("圆颜色深度", tbCircl->value());
    put("三角颜色深度", tbSanjiao->value());
    // Emitted even when a write failed.
    emit colorsSaved(SelectedColor(color1), SelectedColor(color2));
    return written;
}

int TformAutoEvaluateSetup::SelectedColor(const QComboBox* box)
{
    // The current item's colour; with no current item the invalid QVariant gives 0.
    return box->currentData().toInt();
}

void TformAutoEvaluateSetup::SelectColor(QComboBox* box, int color)
{
    const int index = box->findData(color);
    if (index >= 0) {
        box->setCurrentIndex(index);
        return;
    }
    // A colour set outside this dialog stays as it is unless another one is chosen.
    box->addItem(swatch(color), QStringLiteral("自定义"), color);
    box->setCurrentIndex(box->count() - 1);
}

void TformAutoEvaluateSetup::ShowMark(QLabel* image, const QString& name, int depth)
{
    const QString folder = PathUtil::join(GetAppDir(), QStringLiteral("img"));
    // Example: depth 3 looks for "circle3.wmf" in the application's img folder, ignoring case. A
    // missing or unreadable file clears the image.
    const QString file = PathUtil::findCaseInsensitive(folder, name.arg(depth));
    const Picture picture = file.isEmpty() ? Picture() : Picture::fromFile(file);
    image->setPixmap(picture.isNull() ? QPixmap()
                                      : QPixmap::fromImage(picture.toImage(image->size())));
}

void TformAutoEvaluateSetup::tbCirclChange()
{
    ShowMark(imgCircle, QStringLiteral("circle%1.wmf"), tbCircl->value());
}

void TformAutoEvaluateSetup::tbSanjiaoChange()
{
    ShowMark(imgSanjiao, QStringLiteral("sanjiao%1.wmf"), tbSanjiao->value());
}

void TformAutoEvaluateSetup::btnOKClick()
{
    const QString text = edtTimes->text();
    bool number = false;
    const double times = text.toDouble(&number);
    // "1.5" passes, while "0", negatives and infinity are refused.
    if (IsNumeric(text) && number && std::isfinite(times) && times > 0) {
        accept();
        return;
    }
    ShowMessageBox(QStringLiteral("错误"), QStringLiteral("请输入一个大于0的数字。"),
                   MessageKind::Error, MessageButton::OK);
    // The dialog stays open with the text selected for retyping.
    edtTimes->selectAll();
    edtTimes->setFocus();
}
