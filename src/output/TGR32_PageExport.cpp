#include "TGR32_PageExport.h"

#include "GR32_Zel.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PageEncoder.h"
#include "TGR32_PdfWriter.h"
#include "ZelPixelMemory.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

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

int TGR32_PageExport::FileDpi(const TGR32_PageFormat& AFormat, const TGR32_ExportOptions& AOptions)
{
    double dpi = AOptions.Dpi > 0 ? AOptions.Dpi : double(AFormat.Quality());
    if (AOptions.Width > 0) {
        int w = 0, h = 0;
        AFormat.OriginalSize(w, h);
        if (w > 0)
            dpi = dpi * AOptions.Width / w;
    }
    return std::isfinite(dpi) ? int(std::clamp(std::floor(dpi), 1.0, 65535.0)) : 1;
}

QSize TGR32_PageExport::PdfPageSize(const TGR32_PageFormat& AFormat)
{
    const auto points = [&AFormat](float AValue) {
        const double inches = ConvertUnits(AFormat.Units(), pfuInch, AValue, AFormat.Quality());
        return std::isfinite(inches) ? int(std::clamp(std::lround(inches * 72), 1L, 1'000'000L)) : 1;
    };
    QSize size(points(AFormat.Width()), points(AFormat.Height()));
    if (AFormat.Orientation() == pfoPortrait)
        size.transpose();
    return size;
}

QString TGR32_PageExport::PageFileName(const QString& AChosen, int APageNumber)
{
    const QFileInfo info(AChosen);
    const QString suffix = info.suffix();
    const QString number = QStringLiteral("_") + QString::number(APageNumber);
    if (suffix.isEmpty())
        return AChosen + number;
    return AChosen.left(AChosen.size() - suffix.size() - 1) + number + QStringLiteral(".") + suffix;
}

QStringList TGR32_PageExport::OutputFiles(const QString& AChosen, const QList<int>& APages)
{
    if (APages.size() == 1 || TGR32_PageEncoder::FormatOf(AChosen) == TGR32_ExportFormat::Pdf)
        return {AChosen};
    QStringList files;
    for (const int page : APages)
        files << PageFileName(AChosen, page + 1);
    return files;
}

bool TGR32_PageExport::CheckPage(const TGR32_PageCollection& ACollection, const TGR32_ExportOptions& AOptions,
                                 TResult& AResult)
{
    const TGR32_CorePage* page = AResult.Page >= 0 && AResult.Page < ACollection.ActivePagesCount()
                                     ? ACollection.ActivePages(AResult.Page)
                                     : nullptr;
    AResult.Size = page ? PixelSize(page->PageFormat(), AOptions) : QSize();
    return CheckFormat(AResult);
}

bool TGR32_PageExport::CheckFormat(TResult& AResult)
{
    if (AResult.Size.isEmpty()) {
        AResult.Status = pesNoSize;
        return false;
    }
    const TGR32_ExportFormat format = TGR32_PageEncoder::FormatOf(AResult.File);
    AResult.Error =
        format == TGR32_ExportFormat::None
            ? QStringLiteral("no file type is written for the extension \"%1\"").arg(QFileInfo(AResult.File).suffix())
            : TGR32_PageEncoder::CheckSize(format, AResult.Size);
    if (AResult.Error.isEmpty())
        return true;
    AResult.Status = pesFormatLimit;
    return false;
}

bool TGR32_PageExport::Paint(TGR32_CorePage& APage, QSize ASize, TGR32_Bitmap& APicture, TResult& AResult)
{
    if (ASize.isEmpty()) {
        AResult.Status = pesNoSize;
        return false;
    }
    if (!APicture.SetSize(ASize.width(), ASize.height(), 0xFFFFFFFF)) {
        AResult.Status = pesTooLarge;
        return false;
    }
    if (!APage.PaintTo(APicture, QRect(QPoint(0, 0), ASize))) {
        AResult.Status = pesPaintFailed;
        AResult.Error = APage.PaintError();
        return false;
    }
    APage.FreePixels();
    return true;
}

TGR32_PageExport::TResult TGR32_PageExport::ExportPage(TGR32_CorePage& APage, QSize ASize, const QString& AFile,
                                                       const TGR32_ExportOptions& AOptions)
{
    TGR32_Bitmap picture;
    return ExportPage(APage, ASize, AFile, AOptions, picture);
}

namespace {

// The encoded page (ABytes; empty when the encoder failed with AError) written to AResult.File; false, with the
// reason in AResult, when that failed.
bool WriteEncoded(const QByteArray& ABytes, QString AError, TGR32_PageExport::TResult& AResult)
{
    const QString& file = AResult.File;
    if (!ABytes.isEmpty() && TGR32_PageEncoder::WriteFile(file, ABytes, &AError))
        return true;
    if (AError.isEmpty())
        AError = QStringLiteral("the encoder failed");
    AResult.Status = TGR32_PageExport::pesCannotWrite;
    AResult.Error = AError.startsWith(file) || AError.contains(QStringLiteral("\"%1\"").arg(file))
                        ? AError
                        : QStringLiteral("cannot write \"%1\": %2").arg(file, AError);
    return false;
}

// The painted page encoded and written to AResult.File (AResult says how that went).
void EncodeAndWrite(const QImage& APicture, int ADpi, const TGR32_ExportOptions& AOptions,
                    TGR32_PageExport::TResult& AResult, bool AInRun = false)
{
    QString error;
    const QByteArray bytes = TGR32_PageEncoder::Encode(APicture, TGR32_PageEncoder::FormatOf(AResult.File),
                                                       AOptions.Save, ADpi, &error, AInRun);
    WriteEncoded(bytes, error, AResult);
}

// Encoding a page takes about as long as painting it: one page is encoded on a second thread while the next one is
// painted. The job holds the painted pixels until Finish, so the bitmap they came from is painted again only after
// that (two bitmaps take turns); no page ever waits in memory beyond the one being encoded.
class TEncodeJob
{
public:
    ~TEncodeJob() { Finish(); }
    void Start(const QImage& APicture, std::function<void(const QImage&)> AWork)
    {
        Finish();
        FPicture = APicture;
        FWork = std::move(AWork);
        FThread = std::thread([this] {
            try {
                FWork(FPicture);
            } catch (...) {
                FFailed = true;
            }
        });
    }
    // Waits for the job; false when it failed with an exception (out of memory). The pixels are let go.
    bool Finish()
    {
        if (FThread.joinable())
            FThread.join();
        FPicture = QImage();
        FWork = nullptr;
        const bool ok = !FFailed;
        FFailed = false;
        return ok;
    }

private:
    QImage FPicture;
    std::function<void(const QImage&)> FWork;
    std::thread FThread;
    bool FFailed = false;
};

// The rows of a page painted in bands, handed to its encoder on a thread of its own through a window of two bands:
// the painter paints one band while the encoder reads the one before, so that neither waits for the whole page and
// the page's picture is never whole in memory.
class TBandWindow
{
public:
    static constexpr int KBandRows = 64;

    bool Make(int AWidth, int AHeight)
    {
        FImageHeight = AHeight;
        FImage = NewPixelImage(AWidth, 2 * KBandRows);
        if (FImage.isNull())
            return false;
        // Taken while nothing shares the image: the encoder's copy shares these pixels, written here directly.
        FBits = FImage.bits();
        FStride = FImage.bytesPerLine();
        return true;
    }
    const QImage& Image() const { return FImage; }

    // Painter side. WaitFree: until the window's rows for the band at ATop are read (false when the encoder
    // ended); Publish: the band's first ARows rows go into the window and are final.
    bool WaitFree(int ATop)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FChanged.wait(lock, [&] { return FEncoderEnded || FReleased >= ATop - KBandRows; });
        FStoppedByEncoder = FEncoderEnded;
        return !FEncoderEnded;
    }
    bool Publish(int ATop, const TBitmap32& ABand, int ARows)
    {
        const size_t bytes = size_t(ABand.Width()) * sizeof(TColor32);
        for (int y = 0; y < ARows; ++y)
            std::memcpy(FBits + qsizetype((ATop + y) % (2 * KBandRows)) * FStride, ABand.ScanLine(y), bytes);
        const std::lock_guard<std::mutex> lock(FMutex);
        FReady = ATop + ARows;
        FChanged.notify_all();
        FStoppedByEncoder = FEncoderEnded && FReady < FImageHeight;
        return !FStoppedByEncoder;
    }
    void PainterEnded()
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FPainterEnded = true;
        FChanged.notify_all();
    }

    // Encoder side, as TZelImageCodec::TRowsReady: the rows above AAtLeast - 1 are read.
    int RowsReady(int AAtLeast)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        FReleased = AAtLeast - 1;
        FChanged.notify_all();
        FChanged.wait(lock, [&] { return FReady >= AAtLeast || FPainterEnded; });
        return FReady >= AAtLeast ? FReady : -1;
    }
    void EncoderEnded()
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        FEncoderEnded = true;
        FChanged.notify_all();
    }
    // Whether the painter stopped because the encoder had ended (failed) before taking every row.
    bool StoppedByEncoder() const
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        return FStoppedByEncoder;
    }

private:
    QImage FImage;
    uchar* FBits = nullptr;
    qsizetype FStride = 0;
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    int FImageHeight = 0;
    int FReady = 0;    // rows from the top in the window and final
    int FReleased = 0; // rows from the top the encoder has read
    bool FPainterEnded = false;
    bool FEncoderEnded = false;
    bool FStoppedByEncoder = false;
};

// Whether a page is painted in bands straight into its file's encoder: the file type is written as its rows come.
bool PaintsInBands(const QString& AFile)
{
    return TGR32_PageEncoder::EncodesRows(TGR32_PageEncoder::FormatOf(AFile));
}

// Paints APage at AResult.Size in bands into the encoder of AResult.File's type, and writes the file; AResult says
// how that went. The page's pixel caches are freed after a paint that succeeded.
void PaintAndWriteInBands(TGR32_CorePage& APage, int ADpi, const TGR32_ExportOptions& AOptions,
                          TGR32_PageExport::TResult& AResult, bool AInRun)
{
    const QSize size = AResult.Size;
    TBandWindow window;
    TBitmap32 band;
    if (!window.Make(size.width(), size.height()) || !band.SetSize(size.width(), TBandWindow::KBandRows)) {
        AResult.Status = TGR32_PageExport::pesTooLarge;
        return;
    }
    QByteArray bytes;
    QString error;
    std::thread encoder([&] {
        try {
            bytes = TGR32_PageEncoder::EncodeWindow(
                window.Image(), size.height(), TGR32_PageEncoder::FormatOf(AResult.File), AOptions.Save, ADpi, &error,
                AInRun, [&](int AAtLeast) { return window.RowsReady(AAtLeast); });
        } catch (...) {
            bytes.clear();
            error = QStringLiteral("out of memory");
        }
        window.EncoderEnded();
    });
    bool painted = false;
    try {
        painted = APage.PaintToBands(
            size, TBandWindow::KBandRows, [&](int ATop) { return window.WaitFree(ATop) ? &band : nullptr; },
            [&](int ATop, int ARows) { return window.Publish(ATop, band, ARows); });
    } catch (...) {
        painted = false;
    }
    window.PainterEnded();
    encoder.join();
    if (!painted && !window.StoppedByEncoder()) {
        AResult.Status = TGR32_PageExport::pesPaintFailed;
        AResult.Error = APage.PaintError().isEmpty() ? QStringLiteral("the paint was stopped") : APage.PaintError();
        return;
    }
    if (WriteEncoded(bytes, error, AResult))
        APage.FreePixels();
}

} // namespace

TGR32_PageExport::TResult TGR32_PageExport::ExportPage(TGR32_CorePage& APage, QSize ASize, const QString& AFile,
                                                       const TGR32_ExportOptions& AOptions, TGR32_Bitmap& APicture)
{
    TResult result;
    result.Size = ASize;
    result.File = AFile;
    if (!CheckFormat(result))
        return result;
    if (PaintsInBands(AFile)) {
        PaintAndWriteInBands(APage, FileDpi(APage.PageFormat(), AOptions), AOptions, result, false);
        return result;
    }
    if (!Paint(APage, ASize, APicture, result))
        return result;
    EncodeAndWrite(APicture.Image(), FileDpi(APage.PageFormat(), AOptions), AOptions, result);
    return result;
}

TGR32_PageExport::TResult TGR32_PageExport::Export(TGR32_PageCollection& ACollection, const QList<int>& APages,
                                                   const TFileName& AFileName, const TGR32_ExportOptions& AOptions,
                                                   const TOnPage& AOnPage)
{
    TResult result;
    // Every page's size is checked against its file type first, so that a page too large stops the export before
    // any file is written.
    for (const int index : APages) {
        result.Page = index;
        result.File = AFileName(index);
        if (!CheckPage(ACollection, AOptions, result))
            return result;
    }
    // Two pictures take turns: pages of one size reuse their pixels instead of asking the system for fresh memory
    // each time, and one is encoded while the next page is painted into the other. The layers' scratch bitmaps are
    // reused from page to page the same way.
    const TZelPixelPoolHold holdPool;
    TGR32_Bitmap pictures[2];
    TEncodeJob job;
    TResult written; // the page being encoded, and how its writing went
    const auto finishWriting = [&] {
        if (!job.Finish()) {
            written.Status = pesCannotWrite;
            written.Error = QStringLiteral("cannot write \"%1\": out of memory").arg(written.File);
        }
        return written.Status == pesDone;
    };
    for (int k = 0; k < APages.size(); ++k) {
        TGR32_CorePage* page = ACollection.ActivePages(APages[k]);
        result = TResult();
        result.Page = APages[k];
        result.Size = PixelSize(page->PageFormat(), AOptions);
        result.File = AFileName(APages[k]);
        if (result.Size.isEmpty())
            result.Status = pesNoSize;
        else if (AOnPage && !AOnPage(k, int(APages.size()), APages[k], result.Size))
            result.Status = pesCancelled;
        else if (CheckFormat(result)) {
            if (PaintsInBands(result.File)) {
                // Its encoder writes beside its painting: the page before is written first.
                if (!finishWriting())
                    return written;
                PaintAndWriteInBands(*page, FileDpi(page->PageFormat(), AOptions), AOptions, result, APages.size() > 1);
                if (result.Status != pesDone)
                    return result;
                written = result;
                continue;
            }
            Paint(*page, result.Size, pictures[k % 2], result);
        }
        // The page before is written in full first, whatever happened to this one.
        if (!finishWriting())
            return written;
        if (result.Status != pesDone)
            return result;
        written = result;
        job.Start(pictures[k % 2].Image(),
                  [&written, &AOptions, dpi = FileDpi(page->PageFormat(), AOptions), inRun = APages.size() > 1](
                      const QImage& APicture) { EncodeAndWrite(APicture, dpi, AOptions, written, inRun); });
    }
    if (!finishWriting())
        return written;
    return result;
}

TGR32_PageExport::TResult TGR32_PageExport::ExportTo(TGR32_PageCollection& ACollection, const QList<int>& APages,
                                                     const QString& AChosen, const TGR32_ExportOptions& AOptions,
                                                     const TOnPage& AOnPage)
{
    if (TGR32_PageEncoder::FormatOf(AChosen) == TGR32_ExportFormat::Pdf)
        return ExportPdf(ACollection, APages, AChosen, AOptions, AOnPage);
    const QStringList files = OutputFiles(AChosen, APages);
    return Export(
        ACollection, APages, [&](int APage) { return files[APages.indexOf(APage)]; }, AOptions, AOnPage);
}

TGR32_PageExport::TResult TGR32_PageExport::ExportPdf(TGR32_PageCollection& ACollection, const QList<int>& APages,
                                                      const QString& AFile, const TGR32_ExportOptions& AOptions,
                                                      const TOnPage& AOnPage)
{
    TResult result;
    result.File = AFile;
    // Every page's size is checked before the file is started, so that a page too large fails before any work.
    for (const int index : APages) {
        result.Page = index;
        if (!CheckPage(ACollection, AOptions, result))
            return result;
    }
    const auto cannotWrite = [&](const QString& AError) {
        result.Status = pesCannotWrite;
        result.Error = AError.contains(AFile) ? AError : QStringLiteral("cannot write \"%1\": %2").arg(AFile, AError);
        return result;
    };
    const QString folder = QFileInfo(AFile).absolutePath();
    if (!QDir().mkpath(folder))
        return cannotWrite(QStringLiteral("cannot make the folder"));
    TGR32_PdfWriter pdf;
    if (!pdf.Open(AFile, AOptions.Title.isEmpty() ? QFileInfo(AFile).completeBaseName() : AOptions.Title))
        return cannotWrite(pdf.ErrorString());
    // As in Export: two pictures take turns, one page is encoded while the next is painted, scratch bitmaps are
    // reused; the pages go into the file in their order, each as soon as its encoding is done.
    const TZelPixelPoolHold holdPool;
    TGR32_Bitmap pictures[2];
    TEncodeJob job;
    struct TEncoded {
        QByteArray Jpeg;
        QString Error;
        QSize PageSize;
        QSize Size;
    } encoded;
    bool pending = false;
    const auto addPending = [&] {
        const bool finished = job.Finish();
        if (!pending)
            return true;
        pending = false;
        if (!finished || encoded.Jpeg.isEmpty()) {
            pdf.Cancel();
            cannotWrite(finished ? encoded.Error : QStringLiteral("out of memory"));
            return false;
        }
        if (!pdf.AddPage(encoded.PageSize, encoded.Jpeg, encoded.Size)) {
            cannotWrite(pdf.ErrorString());
            return false;
        }
        encoded.Jpeg.clear();
        return true;
    };
    for (int k = 0; k < APages.size(); ++k) {
        TGR32_CorePage& page = *ACollection.ActivePages(APages[k]);
        const int before = result.Page;
        result.Page = APages[k];
        result.Error.clear();
        result.Size = PixelSize(page.PageFormat(), AOptions);
        if (AOnPage && !AOnPage(k, int(APages.size()), APages[k], result.Size)) {
            job.Finish();
            pdf.Cancel();
            result.Status = pesCancelled;
            return result;
        }
        const bool painted = Paint(page, result.Size, pictures[k % 2], result);
        if (!painted) {
            job.Finish();
            pdf.Cancel();
            return result;
        }
        // A failure of the page before is reported for that page.
        const TResult current = result;
        result.Page = before;
        result.Size = encoded.Size;
        if (!addPending())
            return result;
        result = current;
        encoded.PageSize = PdfPageSize(page.PageFormat());
        encoded.Size = result.Size;
        pending = true;
        job.Start(pictures[k % 2].Image(), [&encoded, &AOptions, inRun = APages.size() > 1](const QImage& APicture) {
            encoded.Jpeg =
                TGR32_PageEncoder::Encode(APicture, TGR32_ExportFormat::Jpeg, AOptions.Save, 0, &encoded.Error, inRun);
        });
    }
    if (!addPending())
        return result;
    if (!pdf.Close())
        return cannotWrite(pdf.ErrorString());
    result.Status = pesDone;
    return result;
}
