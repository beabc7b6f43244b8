/*
 * Maps filter class names to factories that build a filter and append it to a list. One registry,
 * made on first use, holds the names in list order and a hash from each name to its factory.
 * FilterClasses, IsFilterClass and CreateByName only read it.
 */
#include "TGR32_CoreFilter.h"

#include "TGR32_AncientPhotoFilter.h"
#include "TGR32_AutoContrastFilter.h"
#include "TGR32_BCSCorrectFilter.h"
#include "TGR32_BloatFilter.h"
#include "TGR32_ColorizeFilter.h"
#include "TGR32_ContrastFilter.h"
#include "TGR32_DarknessFilter.h"
#include "TGR32_DisturbanceFilter.h"
#include "TGR32_FishEyeFilter.h"
#include "TGR32_GammaFilter.h"
#include "TGR32_GausianBlurFilter.h"
#include "TGR32_GrayScaleFilter.h"
#include "TGR32_HSLCorrectFilter.h"
#include "TGR32_LightnessFilter.h"
#include "TGR32_MonochromeFilter.h"
#include "TGR32_NegativeFilter.h"
#include "TGR32_SaturationFilter.h"
#include "TGR32_SharpenFilter.h"
#include "TGR32_TwirlFilter.h"

#include <QHash>
#include <QStringList>

// The filter classes known by name (files, presets, the command line), in the order lists show them. Kept apart
// from the filter base as the layer classes are kept apart from the layer base: adding a filter touches only here.
namespace {

// One instance per class; the constructor given AOwner appends the new filter to that list.
template <class T>
TGR32_CoreFilter* Make(TGR32_FilterCollection* AOwner)
{
    return new T(AOwner);
}

struct TRegistry {
    // Display order; FilterClasses returns it unchanged.
    QStringList Names;
    // Lookup by exact class name, the form that ClassName and the child tag names of list files
    // use.
    QHash<QString, TGR32_CoreFilter::TFactory> Factories;

    template <class T>
    void Add(const char* AName)
    {
        // Both entries come from the same literal, so every listed name has a factory. A repeated
        // name would appear twice in Names, while the hash would keep only its last factory.
        Names << QString::fromLatin1(AName);
        Factories.insert(QString::fromLatin1(AName), &Make<T>);
    }

    TRegistry()
    {
        // The order of these calls is the order of FilterClasses.
        Add<TGR32_AutoContrastFilter>("TGR32_AutoContrastFilter");
        Add<TGR32_NegativeFilter>("TGR32_NegativeFilter");
        Add<TGR32_HSLCorrectFilter>("TGR32_HSLCorrectFilter");
        Add<TGR32_BCSCorrectFilter>("TGR32_BCSCorrectFilter");
        Add<TGR32_GammaFilter>("TGR32_GammaFilter");
        Add<TGR32_ColorizeFilter>("TGR32_ColorizeFilter");
        Add<TGR32_SharpenFilter>("TGR32_SharpenFilter");
        Add<TGR32_AncientPhotoFilter>("TGR32_AncientPhotoFilter");
        Add<TGR32_ContrastFilter>("TGR32_ContrastFilter");
        Add<TGR32_SaturationFilter>("TGR32_SaturationFilter");
        Add<TGR32_LightnessFilter>("TGR32_LightnessFilter");
        Add<TGR32_DarknessFilter>("TGR32_DarknessFilter");
        Add<TGR32_GrayScaleFilter>("TGR32_GrayScaleFilter");
        Add<TGR32_MonochromeFilter>("TGR32_MonochromeFilter");
        Add<TGR32_FishEyeFilter>("TGR32_FishEyeFilter");
        Add<TGR32_BloatFilter>("TGR32_BloatFilter");
        Add<TGR32_DisturbanceFilter>("TGR32_DisturbanceFilter");
        Add<TGR32_TwirlFilter>("TGR32_TwirlFilter");
        Add<TGR32_GausianBlurFilter>("TGR32_GausianBlurFilter");
    }
};

// Built on first use and only read afterwards (thread-safe initialisation of a function-local static).
const TRegistry& Registry()
{
    static const TRegistry registry;
    return registry;
}

} // namespace

const QStringList& TGR32_CoreFilter::FilterClasses()
{
    return Registry().Names;
}

bool TGR32_CoreFilter::IsFilterClass(const QString& AClassName)
{
    return Registry().Factories.contains(AClassName);
}

TGR32_CoreFilter* TGR32_CoreFilter::CreateByName(const QString& AClassName, TGR32_FilterCollection* AOwner)
{
    const auto it = Registry().Factories.constFind(AClassName);
    // An unknown name builds nothing and yields null; otherwise the new filter is already in
    // AOwner.
    return it == Registry().Factories.constEnd() ? nullptr : (*it)(AOwner);
}
