#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>

#include <memory>

class TZelAtomicFile;

// A PDF file of whole-page pictures, written as the pages come: each page is one JPEG image (embedded as it is,
// DCTDecode, never decoded and packed again) drawn over the whole page. Only the page being added is held in
// memory. The file goes through a partial file that becomes the target in Close; Cancel, a failure or destruction
// before Close leaves the target as it was.
//
// The output depends only on the pages and the title (no dates, no random identifiers), so the same export gives
// the same bytes.
class TGR32_PdfWriter
{
public:
    TGR32_PdfWriter();
    ~TGR32_PdfWriter();
    TGR32_PdfWriter(const TGR32_PdfWriter&) = delete;
    TGR32_PdfWriter& operator=(const TGR32_PdfWriter&) = delete;

    // Starts the file AFile (its folder must exist) with the document title ATitle.
    bool Open(const QString& AFile, const QString& ATitle);
    // Adds a page of APoints (1/72 inch) showing the JPEG AJpeg of APixels pixels (3 components, as our JPEG writer
    // makes them).
    bool AddPage(QSize APoints, const QByteArray& AJpeg, QSize APixels);
    // Writes the page tree, the document information and the cross-reference table, and makes the file the target.
    bool Close();
    void Cancel();

    const QString& ErrorString() const { return FError; }

    // Text as a PDF string: literal for printable ASCII, UTF-16BE with a byte order mark in hex otherwise.
    static QByteArray TextString(const QString& AText);

private:
    bool Put(const QByteArray& AData);
    // Starts object ANumber at the current offset.
    bool BeginObject(int ANumber);

    std::unique_ptr<TZelAtomicFile> FFile;
    QString FError;
    QString FTitle;
    qint64 FOffset = 0;
    QList<qint64> FObjectOffsets; // by object number - 1
    QList<int> FPageObjects;
};
