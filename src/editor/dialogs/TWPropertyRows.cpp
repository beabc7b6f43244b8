/*
 * Builds the rows that the layer property dialogs share: a slider row with a caption and a live
 * value label, a colour row with a swatch label and a "Выбрать" button, and an OK/Cancel box. The
 * swatch label stores its colour in a dynamic property. ShowSwatch writes that property and draws
 * the pixmap; SwatchColor reads it back, so the colour button's dialog starts from whatever was
 * last shown. AddColorRow keeps the AChoose pointer and dereferences it only when the button is
 * pressed, so the pointed-to function must outlive the button.
 */
#include "TWPropertyRows.h"

#include "TZelColorDialog.h"
#include "TZelDialogParts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>

namespace TWPropertyRows {

namespace {

constexpr int SwatchSide = 18;
// Holds the full colour, alpha included, even though the pixmap is drawn opaque.
const char* const SwatchColorProperty = "swatchColor";

} // namespace

TChooseColor DefaultChooseColor()
{
    // Passes the dialog's optional result straight through: empty means cancelled.
    return [](QWidget* AParent, const QColor& AInitial) { return TZelColorDialog::Execute(AParent, AInitial); };
}

QSlider* AddSlider(QWidget* AParent, QGridLayout* AGrid, int ARow, const QString& ACaption, const QString& AName,
                   int AMin, int AMax, int APage, int ATicks, std::function<void()> AOnChange)
{
    auto* bar = new QSlider(Qt::Horizontal, AParent);
    bar->setObjectName(QStringLiteral("TrackBar") + AName);
    bar->setRange(AMin, AMax);
    bar->setPageStep(APage);
    bar->setTickInterval(ATicks);
    bar->setTickPosition(QSlider::TicksBelow);
    auto* label = new QLabel(ACaption, AParent);
    label->setObjectName(QStringLiteral("Label") + AName);
    // The text is taken after setRange, so it shows the clamped start value; for example a 1..100
    // bar starts at 1, not 0.
    auto* value = new QLabel(QString::number(bar->value()), AParent);
    value->setObjectName(QStringLiteral("LabelValue") + AName);
    // Sized for a sign and four digits, so values such as -180 do not make the third column jump
    // as the bar moves.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-0000")));
    // Using the label as context ends the connection when the label is destroyed.
    QObject::connect(bar, &QSlider::valueChanged, value, [value](int AValue) { value->setNum(AValue); });
    if (AOnChange)
        QObject::connect(bar, &QSlider::valueChanged, bar, [AOnChange] { AOnChange(); });
    // Columns: 0 caption, 1 bar, 2 value.
    AGrid->addWidget(label, ARow, 0);
    AGrid->addWidget(bar, ARow, 1);
    AGrid->addWidget(value, ARow, 2);
    return bar;
}

QPushButton* AddColorRow(QWidget* AParent, QGridLayout* AGrid, int ARow, const QString& AName, QLabel*& ASwatch,
                         const TChooseColor* AChoose, std::function<void()> AOnChange)
{
    auto* label = new QLabel(QStringLiteral("Цвет"), AParent);
    label->setObjectName(QStringLiteral("Label") + AName);
    auto* swatch = new QLabel(AParent);
    swatch->setObjectName(QStringLiteral("Image") + AName);
    // Starts black, so SwatchColor reports black until a colour is shown or chosen.
    ShowSwatch(swatch, Qt::black);
    auto* button = new QPushButton(QStringLiteral("Выбрать"), AParent);
    button->setObjectName(QStringLiteral("Button") + AName);
    QObject::connect(button, &QPushButton::clicked, button, [button, swatch, AChoose, AOnChange] {
        // A null pointer or an empty function makes the press do nothing.
        if (!AChoose || !*AChoose)
            return;
        // The dialog is parented to the button's top-level window and starts from the swatch's
        // stored colour.
        if (const std::optional<QColor> color = (*AChoose)(button->window(), SwatchColor(swatch))) {
            ShowSwatch(swatch, *color);
            if (AOnChange)
                AOnChange();
        }
    });
    // Hands the swatch to the caller through the reference before the row is laid out.
    ASwatch = swatch;
    auto* row = new QHBoxLayout;
    row->addWidget(swatch);
    row->addWidget(button);
    row->addStretch();
    AGrid->addWidget(label, ARow, 0);
    // Spans columns 1 and 2, so it lines up under a slider and its value label.
    AGrid->addLayout(row, ARow, 1, 1, 2);
    return button;
}

QPushButton* AddOkCancel(QDialog* ADialog, QBoxLayout* ALayout)
{
    QPushButton* ok = nullptr;
    // Returns whatever ZelOkCancelBox stored in ok.
    ALayout->addWidget(ZelOkCancelBox(ADialog, &ok));
    return ok;
}

void ShowSwatch(QLabel* ALabel, QColor AColor)
{
    // Stored before the alpha is forced to 255, so the property keeps the translucent colour while
    // the pixmap stays opaque.
    ALabel->setProperty(SwatchColorProperty, AColor);
    QPixmap pixmap(SwatchSide, SwatchSide);
    AColor.setAlpha(255);
    pixmap.fill(AColor);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    // The 1-pixel outline is drawn at side - 1 (17), so it stays inside the 18 × 18 pixmap.
    painter.drawRect(0, 0, SwatchSide - 1, SwatchSide - 1);
    // Ends painting before the pixmap is handed to the label.
    painter.end();
    ALabel->setPixmap(pixmap);
}

QColor SwatchColor(const QLabel* ASwatch)
{
    // For a label that was never passed to ShowSwatch, the property is empty and this returns an
    // invalid QColor.
    return ASwatch->property(SwatchColorProperty).value<QColor>();
}

} // namespace TWPropertyRows
