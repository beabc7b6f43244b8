#pragma once

#include "TGR32_ImageEnSaveProp.h"
#include "TGR32_PageEncoder.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class TGR32_Bitmap;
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
    // The title of a PDF; empty: the file's name without its extension.
    QString Title;
};

// Export of pages to image files or one PDF: each page painted for output at its export size, written, and its
// pixel caches freed before the next, so that many pages hold the memory of one. The command-line tool and the
// editor both export through here; they differ only in how they choose names and show progress.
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
        pesFormatLimit, // the file type cannot hold a picture of that size, or the extension names none (Error says
                        // why); checked for every page before anything is painted or written
    };
    struct TResult {
        TStatus Status = pesDone;
        int Page = -1; // the active page index the export stopped at (the last one when done)
        QSize Size;    // that page's pixel size
        QString File;  // that page's file
        QString Error; // for pesPaintFailed: the reason, naming the layer where one failed; for pesCannotWrite: the
                       // file and the system's reason; for pesFormatLimit: the limit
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
    // The resolution written into an image file of the page: the whole dots per inch it is exported at (the
    // format's own resolution, AOptions.Dpi, or what AOptions.Width makes of the page's width), at least 1.
    static int FileDpi(const TGR32_PageFormat& AFormat, const TGR32_ExportOptions& AOptions);
    // A PDF page's size in points: the format's width and height in inches times 72, rounded, exchanged for a
    // portrait page as its pixel size is.
    static QSize PdfPageSize(const TGR32_PageFormat& AFormat);

    // The file of page number APageNumber (from 1) when several pages go to image files named after AChosen: its
    // extension replaced by "_" + number + extension ("a.jpg" → "a_3.jpg"; "a" → "a_3").
    static QString PageFileName(const QString& AChosen, int APageNumber);
    // The files an export of APages to AChosen writes: the one chosen file for a PDF or a single page, otherwise
    // one per page as PageFileName says, in the order of APages.
    static QStringList OutputFiles(const QString& AChosen, const QList<int>& APages);

    // Paints APage at ASize and writes it to AFile in the format its extension names; then frees the page's pixel
    // caches.
    static TResult ExportPage(TGR32_CorePage& APage, QSize ASize, const QString& AFile,
                              const TGR32_ExportOptions& AOptions);

    // Exports the active pages APages (indexes into APages' active pages) in that order; stops at the first page
    // that fails or when AOnPage says so.
    static TResult Export(TGR32_PageCollection& ACollection, const QList<int>& APages, const TFileName& AFileName,
                          const TGR32_ExportOptions& AOptions, const TOnPage& AOnPage = {});

    // Exports APages to AChosen: one PDF with a page per chosen page when its extension is ".pdf", otherwise the
    // image files of OutputFiles. A PDF that fails or is cancelled leaves no file; image files written before a
    // failure stay (each is complete).
    static TResult ExportTo(TGR32_PageCollection& ACollection, const QList<int>& APages, const QString& AChosen,
                            const TGR32_ExportOptions& AOptions, const TOnPage& AOnPage = {});

    // Paints APage for output at ASize into APicture (the full-size output image); false with the status in
    // AResult. The page's pixel caches are freed after a paint that succeeded.
    static bool Paint(TGR32_CorePage& APage, QSize ASize, TGR32_Bitmap& APicture, TResult& AResult);

private:
    // ExportPage painting into APicture, which keeps its pixels for the next page of the same size.
    static TResult ExportPage(TGR32_CorePage& APage, QSize ASize, const QString& AFile,
                              const TGR32_ExportOptions& AOptions, TGR32_Bitmap& APicture);
    static TResult ExportPdf(TGR32_PageCollection& ACollection, const QList<int>& APages, const QString& AFile,
                             const TGR32_ExportOptions& AOptions, const TOnPage& AOnPage);
    // Whether AResult.Size can be written to AResult.File by its extension; otherwise false with pesNoSize or
    // pesFormatLimit and the reason in AResult.
    static bool CheckFormat(TResult& AResult);
    // CheckFormat for the active page AResult.Page (a page that does not exist has no size), setting AResult.Size.
    static bool CheckPage(const TGR32_PageCollection& ACollection, const TGR32_ExportOptions& AOptions,
                          TResult& AResult);
};
