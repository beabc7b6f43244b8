#pragma once

#include "TGR32_ImageEnSaveProp.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

// The file types pages are exported to, by the extension of the chosen name.
enum class TGR32_ExportFormat { None, Jpeg, Png, Bmp, Tga, Tiff, Gif, Webp, Pdf };

// Encoding of one exported page into the bytes of its file, and writing them. The picture is written without
// alpha (an exported page is opaque); JPEG takes the quality, smoothing and optimal-Huffman settings; JPEG, PNG, BMP
// and TIFF carry the resolution. The bytes depend only on the picture and the settings, so that the editor and the
// command-line tool write identical files.
class TGR32_PageEncoder
{
public:
    // By the lower-case extension: jpg/jpeg, png, bmp, tga, tif/tiff, gif, webp, pdf; None for anything else.
    static TGR32_ExportFormat FormatOf(const QString& AFile);
    // The extension written for AFormat ("jpg", "tif" ...), empty for None.
    static QString Extension(TGR32_ExportFormat AFormat);
    // The format's name in messages ("JPEG", "PDF" ...).
    static QString Name(TGR32_ExportFormat AFormat);

    // Whether a picture of ASize can be written as AFormat, checked before any page is painted: every format has
    // the codec's pixel limit, and JPEG (the images of a PDF too), GIF and TGA store each side in 16 bits (65,535);
    // BMP's file size is a 32-bit count. Empty when it can, otherwise the limit ("GIF allows at most 65535
    // pixels a side").
    static QString CheckSize(TGR32_ExportFormat AFormat, QSize ASize);

    // The file's bytes for AImage, with ADpi as the resolution (0: none written). Empty on failure, with AError.
    // Pdf is not encoded here (see TGR32_PdfWriter); its page images are Jpeg. AInRun: one of several pages encoded
    // one after the other (see TZelJpegProps::TablesByLibrary).
    static QByteArray Encode(const QImage& AImage, TGR32_ExportFormat AFormat, const TGR32_ImageEnSaveProp& AProps,
                             int ADpi, QString* AError, bool AInRun = false);
    // Whether AFormat is written as its rows come (EncodeWindow), so that a page need not be painted whole first:
    // JPEG and PNG.
    static bool EncodesRows(TGR32_ExportFormat AFormat);
    // Encode for a picture of AHeight rows that come one window at a time: row y lies in row y mod its height of
    // AWindow (Format_ARGB32) and is read once, in order, after ARowsReady said it is final (as
    // TZelImageCodec::EncodeWindow takes them). The same bytes as Encode of the whole picture. EncodesRows formats
    // only.
    static QByteArray EncodeWindow(const QImage& AWindow, int AHeight, TGR32_ExportFormat AFormat,
                                   const TGR32_ImageEnSaveProp& AProps, int ADpi, QString* AError, bool AInRun,
                                   const std::function<int(int AAtLeast)>& ARowsReady);

    // Writes ABytes to AFile through a partial file renamed over it when complete, so that a failed write (a full
    // disk, a read-only folder) leaves neither a partial file nor a changed target. Missing folders are made.
    static bool WriteFile(const QString& AFile, const QByteArray& ABytes, QString* AError);

private:
    // Encode and EncodeWindow: AImage holds rows y mod its height of a picture of AHeight rows (ARowsReady empty:
    // all of them are there).
    static QByteArray EncodeRows(const QImage& AImage, int AHeight, TGR32_ExportFormat AFormat,
                                 const TGR32_ImageEnSaveProp& AProps, int ADpi, QString* AError, bool AInRun,
                                 const std::function<int(int AAtLeast)>& ARowsReady);
};
