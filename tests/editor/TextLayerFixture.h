#pragma once
// The offscreen window on the sample project, with its text layer found: the fixture of the text style and text
// property tests.
#include "EditWindowFixture.h"
#include "TGR32_CorePage.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_TextLayer.h"

class TextLayerFixture : public EditWindowFixture
{
protected:
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        const TGR32_LayerCollection& layers = Project().ActivePage()->Layers();
        for (int i = 0; i < layers.Count() && !Layer; ++i)
            if (!layers.Items(i)->Deleted())
                Layer = dynamic_cast<TGR32_TextLayer*>(layers.Items(i));
        ASSERT_NE(Layer, nullptr) << "the sample project has a text layer";
    }

    TGR32_TextLayer* Layer = nullptr;
};
