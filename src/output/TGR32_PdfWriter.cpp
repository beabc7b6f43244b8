/*
 * Writes a PDF in which each page is one JPEG image drawn over the whole page, streamed into a
 * TZelAtomicFile. Open must come first and writes the header. Each AddPage appends three objects
 * and records where each one starts. Close then writes objects 1 to 3 into slots reserved at Open,
 * followed by the cross-reference table built from those offsets, and commits the file. Any failed
 * write cancels the file and drops it, so every later call returns false.
 */
#include "TGR32_PdfWriter.h"

#include "TZelAtomicFile.h"

namespace {

// Objects 1 to 3 are fixed; each page takes three more: the page, its content stream and its image.
constexpr int KCatalog = 1;
constexpr int KPages = 2;
constexpr int KInfo = 3;

QByteArray Num(qint64 AValue)
{
    return QByteArray::number(AValue);
}

} // namespace

TGR32_PdfWriter::TGR32_PdfWriter() = default;

TGR32_PdfWriter::~TGR32_PdfWriter() = default;

QByteArray TGR32_PdfWriter::TextString(const QString& AText)
{
    // Only printable ASCII goes into a literal string. Any other text becomes UTF-16 hex after the
    // FEFF mark, so "Ä" becomes <FEFF00C4>.
    bool plain = true;
    for (const QChar c : AText)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (plain) {
        QByteArray s = AText.toLatin1();
        // Backslashes are escaped first; otherwise the backslashes added before parentheses would
        // be doubled.
        s.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        return '(' + s + ')';
    }
    QByteArray hex = "<FEFF";
    for (const QChar c : AText)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

bool TGR32_PdfWriter::Put(const QByteArray& AData)
{
    if (!FFile)
        return false;
    if (!FFile->Write(AData)) {
        FError = FFile->ErrorString();
        Cancel();
        return false;
    }
    // FOffset counts the bytes written since Open, so it is always the byte offset where the next
    // object starts.
    FOffset += AData.size();
    return true;
}

bool TGR32_PdfWriter::BeginObject(int ANumber)
{
    // This pads the offset list so that slot ANumber - 1 exists. Slots 1 to 3 stay 0 until Close
    // writes those objects.
    while (FObjectOffsets.size() < ANumber)
        FObjectOffsets << 0;
    FObjectOffsets[ANumber - 1] = FOffset;
    return Put(Num(ANumber) + " 0 obj\n");
}

bool TGR32_PdfWriter::Open(const QString& AFile, const QString& ATitle)
{
    FFile = std::make_unique<TZelAtomicFile>(AFile);
    FTitle = ATitle;
    FOffset = 0;
    FObjectOffsets = {0, 0, 0};
    FPageObjects.clear();
    if (!FFile->Open()) {
        FError = FFile->ErrorString();
        FFile.reset();
        return false;
    }
    // The comment of four bytes above 127 tells transfer programs that the file is binary.
    return Put(QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
}

bool TGR32_PdfWriter::AddPage(QSize APoints, const QByteArray& AJpeg, QSize APixels)
{
    // Page objects are numbered from 4 in steps of three. The first page is 4, with content 5 and
    // image 6; the second page is 7.
    const int page = 4 + 3 * int(FPageObjects.size());
    const QByteArray w = Num(APoints.width()), h = Num(APoints.height());
    // The cm operator scales the image's unit square to the page's size in points, and then Im0 is
    // drawn into it.
    const QByteArray content = "q " + w + " 0 0 " + h + " 0 0 cm /Im0 Do Q\n";
    const bool ok =
        BeginObject(page) &&
        Put("<< /Type /Page /Parent " + Num(KPages) + " 0 R /MediaBox [0 0 " + w + ' ' + h +
            "] /Resources << /XObject << /Im0 " + Num(page + 2) + " 0 R >> /ProcSet [/PDF /ImageC] >> /Contents " +
            Num(page + 1) + " 0 R >>\nendobj\n") &&
        BeginObject(page + 1) &&
        Put("<< /Length " + Num(content.size()) + " >>\nstream\n" + content + "endstream\nendobj\n") &&
        BeginObject(page + 2) &&
        Put("<< /Type /XObject /Subtype /Image /Width " + Num(APixels.width()) + " /Height " + Num(APixels.height()) +
            " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " + Num(AJpeg.size()) +
            " >>\nstream\n") &&
        Put(AJpeg) && Put("\nendstream\nendobj\n");
    // The page joins the Kids list only when all five writes succeeded.
    if (ok)
        FPageObjects << page;
    return ok;
}

bool TGR32_PdfWriter::Close()
{
    if (!FFile)
        return false;
    QByteArray kids;
    for (const int page : FPageObjects)
        kids += Num(page) + " 0 R ";
    bool ok =
        BeginObject(KCatalog) && Put("<< /Type /Catalog /Pages " + Num(KPages) + " 0 R >>\nendobj\n") &&
        BeginObject(KPages) &&
        Put("<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + Num(FPageObjects.size()) + " >>\nendobj\n") &&
        BeginObject(KInfo) && Put("<< /Title " + TextString(FTitle) + " /Producer (Plimsor) >>\nendobj\n");
    if (!ok)
        return false;
    const qint64 xref = FOffset;
    // Entry 0 is the head of the free list, hence the count + 1. Every entry is 20 bytes: a
    // 10-digit offset, a generation number and a flag.
    QByteArray table = "xref\n0 " + Num(FObjectOffsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : FObjectOffsets)
        table += Num(offset).rightJustified(10, '0') + " 00000 n \n";
    table += "trailer\n<< /Size " + Num(FObjectOffsets.size() + 1) + " /Root " + Num(KCatalog) + " 0 R /Info " +
             Num(KInfo) + " 0 R >>\nstartxref\n" + Num(xref) + "\n%%EOF\n";
    if (!Put(table))
        return false;
    if (!FFile->Commit()) {
        FError = FFile->ErrorString();
        FFile.reset();
        return false;
    }
    FFile.reset();
    return true;
}

void TGR32_PdfWriter::Cancel()
{
    // After Cancel or Close, FFile is null, so calling Cancel again only resets an empty pointer.
    if (FFile)
        FFile->Cancel();
    FFile.reset();
}
