/*
 * A "Позиция" group of four line edits (left, top, width, height) and a units list that shows a
 * layer's location converted by FUnits and turns typed text back into a new location. FShowing
 * marks text set by the code, so the edit handlers stay quiet. Position edits are clamped to
 * ±MaxPixels while typing. Apply parses only the edits whose text differs from what the layer's
 * location would show, and rebuilds the rectangle from the typed values and the old sides.
 */
#include "TWLocationEdits.h"

#include "TGR32_CoreLayer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>

namespace {

// Both arrays are indexed like the edits, in the order left, top, width, height that Apply's value
// arrays also use.
const char* const EditNames[] = {"EditLeft", "EditTop", "EditWidth", "EditHeight"};
const char* const Captions[] = {"Слева", "Сверху", "Ширина", "Высота"};

} // namespace

TWLocationEdits::TWLocationEdits(QWidget* AParent) : QGroupBox(QStringLiteral("Позиция"), AParent)
{
    setObjectName(QStringLiteral("GroupPosition"));
    auto* grid = new QGridLayout(this);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(Captions[i]), this);
        // Skipping the four letters of "Edit" turns "EditLeft" into "LabelLeft".
        label->setObjectName(QStringLiteral("Label") + QString::fromLatin1(EditNames[i] + 4));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(EditNames[i]));
        edit->setMaximumWidth(90);
        auto* unit = new QLabel(this);
        unit->setObjectName(QStringLiteral("LabelUnit") + QString::number(i));
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(unit, i, 2);
        FEdits[size_t(i)] = edit;
        FUnitLabels[size_t(i)] = unit;
        connect(edit, &QLineEdit::textEdited, this, [this, i] {
            if (FShowing)
                return;
            // Position edits are clamped as they are typed, before Edited goes out; sizes are
            // checked only by Apply.
            if (i == leLeft || i == leTop)
                ClampPosition(i);
            emit Edited(i);
        });
    }
    FUnitsBox = new QComboBox(this);
    FUnitsBox->setObjectName(QStringLiteral("ComboUnits"));
    FUnitsBox->addItems({QStringLiteral("пиксели"), QStringLiteral("мм"), QStringLiteral("см"), QStringLiteral("дюймы")});
    grid->addWidget(FUnitsBox, 4, 1);
    connect(FUnitsBox, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
        // An index of -1 comes from an emptied list. Other indices are cast to units in the order
        // the items were added.
        if (AIndex < 0 || FShowing)
            return;
        FUnits.SetUnits(TGR32_PageFormatUnits(AIndex));
        UpdateCaptions();
        emit UnitsChanged();
    });
}

void TWLocationEdits::SetPage(const TGR32_CorePage* APage, bool AUnitsFromPage)
{
    // When the units do not come from the page, only the page's resolution is taken, and the
    // user's current units are kept.
    const TGR32_PageFormatUnits units = FUnits.Units();
    FUnits = TZelLocationUnits::ForPage(APage);
    if (!AUnitsFromPage)
        FUnits.SetUnits(units);
    // The blocker keeps this programmatic selection from emitting UnitsChanged.
    const QSignalBlocker block(FUnitsBox);
    FUnitsBox->setCurrentIndex(int(FUnits.Units()));
    UpdateCaptions();
}

void TWLocationEdits::UpdateCaptions()
{
    // The captions follow the list, in whatever language it speaks.
    const QString caption = FUnitsBox->itemText(int(FUnits.Units()) & 3);
    for (QLabel* label : FUnitLabels)
        label->setText(caption);
}

void TWLocationEdits::ShowLocation(const TFloatRect& ALocation)
{
    const TFloatRect full = FUnits.ToFull(ALocation);
    const double values[] = {full.Left, full.Top, full.Width(), full.Height()};
    // FShowing stays set while the texts are replaced, so the edit handlers ignore these changes.
    FShowing = true;
    for (int i = 0; i < 4; ++i)
        FEdits[size_t(i)]->setText(FUnits.Format(values[i]));
    FShowing = false;
}

void TWLocationEdits::ClampPosition(int AIndex)
{
    const std::optional<double> pixels = FUnits.Parse(FEdits[size_t(AIndex)]->text());
    // Unparsable text, or a value within ±MaxPixels, is left as typed; a larger value is replaced
    // by MaxPixels with the same sign.
    if (!pixels || std::fabs(*pixels) <= TZelLocationUnits::MaxPixels)
        return;
    FShowing = true;
    FEdits[size_t(AIndex)]->setText(FUnits.Format(std::copysign(TZelLocationUnits::MaxPixels, *pixels)));
    FShowing = false;
}

bool TWLocationEdits::Apply(TGR32_CoreLayer& ALayer, std::optional<int>* ABad) const
{
    // An edit that still shows what the location gives keeps the stored value exactly: the round trip through the
    // shown units and the full size would otherwise move an untouched side by a rounding error.
    const TFloatRect old = ALayer.Location();
    const TFloatRect full = FUnits.ToFull(old);
    const double shown[] = {full.Left, full.Top, full.Width(), full.Height()};
    const double scale[] = {FUnits.ScaleX(), FUnits.ScaleY(), FUnits.ScaleX(), FUnits.ScaleY()};
    std::optional<int> bad;
    std::array<std::optional<double>, 4> typed; // working pixels of the edits that changed
    for (int i = 0; i < 4; ++i) {
        const QString text = FEdits[size_t(i)]->text();
        // An edit whose text still matches the formatted stored value counts as untouched.
        if (text == FUnits.Format(shown[i]))
            continue;
        std::optional<double> pixels = i < leWidth ? FUnits.Parse(text) : FUnits.ParseSize(text);
        if (pixels && i < leWidth && std::fabs(*pixels) > TZelLocationUnits::MaxPixels)
            pixels = std::copysign(TZelLocationUnits::MaxPixels, *pixels);
        // A negative width or height is refused unless FAllowNegative is set, and only the first
        // refused index is kept.
        if (pixels && i >= leWidth && *pixels < 0 && !FAllowNegative)
            pixels.reset();
        if (pixels)
            typed[size_t(i)] = *pixels / scale[i];
        else if (!bad)
            bad = i;
    }
    // The refused index is reported even when no other edit gives a value to apply.
    if (ABad)
        *ABad = bad;
    if (!typed[leLeft] && !typed[leTop] && !typed[leWidth] && !typed[leHeight])
        return false;
    TFloatRect rect = old;
    // A side not typed keeps its old extent. With Left 10 and Right 110, typing left 30 moves
    // Right to 130; typing only width 50 gives Right 60.
    if (typed[leLeft] || typed[leWidth]) {
        rect.Left = typed[leLeft] ? float(*typed[leLeft]) : old.Left;
        rect.Right = float(rect.Left + (typed[leWidth] ? *typed[leWidth] : double(old.Width())));
    }
    if (typed[leTop] || typed[leHeight]) {
        rect.Top = typed[leTop] ? float(*typed[leTop]) : old.Top;
        rect.Bottom = float(rect.Top + (typed[leHeight] ? *typed[leHeight] : double(old.Height())));
    }
    // When the rebuilt rectangle equals the old one, SetLocation is not called and false is
    // returned.
    if (rect == old)
        return false;
    ALayer.SetLocation(rect);
    return true;
}
