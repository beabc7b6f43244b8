#pragma once

#include "ZelValues.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// One tag of a tag tree ("son" document): a name, a text value and ordered child tags.
// A tag owns its children; they keep the order in which they were created (page and layer order rest on it).
// Names and values are arbitrary Unicode text: empty, multi-line, with control characters, megabytes long.
class TZelSonTag
{
public:
    TZelSonTag() = default;
    TZelSonTag(const QString& AName, const QString& AValue) : FName(AName), FValue(AValue) {}
    TZelSonTag(const TZelSonTag&) = delete;
    TZelSonTag& operator=(const TZelSonTag&) = delete;
    ~TZelSonTag();

    const QString& Name() const { return FName; }
    void SetName(const QString& AName) { FName = AName; }
    const QString& Value() const { return FValue; }
    void SetValue(const QString& AValue) { FValue = AValue; }

    TZelSonTag* Parent() const { return FParent; }

    // A new child after the last one.
    TZelSonTag* CreateTag(const QString& AName = QString(), const QString& AValue = QString());
    // The first child, or null; the next sibling in creation order, or null.
    TZelSonTag* FirstTag() const { return FTags.empty() ? nullptr : FTags.front().get(); }
    TZelSonTag* Next() const;
    // The first child of that name (matched exactly), or null.
    TZelSonTag* FindTag(const QString& AName) const;
    // The value of the first child of that name, or ADefault when there is none.
    QString FindValue(const QString& AName, const QString& ADefault = QString()) const;

    int Count() const { return int(FTags.size()); }
    TZelSonTag* Tag(int AIndex) const { return FTags[size_t(AIndex)].get(); }
    const std::vector<std::unique_ptr<TZelSonTag>>& Tags() const { return FTags; }

    // Children removed and freed; name and value stay.
    void ClearTag();
    // The child removed and freed; ATag becomes null. Nothing happens when ATag is not a child of this tag.
    void DeleteTag(TZelSonTag*& ATag);

    // Writers of the value formats: each creates a child.
    TZelSonTag* AddString(const QString& AName, const QString& AValue) { return CreateTag(AName, AValue); }
    TZelSonTag* AddInt(const QString& AName, int64_t AValue) { return CreateTag(AName, IntToStrSon(AValue)); }
    TZelSonTag* AddFloat(const QString& AName, double AValue) { return CreateTag(AName, FloatToStrSon(AValue)); }
    TZelSonTag* AddSingle(const QString& AName, float AValue) { return CreateTag(AName, FloatToStrSon(AValue)); }
    TZelSonTag* AddBool(const QString& AName, bool AValue, TZelBoolForm AForm)
    {
        return CreateTag(AName, BoolToStrSon(AValue, AForm));
    }
    TZelSonTag* AddColor(const QString& AName, uint32_t AValue) { return CreateTag(AName, ColorToStrSon(AValue)); }

    // Readers of this tag's own value; the default is returned for text that does not parse.
    int64_t AsInt(int64_t ADefault = 0) const { return StrToIntSonDef(FValue, ADefault); }
    double AsFloat(double ADefault = 0) const { return StrToFloatAnySepDef(FValue, ADefault); }
    bool AsBool(bool ADefault = false) const { return StrToBoolSonDef(FValue, ADefault); }
    uint32_t AsColor(uint32_t ADefault = 0) const { return StrToColorSonDef(FValue, ADefault); }

    // Deep equality of names, values and children, in order.
    bool IsEqual(const TZelSonTag& AOther) const;
    // Number of tags in this subtree, this one included.
    int64_t TotalCount() const;

private:
    QString FName;
    QString FValue;
    TZelSonTag* FParent = nullptr;
    size_t FIndex = 0; // position in the parent's list, kept up to date for Next()
    std::vector<std::unique_ptr<TZelSonTag>> FTags;
};

// Readers of one tag's value for loaders that must leave their object unchanged on a damaged file: text that is no
// number (no boolean) raises EGR32_ZelException. ReadFiniteFloat gives nothing for a number that is no finite
// 32-bit float, so that the caller keeps its value.
std::optional<float> ReadFiniteFloat(const TZelSonTag* ATag);
bool ReadBool(const TZelSonTag* ATag);
