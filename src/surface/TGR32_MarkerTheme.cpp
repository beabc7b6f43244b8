#include "TGR32_MarkerTheme.h"

const QStringList& TGR32_MarkerTheme::HandleNames()
{
    static const QStringList names;
    return names;
}
const QStringList& TGR32_MarkerTheme::StippleNames()
{
    static const QStringList names;
    return names;
}
bool TGR32_MarkerTheme::Load(const QString&)
{
    return false;
}
const TGR32_BitmapStripple& TGR32_MarkerTheme::Stipple(const QString&) const
{
    return FEmptyStipple;
}
void TGR32_MarkerTheme::ApplyHandle(const QString&, TGR32_BitmapHandle&) const {}
void TGR32_MarkerTheme::ApplyToLayers(TGR32_CorePage&) const {}
