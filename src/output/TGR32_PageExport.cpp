#include "TGR32_PageExport.h"

#include "GR32_Zel.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PdfWriter.h"

#include <QDir>
#include <QFileInfo>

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

TGR32_PageExport::TResult TGR32_PageExport::ExportPage(TGR32_CorePage& APage, QSize ASize, const QString& AFile,
                                                       const TGR32_ExportOptions& AOptions, TGR32_Bitmap& APicture)
{
    TResult result;
    result.Size = ASize;
    result.File = AFile;
    const TGR32_ExportFormat format = TGR32_PageEncoder::FormatOf(AFile);
    if (!CheckFormat(result))
        return result;
    if (!Paint(APage, ASize, APicture, result))
        return result;
    QString error;
    const QByteArray bytes = TGR32_PageEncoder::Encode(APicture.Image(), format, AOptions.Save,
                                                       FileDpi(APage.PageFormat(), AOptions), &error);
    if (bytes.isEmpty() || !TGR32_PageEncoder::WriteFile(AFile, bytes, &error)) {
        result.Status = pesCannotWrite;
        result.Error = error.startsWith(AFile) || error.contains(QStringLiteral("\"%1\"").arg(AFile))
                           ? error
                           : QStringLiteral("cannot write \"%1\": %2").arg(AFile, error);
    }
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
    // One picture for every page: pages of one size reuse its pixels instead of asking the system for fresh
    // memory each time.
    TGR32_Bitmap picture;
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
        const TResult pageResult = ExportPage(*page, result.Size, result.File, AOptions, picture);
        result.Status = pageResult.Status;
        result.Error = pageResult.Error;
        if (result.Status != pesDone)
            return result;
    }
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
    TGR32_Bitmap picture; // reused by every page, as in Export
    for (int k = 0; k < APages.size(); ++k) {
        TGR32_CorePage& page = *ACollection.ActivePages(APages[k]);
        result.Page = APages[k];
        result.Error.clear();
        result.Size = PixelSize(page.PageFormat(), AOptions);
        if (AOnPage && !AOnPage(k, int(APages.size()), APages[k], result.Size)) {
            pdf.Cancel();
            result.Status = pesCancelled;
            return result;
        }
        if (!Paint(page, result.Size, picture, result)) {
            pdf.Cancel();
            return result;
        }
        QString error;
        const QByteArray jpeg =
            TGR32_PageEncoder::Encode(picture.Image(), TGR32_ExportFormat::Jpeg, AOptions.Save, 0, &error);
        if (jpeg.isEmpty()) {
            pdf.Cancel();
            return cannotWrite(error);
        }
        if (!pdf.AddPage(PdfPageSize(page.PageFormat()), jpeg, result.Size))
            return cannotWrite(pdf.ErrorString());
    }
    if (!pdf.Close())
        return cannotWrite(pdf.ErrorString());
    result.Status = pesDone;
    return result;
}
