#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

// The evaluation settings (section "自动评估"): the marks drawn on values on a limit and
// outside, the question on values far above the maximum, the two text colours and the
// colour depth of the mark pictures.
class TformAutoEvaluateSetup : public QDialog
{
    Q_OBJECT

public:
    explicit TformAutoEvaluateSetup(QWidget* owner = nullptr);

    // The sixteen standard colours (red in the low byte) and their names, in list order.
    static const QList<QPair<int, QString>>& StandardColors();

    void LoadSettings();
    // Writes the section and announces the two colours. False when the file was not written.
    bool SaveSettings();

    // The colour chosen in a colour box.
    static int SelectedColor(const QComboBox* box);

    QLabel* lbl2 = nullptr;
    QCheckBox* chkDrawQualified = nullptr;
    QComboBox* cbbDrawQualified = nullptr;
    QLabel* lbl3 = nullptr;
    QComboBox* color1 = nullptr;
    QLabel* lbl4 = nullptr;
    QCheckBox* chkDrawUnQualified = nullptr;
    QComboBox* cbbDrawUnQualified = nullptr;
    QLabel* lbl5 = nullptr;
    QComboBox* color2 = nullptr;
    QCheckBox* chkUpperWarning = nullptr;
    QLineEdit* edtTimes = nullptr;
    QLabel* lbl1 = nullptr;
    QLabel* lblCircleColorDeep = nullptr;
    QSlider* tbCircl = nullptr;
    QLabel* imgCircle = nullptr;
    QLabel* lblSanjiao = nullptr;
    QSlider* tbSanjiao = nullptr;
    QLabel* imgSanjiao = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    // After SaveSettings: the colours for values on a limit and for values outside.
    void colorsSaved(int criticalColor, int unqualifiedColor);

private:
    void btnOKClick();
    void tbCirclChange();
    void tbSanjiaoChange();
    static void SelectColor(QComboBox* box, int color);
    static void ShowMark(QLabel* image, const QString& name, int depth);
};
