#pragma once

#include "TGR32_HistoryObject.h"
#include "TGR32_UsesFile.h"
#include "ZelGeometry.h"

#include <QString>

#include <functional>
#include <vector>

class TBitmap32;
class TGR32_History;
class TZelSonTag;

// The line object of curve layers: a list of points drawn as a 1-pixel red polyline. It keeps no tags of its own
// (files hold an empty tree whose root is "TGR32_Curve") and Assign copies nothing.
class TGR32_Curve : public TGR32_HistoryObject
{
public:
    using TOnRebuild = std::function<void(TGR32_Curve* ASender)>;

    explicit TGR32_Curve(TGR32_History* AHistory = nullptr);
    TGR32_Curve(const TGR32_Curve&) = delete;
    TGR32_Curve& operator=(const TGR32_Curve&) = delete;
    ~TGR32_Curve() override;

    QString ClassName() const override { return QStringLiteral("TGR32_Curve"); }

    TGR32_History* History() const { return FHistory; }
    std::vector<TFloatPoint>& Line() { return FLine; }
    const std::vector<TFloatPoint>& Line() const { return FLine; }
    bool RebuildEnable() const { return FRebuildEnable; }
    void SetRebuildEnable(bool AValue) { FRebuildEnable = AValue; }
    void SetOnRebuild(TOnRebuild AValue) { FOnRebuild = std::move(AValue); }
    void DoOnRebuild();

    void Assign(const TGR32_Curve* ASource);
    void Clear();
    void Draw(TBitmap32& ABuffer) const;

    bool LoadSon(const QString& AName);
    bool SaveSon(const QString& AName) const;
    void GetUsesFile(TGR32_UsesFileList& AList) const;
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent) const;

    static constexpr uint32_t LineColor = 0xFFFF0000;

private:
    TGR32_History* FHistory;
    std::vector<TFloatPoint> FLine;
    bool FRebuildEnable = true;
    TOnRebuild FOnRebuild;
};
