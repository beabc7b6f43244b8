#pragma once

#include "TGR32_ImageEnSaveProp.h"

#include <QList>
#include <QSize>
#include <QString>

#include <functional>

class TGR32_CorePage;
class TGR32_PageCollection;
class TGR32_PageFormat;

// How exported pages are sized and written.
struct TGR32_ExportOptions {
    // Resolution in dots per inch; 0: the page format's own.
    double Dpi = 0;
    // Width in pixels, the height following the page's proportions; 0: sized by Dpi. Excludes Dpi.
    int Width = 0;
    // Encoding settings (JPEG quality ...); the file type follows the file name's extension.
    TGR32_ImageEnSaveProp Save;
};

// Export of pages to image files: each page painted for output at its export size, written, and its pixel caches
// freed before the next, so that many pages hold the memory of one. The command-line tool and the editor both
// export through here; they differ only in how they name files and show progress.
class TGR32_PageExport
{
public:
    enum TStatus {
        pesDone,
        pesNoSize,      // the page has no pixel size
        pesTooLarge,    // the picture of that size cannot be allocated
        pesPaintFailed, // painting raised (Error says why)
        pesCannotWrite, // the file could not be written
        pesCancelled,   // the progress handler asked to stop
    };
    struct TResult {
        TStatus Status = pesDone;
        int Page = -1; // the active page index the export stopped at (the last one when done)
        QSize Size;    // that page's pixel size
        QString File;  // that page's file
        QString Error; // for pesPaintFailed: the reason, naming the layer where one failed; for pesCannotWrite: the
                       // file and the system's reason
    };
    // Called before each page is painted: the page is the ANumber-th (from 0) of ACount, active index APage, of
    // ASize pixels. False cancels the export before that page.
    using TOnPage = std::function<bool(int ANumber, int ACount, int APage, QSize ASize)>;
    // The file for the page of active index APage.
    using TFileName = std::function<QString(int APage)>;

    // The pixel size of a page exported with AOptions: AOptions.Width wide with the height in the format's
    // proportions (rounded, 1..MaxPixelSize), or the format's size at AOptions.Dpi (its own resolution when 0).
    // Empty when the format has no size.
    static QSize PixelSize(const TGR32_PageFormat& AFormat, const TGR32_ExportOptions& AOptions);

    // Paints APage at ASize and writes it to AFile; then frees the page's pixel caches.
    static TResult ExportPage(TGR32_CorePage& APage, QSize ASize, const QString& AFile,
                              const TGR32_ExportOptions& AOptions);

    // Exports the active pages APages (indexes into APages' active pages) in that order; stops at the first page
    // that fails or when AOnPage says so.
    static TResult Export(TGR32_PageCollection& ACollection, const QList<int>& APages, const TFileName& AFileName,
                          const TGR32_ExportOptions& AOptions, const TOnPage& AOnPage = {});
};
