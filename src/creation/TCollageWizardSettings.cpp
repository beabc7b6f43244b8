/*
 * Loads and stores the collage dialog's remembered values through one shared table of entries, so
 * that reading and writing walk the same names, kinds, ranges and fields. Read covers every entry
 * and falls back to the struct's member defaults for anything missing or unusable. Write stores
 * only the entries of one collage kind. Keys are the prefix followed by each entry's name.
 */
#include "TCollageWizardSettings.h"

#include <QSettings>

#include <climits>

const std::vector<TCollageWizardSettings::TEntry>& TCollageWizardSettings::Entries()
{
    using S = TCollageWizardSettings;
    // Built once on first call and shared by Read and Write. Each boolean row sets only BoolField
    // and each integer row only IntField, which the IsBool switch relies on.
    static const std::vector<TEntry> entries = {
        {"ParamAngleMask", ckMask, false, -180, 180, &S::ParamAngleMask, nullptr},
        {"ParamAngleText", ckText, false, -180, 180, &S::ParamAngleText, nullptr},
        {"ParamAmplitudeMask", ckMask, false, 0, 180, &S::ParamAmplitudeMask, nullptr},
        {"ParamAmplitudeText", ckText, false, 0, 180, &S::ParamAmplitudeText, nullptr},
        {"ParamOffsetMask", ckMask, false, 0, 100, &S::ParamOffsetMask, nullptr},
        {"ParamOffsetText", ckText, false, 0, 100, &S::ParamOffsetText, nullptr},
        {"ParamSizeMask", ckMask, false, 3, 15, &S::ParamSizeMask, nullptr},
        {"ParamSizeText", ckText, false, 2, 15, &S::ParamSizeText, nullptr},
        {"ParamContureEnabledMask", ckMask, true, 0, 1, nullptr, &S::ParamContureEnabledMask},
        {"ParamContureEnabledText", ckText, true, 0, 1, nullptr, &S::ParamContureEnabledText},
        {"ParamContureEnabledGrid", ckGrid, true, 0, 1, nullptr, &S::ParamContureEnabledGrid},
        {"ParamContureColorMask", ckMask, false, INT_MIN, INT_MAX, &S::ParamContureColorMask, nullptr},
        {"ParamContureColorText", ckText, false, INT_MIN, INT_MAX, &S::ParamContureColorText, nullptr},
        {"ParamContureColorGrid", ckGrid, false, INT_MIN, INT_MAX, &S::ParamContureColorGrid, nullptr},
        {"ParamContureSizeMask", ckMask, false, 0, 10, &S::ParamContureSizeMask, nullptr},
        {"ParamContureSizeText", ckText, false, 0, 10, &S::ParamContureSizeText, nullptr},
        {"ParamContureSizeGrid", ckGrid, false, 0, 10, &S::ParamContureSizeGrid, nullptr},
        {"ParamShadowEnabledGrid", ckGrid, true, 0, 1, nullptr, &S::ParamShadowEnabledGrid},
        {"ParamShadowColorGrid", ckGrid, false, INT_MIN, INT_MAX, &S::ParamShadowColorGrid, nullptr},
        {"ParamShadowSizeGrid", ckGrid, false, 0, 25, &S::ParamShadowSizeGrid, nullptr},
        {"ParamShadowSmoothGrid", ckGrid, false, 0, 25, &S::ParamShadowSmoothGrid, nullptr},
        {"ParamShadowAngleGrid", ckGrid, false, -180, 180, &S::ParamShadowAngleGrid, nullptr},
    };
    return entries;
}

void TCollageWizardSettings::Read(const QSettings& ASettings)
{
    // A default-constructed struct supplies the fallbacks, so the member initialisers in the
    // header stay the only source of defaults.
    const TCollageWizardSettings defaults;
    for (const TEntry& entry : Entries()) {
        const QVariant value = ASettings.value(QLatin1String(Prefix) + QLatin1String(entry.Name));
        if (entry.IsBool) {
            bool ok = false;
            const QString text = value.toString().trimmed();
            bool result = defaults.*entry.BoolField;
            // Accepts true or false in any letter case, or an integer that means true when it is
            // not zero (" 2 " gives true after trimming). Any other text, including a missing
            // value, keeps the default.
            if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                result = true;
            else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                result = false;
            else if (const qlonglong n = text.toLongLong(&ok); ok)
                result = n != 0;
            this->*entry.BoolField = result;
            continue;
        }
        bool ok = false;
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        // The number must parse and lie within Min…Max inclusive: a stored ParamSizeMask of 20
        // exceeds 15 and gives the default 6.
        this->*entry.IntField = ok && n >= entry.Min && n <= entry.Max ? int(n) : defaults.*entry.IntField;
    }
}

void TCollageWizardSettings::Write(QSettings& ASettings, TKind AKind) const
{
    for (const TEntry& entry : Entries()) {
        // Entries of other kinds keep whatever the settings already hold for them.
        if (entry.Kind != AKind)
            continue;
        const QString key = QLatin1String(Prefix) + QLatin1String(entry.Name);
        if (entry.IsBool)
            ASettings.setValue(key, this->*entry.BoolField);
        else
            ASettings.setValue(key, this->*entry.IntField);
    }
}
