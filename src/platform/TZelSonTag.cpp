/*
 * A tag tree where each tag owns its children through unique_ptr in a vector and keeps its parent
 * and its position in that vector. CreateTag and DeleteTag keep those back-links right, which lets
 * Next find the following sibling in constant time. Destruction, comparison and counting walk the
 * tree with explicit stacks instead of recursion. Two free helpers read a tag's value as a finite
 * float or as a boolean.
 */
#include "TZelSonTag.h"

#include "EGR32_ZelException.h"

#include <cfloat>
#include <cmath>

TZelSonTag::~TZelSonTag()
{
    // Frees the subtree without recursion, so the member vector's own destructor later runs on an
    // empty vector.
    ClearTag();
}

TZelSonTag* TZelSonTag::CreateTag(const QString& AName, const QString& AValue)
{
    auto tag = std::make_unique<TZelSonTag>(AName, AValue);
    tag->FParent = this;
    // FIndex is the position the child gets in FTags; DeleteTag renumbers it when an earlier
    // sibling is removed.
    tag->FIndex = FTags.size();
    FTags.push_back(std::move(tag));
    return FTags.back().get();
}

TZelSonTag* TZelSonTag::Next() const
{
    if (!FParent)
        return nullptr;
    const size_t next = FIndex + 1;
    // For the last child, next equals the size and nullptr is returned; a root has no parent and
    // has no next tag either.
    return next < FParent->FTags.size() ? FParent->FTags[next].get() : nullptr;
}

TZelSonTag* TZelSonTag::FindTag(const QString& AName) const
{
    // The first match in child order is returned.
    for (const auto& t : FTags)
        if (t->FName == AName)
            return t.get();
    return nullptr;
}

QString TZelSonTag::FindValue(const QString& AName, const QString& ADefault) const
{
    const TZelSonTag* t = FindTag(AName);
    return t ? t->FValue : ADefault;
}

void TZelSonTag::ClearTag()
{
    // Children are freed one level at a time through an explicit list, so that even a very deep tree built by a
    // program cannot exhaust the stack by recursive destruction.
    std::vector<std::unique_ptr<TZelSonTag>> pending;
    pending.swap(FTags);
    while (!pending.empty()) {
        // t's children move into pending before t is destroyed, so each destroyed tag has only
        // null pointers left, its FTags is emptied, and its own destructor has nothing to walk.
        std::unique_ptr<TZelSonTag> t = std::move(pending.back());
        pending.pop_back();
        for (auto& c : t->FTags)
            pending.push_back(std::move(c));
        t->FTags.clear();
    }
}

void TZelSonTag::DeleteTag(TZelSonTag*& ATag)
{
    // Only a direct child of this tag is removed; anything else leaves the tree and ATag
    // unchanged.
    if (!ATag || ATag->FParent != this)
        return;
    const size_t index = ATag->FIndex;
    std::unique_ptr<TZelSonTag> removed = std::move(FTags[index]);
    FTags.erase(FTags.begin() + std::ptrdiff_t(index));
    // Later siblings move down one place, e.g. deleting index 1 of 4 renumbers the old 2 and 3 to
    // 1 and 2.
    for (size_t i = index; i < FTags.size(); ++i)
        FTags[i]->FIndex = i;
    removed->FParent = nullptr;
    removed.reset();
    // Only the caller's pointer is set to null; other pointers to the removed tag or its
    // descendants now dangle.
    ATag = nullptr;
}

bool TZelSonTag::IsEqual(const TZelSonTag& AOther) const
{
    // Iterative walk of both trees side by side.
    std::vector<std::pair<const TZelSonTag*, const TZelSonTag*>> stack{{this, &AOther}};
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        // Children are compared by position, so the same children in another order make the trees
        // unequal.
        if (a->FName != b->FName || a->FValue != b->FValue || a->FTags.size() != b->FTags.size())
            return false;
        for (size_t i = 0; i < a->FTags.size(); ++i)
            stack.emplace_back(a->FTags[i].get(), b->FTags[i].get());
    }
    return true;
}

int64_t TZelSonTag::TotalCount() const
{
    int64_t n = 0;
    std::vector<const TZelSonTag*> stack{this};
    while (!stack.empty()) {
        const TZelSonTag* t = stack.back();
        stack.pop_back();
        // The tag itself is counted too: a tag with two leaf children gives 3.
        ++n;
        for (const auto& c : t->FTags)
            stack.push_back(c.get());
    }
    return n;
}

std::optional<float> ReadFiniteFloat(const TZelSonTag* ATag)
{
    const double value = StrToFloatAnySep(ATag->Value());
    // Refuses NaN, infinities and any value whose magnitude is beyond float's range, which would
    // otherwise become infinity when converted.
    if (!std::isfinite(value) || std::fabs(value) > double(FLT_MAX))
        return std::nullopt;
    return float(value);
}

bool ReadBool(const TZelSonTag* ATag)
{
    // Throws EGR32_ZelException when TryStrToBoolSon gives no value, rather than picking a
    // default.
    if (const auto value = TryStrToBoolSon(ATag->Value()))
        return *value;
    throw EGR32_ZelException(QStringLiteral("'%1' is not a valid boolean value").arg(ATag->Value()));
}
