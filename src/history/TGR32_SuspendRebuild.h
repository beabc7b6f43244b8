#pragma once

// Switches an object's change notifications (RebuildEnable) off for a scope and back to what they were, also when
// an exception leaves the scope. Nothing is fired on the way out: the caller announces the whole change once.
// For every object with RebuildEnable() and SetRebuildEnable(bool): page formats, texts, gradients, shadows ...
template <class T>
class TGR32_SuspendRebuild
{
public:
    explicit TGR32_SuspendRebuild(T& AObject) : FObject(AObject), FWasEnabled(AObject.RebuildEnable())
    {
        AObject.SetRebuildEnable(false);
    }
    TGR32_SuspendRebuild(const TGR32_SuspendRebuild&) = delete;
    TGR32_SuspendRebuild& operator=(const TGR32_SuspendRebuild&) = delete;
    ~TGR32_SuspendRebuild() { FObject.SetRebuildEnable(FWasEnabled); }

private:
    T& FObject;
    bool FWasEnabled;
};
