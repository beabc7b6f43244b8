/*
 * Wraps QColorDialog so its custom colour slots outlive one dialog: Execute loads them from the
 * settings, runs the modal dialog, then stores every slot back before it checks whether a colour
 * was chosen.
 */
#include "TZelColorDialog.h"

#include "TPlimsorSettings.h"

void TZelColorDialog::ReadCustomColors(const TPlimsorSettings& ASettings)
{
    const std::array<uint32_t, 16> colors = ASettings.CustomColors();
    // Only the slots that both QColorDialog and the stored array have are set; any extra stored
    // entries are left alone.
    const int count = std::min(QColorDialog::customCount(), int(colors.size()));
    for (int i = 0; i < count; ++i)
        QColorDialog::setCustomColor(i, QColor::fromRgba(colors[size_t(i)]));
}

void TZelColorDialog::WriteCustomColors(TPlimsorSettings& ASettings)
{
    // Starts from the stored array, so entries past QColorDialog's slot count keep their stored
    // values.
    std::array<uint32_t, 16> colors = ASettings.CustomColors();
    const int count = std::min(QColorDialog::customCount(), int(colors.size()));
    for (int i = 0; i < count; ++i)
        colors[size_t(i)] = QColorDialog::customColor(i).rgba();
    ASettings.SetCustomColors(colors);
}

std::optional<QColor> TZelColorDialog::Execute(QWidget* AParent, const QColor& AInitial, const QString& ATitle,
                                               QColorDialog::ColorDialogOptions AOptions, TPlimsorSettings* ASettings)
{
    // Without ASettings, a TPlimsorSettings made here serves the call and goes away when Execute
    // returns.
    std::optional<TPlimsorSettings> own;
    if (!ASettings)
        own.emplace();
    TPlimsorSettings& settings = ASettings ? *ASettings : *own;
    ReadCustomColors(settings);
    const QColor color = QColorDialog::getColor(AInitial, AParent, ATitle, AOptions);
    WriteCustomColors(settings);
    if (!color.isValid())
        return std::nullopt;
    return color;
}
