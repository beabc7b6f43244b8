// Pages exported to every file type: sizes, encoder settings, resolutions, PDF structure, limits and failures.
#include "DocumentFixture.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageEncoder.h"
#include "TGR32_PageExport.h"
#include "TGR32_PdfWriter.h"
#include "TZelImageCodec.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

#include <cmath>

namespace {

// What a test needs to know of a PDF we wrote, read by its cross-reference table as a reader would.
struct TPdf {
    bool XrefOk = false;      // every table entry points at "N 0 obj"
    QList<QSize> MediaBoxes;  // page sizes in points, in page order
    QList<QByteArray> Images; // the image streams, as stored
    QStringList Filters;      // their filters
    QByteArray Title;
    int Count = -1;
};

TPdf ReadPdf(const QByteArray& AData)
{
    TPdf pdf;
    const qsizetype start = AData.lastIndexOf("startxref\n");
    if (!AData.startsWith("%PDF-1.4\n") || start < 0 || !AData.endsWith("%%EOF\n"))
        return pdf;
    const qsizetype xref = AData.mid(start + 10).split('\n').first().toLongLong();
    const QList<QByteArray> lines = AData.mid(xref).split('\n');
    if (lines.size() < 3 || lines[0] != "xref")
        return pdf;
    const int objects = lines[1].split(' ')[1].toInt();
    pdf.XrefOk = objects > 1;
    for (int n = 1; n < objects && pdf.XrefOk; ++n) {
        const qsizetype offset = lines[2 + n].left(10).toLongLong();
        pdf.XrefOk = AData.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\n");
    }
    static const QRegularExpression media(QStringLiteral("/MediaBox \\[0 0 (\\d+) (\\d+)\\]"));
    const QString text = QString::fromLatin1(AData);
    for (const QRegularExpressionMatch& m : media.globalMatch(text))
        pdf.MediaBoxes << QSize(m.captured(1).toInt(), m.captured(2).toInt());
    static const QRegularExpression image(
        QStringLiteral("/Subtype /Image [^>]*/Filter /(\\w+) /Length (\\d+) >>\nstream\n"));
    for (const QRegularExpressionMatch& m : image.globalMatch(text)) {
        pdf.Filters << m.captured(1);
        pdf.Images << AData.mid(m.capturedEnd(), m.captured(2).toLongLong());
    }
    static const QRegularExpression count(QStringLiteral("/Type /Pages /Kids \\[[^\\]]*\\] /Count (\\d+)"));
    if (const QRegularExpressionMatch m = count.match(text); m.hasMatch())
        pdf.Count = m.captured(1).toInt();
    static const QRegularExpression title(QStringLiteral("/Title (\\([^)]*\\)|<[0-9A-F]*>)"));
    if (const QRegularExpressionMatch m = title.match(text); m.hasMatch())
        pdf.Title = m.captured(1).toLatin1();
    return pdf;
}

// A page of two halves, so that a wrong size or a turned picture shows.
void PaintHalves(TDocument& ADoc, TGR32_CorePage* APage)
{
    APage->SetFillSolidColor(0xFF20A040);
    int w = 0, h = 0;
    APage->PageFormat().OriginalSize(w, h);
    ADoc.AddLayer({0, 0, float(w) / 2, float(h)}, APage);
}

void SetFormat(TGR32_PageFormat& AFormat, TGR32_PageFormatUnits AUnits, float AW, float AH, float ADpi,
               TGR32_PageFormatOrientation AOrientation)
{
    TGR32_PageFormat& format = AFormat;
    format.SetUnits(AUnits);
    format.SetWidth(AW);
    format.SetHeight(AH);
    format.SetQuality(ADpi);
    format.SetOrientation(AOrientation);
}

} // namespace

TEST(FileExport, PdfPageSizesArePointsExchangedForPortrait)
{
    const struct {
        TGR32_PageFormatUnits Units;
        float W, H, Dpi;
        TGR32_PageFormatOrientation Orientation;
        QSize Points;
    } cases[] = {
        {pfuMm, 210, 297, 300, pfoLandscape, QSize(595, 842)}, // A4: 8.27 x 11.69 inches
        {pfuMm, 210, 297, 300, pfoPortrait, QSize(842, 595)},
        {pfuPx, 400, 300, 96, pfoLandscape, QSize(300, 225)}, // pixels at the format's resolution
        {pfuPx, 400, 300, 200, pfoPortrait, QSize(108, 144)},
        {pfuInch, 4, 6, 72, pfoLandscape, QSize(288, 432)},
        {pfuCm, 10, 15, 150, pfoLandscape, QSize(283, 425)}, // 283.46 and 425.20 rounded
    };
    for (const auto& c : cases) {
        TGR32_PageFormat format;
        SetFormat(format, c.Units, c.W, c.H, c.Dpi, c.Orientation);
        EXPECT_EQ(TGR32_PageExport::PdfPageSize(format), c.Points) << c.W << " x " << c.H << " units " << c.Units;
    }
}

// One PDF, a page per chosen page in the chosen order, each the size of the format, each picture one DCT
// stream that is exactly the JPEG the same settings write as a file (never decoded and packed again).
TEST(FileExport, PdfHoldsOneJpegPagePerChosenPage)
{
    TDocument doc(400, 300);
    TGR32_CorePage* second = doc.AddPage(400, 300);
    // The pages of a project share their format: 100 x 150 mm turned, 295 x 197 pixels at 50 dpi.
    SetFormat(second->PageFormat(), pfuMm, 100, 150, 50, pfoPortrait);
    PaintHalves(doc, doc.Page);
    PaintHalves(doc, second);
    second->SetFillSolidColor(0xFF2040A0);
    QTemporaryDir dir;
    TGR32_ExportOptions options;
    options.Save.JPEG.Compress = 70;
    options.Title = QStringLiteral("Новый коллаж (1)");
    const QString file = dir.filePath(QStringLiteral("book.pdf"));
    const auto result = TGR32_PageExport::ExportTo(doc.Project.Pages(), {1, 0, 1}, file, options);
    ASSERT_EQ(result.Status, TGR32_PageExport::pesDone) << result.Error.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.pdf")});

    const TPdf pdf = ReadPdf(ReadAll(file));
    EXPECT_TRUE(pdf.XrefOk);
    EXPECT_EQ(pdf.Count, 3);
    EXPECT_EQ(pdf.MediaBoxes, QList<QSize>(3, QSize(425, 283)));
    EXPECT_EQ(pdf.Filters, QStringList({"DCTDecode", "DCTDecode", "DCTDecode"}));
    EXPECT_EQ(pdf.Title, TGR32_PdfWriter::TextString(options.Title));
    EXPECT_TRUE(pdf.Title.startsWith("<FEFF041D")); // UTF-16 for Cyrillic
    ASSERT_EQ(pdf.Images.size(), 3);
    // The first page's picture against the same page exported as a JPEG file: equal but for the JFIF density.
    const QString jpg = dir.filePath(QStringLiteral("page.jpg"));
    ASSERT_EQ(TGR32_PageExport::ExportTo(doc.Project.Pages(), {1}, jpg, options).Status, TGR32_PageExport::pesDone);
    QByteArray fromFile = ReadAll(jpg), fromPdf = pdf.Images[0];
    ASSERT_GT(fromFile.size(), 18);
    fromFile.replace(13, 5, QByteArray(5, 0));
    fromPdf.replace(13, 5, QByteArray(5, 0));
    EXPECT_EQ(fromPdf, fromFile);
    // In the chosen order: the second page, the first, the second.
    for (int k = 0; k < 3; ++k) {
        const QImage picture = QImage::fromData(pdf.Images[k], "JPEG");
        ASSERT_EQ(picture.size(), QSize(295, 197));
        EXPECT_LT(qAbs(qBlue(picture.pixel(250, 100)) - (k == 1 ? 0x40 : 0xA0)), 8) << k;
    }

    // The same export again gives the same bytes.
    const QString again = dir.filePath(QStringLiteral("again.pdf"));
    ASSERT_EQ(TGR32_PageExport::ExportTo(doc.Project.Pages(), {1, 0, 1}, again, options).Status,
              TGR32_PageExport::pesDone);
    EXPECT_EQ(ReadAll(again), ReadAll(file));
}

TEST(FileExport, TitlesAreEscapedOrWrittenAsUtf16)
{
    EXPECT_EQ(TGR32_PdfWriter::TextString(QStringLiteral("a(b)\\c")), QByteArray("(a\\(b\\)\\\\c)"));
    EXPECT_EQ(TGR32_PdfWriter::TextString(QStringLiteral("Яa")), QByteArray("<FEFF042F0061>"));
}

// Every image type at the full output size, opaque, with the page's resolution where the type has one.
TEST(FileExport, EveryImageTypeAtFullSizeWithItsResolution)
{
    TDocument doc;
    SetFormat(doc.Page->PageFormat(), pfuInch, 3, 2, 100.4f, pfoLandscape); // 301 x 201 pixels, 100 dpi written
    PaintHalves(doc, doc.Page);
    QTemporaryDir dir;
    const struct {
        const char* Ext;
        bool HasDpi;
    } cases[] = {{"jpg", true}, {"jpeg", true}, {"png", true}, {"bmp", true},
                 {"tif", true}, {"tga", false}, {"gif", false}};
    for (const auto& c : cases) {
        const QString file = dir.filePath(QStringLiteral("p.") + QString::fromLatin1(c.Ext));
        const auto result = TGR32_PageExport::ExportTo(doc.Project.Pages(), {0}, file, TGR32_ExportOptions());
        ASSERT_EQ(result.Status, TGR32_PageExport::pesDone) << c.Ext << " " << result.Error.toStdString();
        const TZelImageDecoded decoded = TZelImageCodec::Decode(file);
        const QImage& image = decoded.Image;
        ASSERT_EQ(image.size(), QSize(301, 201)) << c.Ext << " " << decoded.Error.toStdString();
        EXPECT_FALSE(decoded.HasAlpha) << c.Ext;
        if (c.HasDpi) {
            const QImage withDpi = QImageReader(file).read();
            EXPECT_EQ(std::lround(withDpi.dotsPerMeterX() * 0.0254), 100) << c.Ext;
            EXPECT_EQ(std::lround(withDpi.dotsPerMeterY() * 0.0254), 100) << c.Ext;
        }
        EXPECT_LT(qAbs(qGreen(image.pixel(250, 100)) - 0xA0), 8) << c.Ext;
    }
    // --dpi and --width set the resolution written too.
    TGR32_ExportOptions options;
    options.Width = 602;
    EXPECT_EQ(TGR32_PageExport::FileDpi(doc.Page->PageFormat(), options), 200);
    options.Width = 0;
    options.Dpi = 72.5;
    EXPECT_EQ(TGR32_PageExport::FileDpi(doc.Page->PageFormat(), options), 72);
}

// The JPEG settings reach libjpeg: quality, smoothing and optimal Huffman tables each change the bytes, and
// optimal tables never make the file larger.
TEST(FileExport, JpegSettingsChangeTheFile)
{
    TDocument doc(300, 200);
    PaintHalves(doc, doc.Page);
    QTemporaryDir dir;
    const auto bytes = [&](int AQuality, int ASmooth, bool AOptimal) {
        TGR32_ExportOptions options;
        options.Save.JPEG = {AQuality, ASmooth, AOptimal};
        const QString file = dir.filePath(QStringLiteral("q%1-s%2-o%3.jpg").arg(AQuality).arg(ASmooth).arg(AOptimal));
        EXPECT_EQ(TGR32_PageExport::ExportTo(doc.Project.Pages(), {0}, file, options).Status,
                  TGR32_PageExport::pesDone);
        return ReadAll(file);
    };
    const QByteArray base = bytes(100, 0, true);
    EXPECT_GT(base.size(), bytes(10, 0, true).size());
    EXPECT_NE(base, bytes(100, 50, true));
    const QByteArray plain = bytes(100, 0, false);
    EXPECT_NE(base, plain);
    EXPECT_LE(base.size(), plain.size());
}

// JPEG and PNG pages are painted in bands straight into their encoder: the files must be those of the whole picture
// encoded at once, for a single page and for pages of a run (whose JPEG tables are made another way), including a
// page taller than two bands, whose rows wrap round the encoder's window.
TEST(FileExport, PagesPaintedInBandsWriteTheFileOfTheWholePicture)
{
    TDocument doc(300, 330);
    PaintHalves(doc, doc.Page);
    doc.AddLayer({40, 100, 260, 250})->SetAngle(30);
    TGR32_CorePage* second = doc.AddPage(300, 330);
    second->SetFillSolidColor(0xFF203040);
    doc.AddLayer({10, 5, 200, 320}, second);
    QTemporaryDir dir;
    TGR32_ExportOptions options;
    options.Save.JPEG.Compress = 85;
    for (const QString& ext : {QStringLiteral("jpg"), QStringLiteral("png")}) {
        const TGR32_ExportFormat format = TGR32_PageEncoder::FormatOf(QStringLiteral("x.") + ext);
        ASSERT_TRUE(TGR32_PageEncoder::EncodesRows(format));
        for (const bool run : {false, true}) {
            const QList<int> pages = run ? QList<int>{0, 1} : QList<int>{0};
            const QString chosen = dir.filePath(QStringLiteral("run%1.%2").arg(int(run)).arg(ext));
            const auto result = TGR32_PageExport::ExportTo(doc.Project.Pages(), pages, chosen, options);
            ASSERT_EQ(result.Status, TGR32_PageExport::pesDone) << result.Error.toStdString();
            const QStringList files = TGR32_PageExport::OutputFiles(chosen, pages);
            for (int k = 0; k < pages.size(); ++k) {
                TGR32_CorePage* page = doc.Project.Pages().ActivePages(pages[k]);
                const QSize size = TGR32_PageExport::PixelSize(page->PageFormat(), options);
                TGR32_Bitmap whole;
                TGR32_PageExport::TResult painted;
                ASSERT_TRUE(TGR32_PageExport::Paint(*page, size, whole, painted));
                const QByteArray expected =
                    TGR32_PageEncoder::Encode(whole.Image(), format, options.Save,
                                              TGR32_PageExport::FileDpi(page->PageFormat(), options), nullptr, run);
                EXPECT_TRUE(ReadAll(files[k]) == expected) << files[k].toStdString();
            }
        }
    }
}

TEST(FileExport, SizesPastAFormatsLimitsAreRefusedBeforePainting)
{
    using F = TGR32_ExportFormat;
    const struct {
        F Format;
        QSize Size;
        bool Ok;
    } cases[] = {
        {F::Jpeg, QSize(65535, 100), true}, {F::Jpeg, QSize(65536, 100), false}, {F::Pdf, QSize(100, 65536), false},
        {F::Gif, QSize(65535, 10), true},   {F::Gif, QSize(10, 65536), false},   {F::Tga, QSize(65536, 1), false},
        {F::Bmp, QSize(65536, 1), false},   {F::Png, QSize(65536, 1), false},    {F::Tiff, QSize(30000, 20000), false},
        {F::Webp, QSize(16384, 10), false}, {F::Png, QSize(20000, 20000), true}, {F::Jpeg, QSize(0, 10), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGR32_PageEncoder::CheckSize(c.Format, c.Size).isEmpty(), c.Ok)
            << TGR32_PageEncoder::Name(c.Format).toStdString() << " " << c.Size.width() << "x" << c.Size.height();

    // 30000 x 22500 pixels are too many for every type: refused before a pixel is painted or a file made.
    TDocument doc(400, 300);
    TTestLayer* layer = doc.AddLayer({0, 0, 10, 10});
    const int rebuilds = layer->Rebuilds;
    QTemporaryDir dir;
    TGR32_ExportOptions options;
    options.Width = 30000;
    for (const char* ext : {"jpg", "png", "bmp", "tga", "tif", "gif", "pdf"}) {
        const QString file = dir.filePath(QStringLiteral("big.") + QString::fromLatin1(ext));
        const auto result = TGR32_PageExport::ExportTo(doc.Project.Pages(), {0, 0}, file, options);
        EXPECT_EQ(result.Status, TGR32_PageExport::pesFormatLimit) << ext;
        EXPECT_FALSE(result.Error.isEmpty()) << ext;
    }
    EXPECT_EQ(layer->Rebuilds, rebuilds);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A PDF cancelled before its last page, or whose target cannot be written, leaves no file and no partial one;
// image files stop at the page that failed.
TEST(FileExport, CancelledOrFailedExportsLeaveNoPartialFile)
{
    TDocument doc(40, 30);
    doc.AddPage(40, 30);
    doc.AddPage(40, 30);
    QTemporaryDir dir;
    int pages = 0;
    const auto stopAtThird = [&pages](int, int, int, QSize) { return ++pages < 3; };
    auto result = TGR32_PageExport::ExportTo(doc.Project.Pages(), {0, 1, 2}, dir.filePath(QStringLiteral("a.pdf")),
                                             TGR32_ExportOptions(), stopAtThird);
    EXPECT_EQ(result.Status, TGR32_PageExport::pesCancelled);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // A page that does not exist stops the export before anything is painted.
    for (const char* name : {"a.pdf", "a.png"}) {
        result = TGR32_PageExport::ExportTo(doc.Project.Pages(), {0, 7}, dir.filePath(QString::fromLatin1(name)),
                                            TGR32_ExportOptions());
        EXPECT_EQ(result.Status, TGR32_PageExport::pesNoSize) << name;
        EXPECT_EQ(result.Page, 7) << name;
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The target is a folder: nothing is written beside it either.
    QDir(dir.path()).mkdir(QStringLiteral("taken.pdf"));
    QDir(dir.path()).mkdir(QStringLiteral("taken.jpg"));
    for (const char* name : {"taken.pdf", "taken.jpg"}) {
        result = TGR32_PageExport::ExportTo(doc.Project.Pages(), {0}, dir.filePath(QString::fromLatin1(name)),
                                            TGR32_ExportOptions());
        EXPECT_EQ(result.Status, TGR32_PageExport::pesCannotWrite) << name;
        EXPECT_TRUE(result.Error.contains(QString::fromLatin1(name))) << result.Error.toStdString();
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The second of three files cannot be written (pages are encoded while the next one is painted): the failure is
    // that page's, the first file is whole, and the third is never written.
    const QStringList files = TGR32_PageExport::OutputFiles(dir.filePath(QStringLiteral("b.png")), {0, 1, 2});
    ASSERT_EQ(files.size(), 3);
    QDir().mkdir(files[1]);
    result = TGR32_PageExport::ExportTo(doc.Project.Pages(), {0, 1, 2}, dir.filePath(QStringLiteral("b.png")),
                                        TGR32_ExportOptions());
    EXPECT_EQ(result.Status, TGR32_PageExport::pesCannotWrite);
    EXPECT_EQ(result.Page, 1);
    EXPECT_EQ(result.File, files[1]);
    EXPECT_FALSE(QImage(files[0]).isNull());
    EXPECT_FALSE(QFileInfo::exists(files[2]));
}
