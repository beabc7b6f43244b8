#pragma once

#include "TZelImageCodec.h"

#include <QSize>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

class QIODevice;

// JPEG through libjpeg-turbo: decoding with DCT scaling and EXIF orientation, reading the size from the header, and
// encoding with quality, smoothing and optimal Huffman tables. libjpeg's fatal errors come back through a longjmp
// to the function that started the work; everything that lives across it is held in one heap object, so no C++
// destructor is skipped.
class TZelImageJpeg
{
public:
    // Starts with the SOI marker and a marker byte.
    static bool IsJpeg(const uint8_t* AData, size_t ASize);

    // Decodes the bytes; AHint as for TZelImageCodec::Decode. Sets AResult.Image upright, or AResult.Error.
    // With AFeed, an upright file's rows are handed on as they are decoded (AFeed is not ended here).
    static bool Decode(const uint8_t* AData, size_t ASize, QSize AHint, TZelImageDecoded& AResult,
                       TZelRowFeed* AFeed = nullptr);

    // The displayed size from the header (width and height exchanged for EXIF orientations 5 to 8).
    static QSize ReadSize(const uint8_t* AData, size_t ASize, QString* AError);

    // Writes AImage (any format; alpha is ignored) as a baseline JFIF to AOut.
    // ARowsReady and AHeight as for TZelImageCodec::EncodeWindow (ARowsReady may be empty: every row is final;
    // AHeight 0: AImage's height).
    static bool Encode(const QImage& AImage, const TZelJpegProps& AProps, QIODevice& AOut, QString* AError,
                       const TZelImageCodec::TRowsReady& ARowsReady = {}, int AHeight = 0);
};

// A JPEG read a few rows at a time for a reader that goes through them once from the top (a picture shrunk into its
// slot), so that the picture is never whole in memory: the rows are decoded as they are asked for, rows and columns
// the reader does not want are not converted, the rows below the last one asked for are not decoded at all, and the
// file's bytes already read leave memory. The pixels are those TZelImageJpeg::Decode gives with the same hint.
// Only upright baseline files in Y'CbCr or greyscale are read so; Open refuses the others (the caller decodes them
// whole).
class TZelJpegRows
{
public:
    TZelJpegRows();
    ~TZelJpegRows();
    TZelJpegRows(const TZelJpegRows&) = delete;
    TZelJpegRows& operator=(const TZelJpegRows&) = delete;

    // Opens APath and starts the decode at the DCT reduction Decode would choose for AHint. False when the file is
    // not one read this way, or cannot be read.
    bool Open(const QString& APath, QSize AHint);
    // The decoded size.
    QSize Size() const;
    // Only the columns [AFirst, AEnd) are wanted (those around them may be converted too); before the first Row.
    void SetColumns(int AFirst, int AEnd);
    // Row AY: Size().width() pixels in the layout of Format_ARGB32 of which the columns told are valid; null when
    // the row cannot be given (a decoding error, or a row more than a few rows above the last one given).
    const uint8_t* Row(int AY);

private:
    struct TState;
    std::unique_ptr<TState> F;
};
