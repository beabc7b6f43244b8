#include "TGR32_PageExport.h"

#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"

#include <algorithm>
#include <cmath>

QSize TGR32_PageExport::PixelSize(const TGR32_PageFormat& AFormat, const TGR32_ExportOptions& AOptions)
{
    int w = 0, h = 0;
    if (AOptions.Width > 0) {
        AFormat.OriginalSize(w, h);
        h = w > 0 ? std::clamp(int(std::lround(double(h) * AOptions.Width / w)), 1, int(TGR32_PageFormat::MaxPixelSize))
                  : 0;
        w = AOptions.Width;
    } else {
        AFormat.OriginalSize(w, h, float(AOptions.Dpi));
    }
    if (w < 1 || h < 1)
        return QSize();
    return QSize(w, h);
}

TGR32_PageExport::TResult TGR32_PageExport::ExportPage(TGR32_CorePage& APage, QSize ASize, const QString& AFile,
                                                       const TGR32_ExportOptions& AOptions)
{
    TResult result;
    result.Size = ASize;
    result.File = AFile;
    if (ASize.isEmpty()) {
        result.Status = pesNoSize;
        return result;
    }
    TGR32_Bitmap picture;
    if (!picture.SetSize(ASize.width(), ASize.height(), 0xFFFFFFFF)) {
        result.Status = pesTooLarge;
        return result;
    }
    if (!APage.PaintTo(picture, QRect(QPoint(0, 0), ASize))) {
        result.Status = pesPaintFailed;
        result.Error = APage.PaintError();
        return result;
    }
    APage.FreePixels();
    if (!picture.SaveImageEn(AFile, &AOptions.Save, &result.Error))
        result.Status = pesCannotWrite;
    return result;
}

TGR32_PageExport::TResult TGR32_PageExport::Export(TGR32_PageCollection& ACollection, const QList<int>& APages,
                                                   const TFileName& AFileName, const TGR32_ExportOptions& AOptions,
                                                   const TOnPage& AOnPage)
{
    TResult result;
    for (int k = 0; k < APages.size(); ++k) {
        TGR32_CorePage* page = ACollection.ActivePages(APages[k]);
        result = TResult();
        result.Page = APages[k];
        result.Size = PixelSize(page->PageFormat(), AOptions);
        if (result.Size.isEmpty()) {
            result.Status = pesNoSize;
            return result;
        }
        result.File = AFileName(APages[k]);
        if (AOnPage && !AOnPage(k, int(APages.size()), APages[k], result.Size)) {
            result.Status = pesCancelled;
            return result;
        }
        const TResult pageResult = ExportPage(*page, result.Size, result.File, AOptions);
        result.Status = pageResult.Status;
        result.Error = pageResult.Error;
        if (result.Status != pesDone)
            return result;
    }
    return result;
}
