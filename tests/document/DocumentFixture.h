#pragma once

#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_BitmapHandle.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TManagerFolder.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "TestSupport.h"

#include <QDir>
#include <chrono>
#include <thread>

// A layer whose content is a flat colour with an optional opaque spot, and which counts its rebuilds: what the
// document tests need to see when a cached bitmap is re-rendered and where a layer is hit.
class TTestLayer : public TGR32_CoreLayer
{
public:
    using TGR32_CoreLayer::TGR32_CoreLayer;
    int Rebuilds = 0;
    TColor32 Fill = 0xFF3366CC;
    // When set, only a 4 x 4 spot in the middle of the bitmap is opaque.
    bool SpotOnly = false;
    // When set, the rebuild fails.
    bool Throw = false;
    // A slow rebuild, for tests that must see work in progress.
    int DelayMs = 0;

protected:
    void DoRebuild() override
    {
        TGR32_CoreLayer::DoRebuild();
        ++Rebuilds;
        if (DelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(DelayMs));
        if (Throw)
            throw std::runtime_error("test layer failed to render");
        const TFloatRect r = GetAdjustedLocation();
        const int w = std::max(1, int(std::abs(r.Width()))), h = std::max(1, int(std::abs(r.Height())));
        FBitmap->SetSize(w, h, SpotOnly ? 0 : Fill);
        if (SpotOnly)
            FBitmap->FillRect(QRect(w / 2 - 2, h / 2 - 2, 4, 4), Fill);
    }
};

// The resource folders point at the built "Data" folder for the tests' lifetime.
class TDataFolders
{
public:
    TDataFolders()
    {
        FBase = TManagerFolder::Global().BaseFolder();
        FUser = TManagerFolder::Global().AdvanceFolder();
        TManagerFolder::Global().SetBaseFolder({BinDir() + QStringLiteral("/Data")});
        TManagerFolder::Global().SetAdvanceFolder({});
    }
    ~TDataFolders()
    {
        TManagerFolder::Global().SetBaseFolder(FBase);
        TManagerFolder::Global().SetAdvanceFolder(FUser);
    }

private:
    QStringList FBase;
    QStringList FUser;
};

// A project with one pixel-unit page of APageW x APageH shown on an 800 x 600 canvas.
struct TDocument {
    TDataFolders Folders;
    TGR32_CoreProject Project;
    TGR32_CorePage* Page = nullptr;

    explicit TDocument(int APageW = 400, int APageH = 300)
    {
        Project.SetCanvasSize({800, 600});
        Page = AddPage(APageW, APageH);
        Project.SetActivePage(Page);
    }
    TGR32_CorePage* AddPage(int AW = 400, int AH = 300)
    {
        auto* page = new TGR32_CorePage(&Project.Pages());
        // Setting up a new page's format is part of making it, not a step of its own.
        TGR32_HistoryPause pause(&Project.History());
        page->PageFormat().SetUnits(pfuPx);
        page->PageFormat().SetWidth(float(AW));
        page->PageFormat().SetHeight(float(AH));
        page->PageFormat().SetQuality(96);
        return page;
    }
    TTestLayer* AddLayer(const TFloatRect& ALocation, TGR32_CorePage* APage = nullptr)
    {
        auto* layer = new TTestLayer(&(APage ? APage : Page)->Layers());
        layer->SetLocation(ALocation);
        return layer;
    }
    // The project's tags, as saved.
    std::unique_ptr<TZelSon> Tags() const
    {
        auto son = std::make_unique<TZelSon>();
        son->Root()->SetName(Project.ClassName());
        Project.SaveSonTags(son->Root());
        return son;
    }
};

// The test layer class is known by name, like the built-in ones.
inline void RegisterTestLayer()
{
    TGR32_CoreLayer::RegisterClass(QStringLiteral("TTestLayer"),
                                   [](TGR32_LayerCollection* ACollection) { return new TTestLayer(ACollection); });
}
