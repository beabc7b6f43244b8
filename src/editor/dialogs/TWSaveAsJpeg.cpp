/*
 * Shows a modal dialog that edits JPEG save settings on a copy. The constructor fills two
 * slider-and-edit pairs and a check box from AProp and keeps the copy in FProp. Prop() lays the
 * control values over that copy, so fields the dialog does not show pass through unchanged.
 * ExecuteShow writes the result back to the caller only when the dialog is accepted.
 */
#include "TWSaveAsJpeg.h"

#include "TWSaveCancel.h"
#include "TWSliderEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

TWSaveAsJpeg::TWSaveAsJpeg(const TGR32_ImageEnSaveProp& AProp, QWidget* AParent) : QDialog(AParent), FProp(AProp)
{
    setObjectName(QStringLiteral("WSaveAsJpeg"));
    setWindowTitle(QStringLiteral("Параметры сохранения JPEG"));
    auto* grid = new QGridLayout;
    // Row 0 is quality (1..100) and row 1 is smoothing (0..100); only the widget pointers of each
    // returned pair are kept.
    const TWSliderEdit quality = TWSliderEdit::Make(this, grid, 0, QStringLiteral("Качество:"),
                                                    QStringLiteral("Quality"), 1, 100, AProp.JPEG.Compress);
    const TWSliderEdit smooth = TWSliderEdit::Make(this, grid, 1, QStringLiteral("Сглаживание:"),
                                                   QStringLiteral("Smooth"), 0, 100, AProp.JPEG.Smooth);
    FQualityBar = quality.Bar;
    FQualityEdit = quality.Edit;
    FSmoothBar = smooth.Bar;
    FSmoothEdit = smooth.Edit;
    FOptimal = new QCheckBox(QStringLiteral("Оптимальный алгоритм сжатия"), this);
    FOptimal->setObjectName(QStringLiteral("CheckOptimal"));
    FOptimal->setChecked(AProp.JPEG.Optimaze);
    // Spans all three grid columns under the two rows.
    grid->addWidget(FOptimal, 2, 0, 1, 3);

    // true gives "Сохранить" the accept role, so pressing it makes exec return Accepted.
    QDialogButtonBox* buttons = TWSaveCancel::Make(this, true, FSave);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

TGR32_ImageEnSaveProp TWSaveAsJpeg::Prop() const
{
    // Starting from FProp keeps the caller's other settings.
    TGR32_ImageEnSaveProp prop = FProp;
    // Reads the bars; the edits are not read here.
    prop.JPEG.Compress = FQualityBar->value();
    prop.JPEG.Smooth = FSmoothBar->value();
    prop.JPEG.Optimaze = FOptimal->isChecked();
    return prop;
}

bool TWSaveAsJpeg::ExecuteShow(TGR32_ImageEnSaveProp& AProp, QWidget* AParent)
{
    // Stack dialog: on Cancel, AProp is left untouched.
    TWSaveAsJpeg dialog(AProp, AParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AProp = dialog.Prop();
    return true;
}
