#pragma once

#include <QString>

#include <functional>

class TGR32_CorePage;

// How a generated collage joins the user's page.
struct TCollageApplyOptions {
    // Every layer of the user's page is deleted first ("Очистить предыдущие слои").
    bool ClearPrevious = false;
    // The preview page's background (fill, colour, pictures) is copied onto the user's page (mask and text
    // collages); the user's page format is never changed.
    bool CopyBackground = false;
    // The photo a copied photo layer shows, given the preview layer's (a preview may lay its layers out on
    // screen-sized stand-ins of the photos); unset: the same.
    std::function<QString(const QString&)> PictureName;
};

// Copies the page background of ASource (fill type, colour, gradient, texture scale, pictures and their filter
// values) onto ATarget through its setters, so that it is recorded in ATarget's history.
void CopyCollageBackground(const TGR32_CorePage& ASource, TGR32_CorePage& ATarget);

// Copies the layers of the preview page APreview, bottom first, onto the top of ATarget as one undo step of
// ATarget's project; each location is scaled from the preview page's size to the target's. The preview's layers are
// freed afterwards. Returns the number of layers added. When anything fails the step is undone and the exception
// passes on (the user's page is as it was).
int ApplyCollage(TGR32_CorePage& APreview, TGR32_CorePage& ATarget, const TCollageApplyOptions& AOptions = {});
