#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// JPEG settings of an encode; the field names are those of the bitmap's JPEG save record.
struct TZelJpegProps {
    int Compress = 80;    // quality 1..100 (values outside are clamped)
    int Smooth = 0;       // smoothing 0..100 before compression
    bool Optimaze = true; // optimal Huffman tables
    // How the optimal tables are made. By default the file is written with the standard tables and its Huffman data
    // rewritten (TZelJpegHuffman), which needs no memory for the picture's coefficients. In a run of pictures of one
    // size (the pages of an export) libjpeg's own way is faster: it keeps every coefficient until the end, but from
    // the second picture on that memory is the one the picture before freed, and its last pass codes from the
    // coefficients, where the rewrite has to decode the data again.
    bool TablesByLibrary = false;
};

// What a decode gives back.
struct TZelImageDecoded {
    QImage Image;          // Format_ARGB32, not premultiplied, upright; null on failure
    bool HasAlpha = false; // the file had an alpha plane (or a transparent colour)
    QString Error;         // why the decode failed; empty on success
    QString Warning;       // set when a damaged file still gave an image (a JPEG that ends early, for instance)
};

// The rows of a decode handed on while it runs, from the decoding thread to one consumer: the image (allocated in
// its final layout, upright) once, then how many rows from the top are final, then the end. Formats that cannot give
// final rows early (EXIF-turned JPEGs, interlaced PNGs, the formats read through Qt) hand on the whole image at the
// end. The consumer may read the final rows, and write them, while the decoder fills the rest.
//
// A consumer that goes through the rows once, top to bottom, may ask for a window (SetWindow before the decode
// starts): decoders that give rows in order then write row y into row y mod N of an image of N rows (the window)
// and wait before reusing a row until the consumer has released it, so a large picture never needs its whole
// pixel memory. The others hand on the whole image as before, which is a window as tall as the picture; so a
// consumer reads row y at Row(y) either way.
class TZelRowFeed
{
public:
    // Decoder side.
    void Begin(const QImage& AImage, bool AHasAlpha);
    // Starts a windowed decode of AWidth x AHeight pixels when the consumer asked for a window shorter than AHeight:
    // AWindow becomes the window's image (the feed's own), and rows are written through RowBuffer. False (AWindow
    // untouched) when the whole image is to be made and handed to Begin; false with AWindow null when the window's
    // memory could not be had.
    bool BeginWindow(int AWidth, int AHeight, bool AHasAlpha, QImage& AWindow);
    // Where the windowed decode writes row AY: waits until the consumer has released the row it replaces; null
    // when the consumer gave up (the decode then stops).
    uchar* RowBuffer(int AY);
    void Rows(int ADone);
    void End(bool AOk);
    bool Begun() const;

    // Consumer side. SetWindow: before the decode, at most ARows rows held at a time (0 or less: the whole image).
    // WaitBegin: false when the decode ended without an image; AImage is the window (or the whole image). Height:
    // the picture's rows (known once begun). WaitRows: the final rows once at least AAtLeast of them (or all the
    // image has, or as many as the window holds past the released rows) are there; -1 when the decode failed first.
    // Release: rows above ARows are no longer needed (their window rows may be decoded into again). Cancel: the
    // consumer stops; a waiting decoder is let go.
    void SetWindow(int ARows);
    bool WaitBegin(QImage& AImage, bool& AHasAlpha);
    int Height() const;
    uchar* Row(int AY) const;
    int WaitRows(int AAtLeast);
    void Release(int ARows);
    void Cancel();

private:
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    QImage FImage;
    uchar* FBits = nullptr;
    qsizetype FStride = 0;
    int FWindowAsked = 0;
    int FWindowRows = 0; // the rows of FImage, or 0 before the beginning
    int FHeight = 0;
    bool FHasAlpha = false;
    bool FBegun = false;
    bool FEnded = false;
    bool FOk = false;
    bool FCancelled = false;
    int FRows = 0;
    int FReleased = 0;
};

// The image codecs of the engine: decoding of image files with EXIF orientation applied, the size of an image from
// its header, and encoding by extension. Everything works on QImage in Format_ARGB32 (the bitmap's pixel layout), so
// the bitmap class and the command-line tool share it. All functions are reentrant: pictures are loaded on worker
// threads.
//
// Decoding, by lower-case extension:
// - ".wmf", ".emf": refused (metafiles have no reader here), with an error text.
// - ".mask", ".frame", ".texture": JPEG whatever the content (the program writes these parts as JPEG).
// - anything else by content: JPEG through libjpeg-turbo (DCT scaling for a size hint, CMYK/YCCK converted,
//   progressive and arithmetic coding; 12-bit files are refused), PNG through libpng (TZelImagePng), JPEG 2000 through OpenJPEG (a reduced resolution
//   level for a size hint), HEIF/HEIC/AVIF through libheif (loaded with the first such file), TGA by the engine's
//   own reader, every other format through the Qt image plugins (BMP, GIF, TIFF, WebP, ICO, ICNS …), and finally by
//   extension when no reader recognises the content.
// A size hint never makes the result smaller than the hint (compared in the displayed orientation); formats without
// a cheap reduced decode ignore it, so callers resample to their exact size themselves.
//
// A JPEG whose data ends early, or that has corrupt entropy-coded data, still gives the part that could be decoded
// (the rest grey, as libjpeg fills it) together with a Warning: a damaged photo is shown damaged rather than
// replaced. A JPEG that ends before its first scan fails, and so does a damaged TGA; the other formats give what
// their reader gives (Qt's GIF reader keeps the decoded part of a cut file, the others mostly fail).
//
// Hardening: an image whose declared size exceeds MaxPixels or whose side exceeds MaxSide is refused as a bad file
// before any pixel memory is allocated (the header's size is checked first; the Qt plugins also run under an
// allocation limit, set process-wide once, that fits MaxPixels at 8 bytes a pixel). A JPEG with more than
// MaxJpegScans progressive scans is refused (scan-count bombs), and so is a Huffman-coded JPEG with fewer bits than
// 8 x 8 blocks (a few bytes that declare a large picture). A PNG is refused when a chunk runs past the end of the
// file (libpng would allocate its declared length first) or when its image data cannot hold the declared pixels; a
// TGA when its pixel data cannot fit in the file.
//
// Encoding goes to a temporary file in the target's folder that replaces the target only when complete, so a
// failed encode leaves neither an empty nor a half-written file, and the result is the encoder's real result (the
// design this replaces reported success as soon as writing was attempted). Missing folders of the target are
// created.
class TZelImageCodec
{
public:
    static constexpr int64_t MaxPixels = 500'000'000;
    static constexpr int MaxSide = 65'535;
    static constexpr int MaxJpegScans = 500;

    // Decodes APath. AHintSize (either side 0 or below: not given) is the size the caller will draw the picture at;
    // a JPEG is then decoded at the largest DCT reduction whose result is still at least that size.
    static bool Decode(const QString& APath, QSize AHintSize, TZelImageDecoded& AResult);
    // The same, handing the rows on to AFeed as they are decoded (AFeed ends in every case).
    static bool Decode(const QString& APath, QSize AHintSize, TZelImageDecoded& AResult, TZelRowFeed& AFeed);
    static TZelImageDecoded Decode(const QString& APath, QSize AHintSize = QSize());

    // The displayed pixel size read from the header without decoding (width and height exchanged for the EXIF
    // orientations 5 to 8); (0, 0) and AError on failure.
    static QSize ReadSize(const QString& APath, QString* AError = nullptr);

    // Writes AImage by APath's lower-case extension:
    //   ".jpg", ".jpeg", ".jpe", ".jfif", ".mask", ".frame", ".texture": JPEG with AProps;
    //   ".png": PNG (fast settings), with alpha when AHasAlpha;  ".bmp": 24-bit, or 32-bit with alpha when AHasAlpha;
    //   ".tga": RLE true colour, 24-bit, or 32-bit with alpha when AHasAlpha;  ".tif", ".tiff": LZW TIFF;
    //   ".gif": 256-colour palette, 1-bit transparency when AHasAlpha;  ".webp": WebP at AProps.Compress.
    // Without AHasAlpha every pixel is written opaque. Unknown extensions fail with an error.
    static bool Encode(const QImage& AImage, bool AHasAlpha, const QString& APath,
                       const TZelJpegProps& AProps = TZelJpegProps(), QString* AError = nullptr);
    // Rows of AImage that are not final yet: before reading row y the encoder calls ARowsReady(y + 1), which returns
    // how many rows from the top are final now (at least y + 1), or a negative number to give up (the encode then
    // fails and writes nothing). JPEG and PNG are written as the rows come; the other formats wait for all of them.
    using TRowsReady = std::function<int(int AAtLeast)>;
    static bool Encode(const QImage& AImage, bool AHasAlpha, const QString& APath, const TZelJpegProps& AProps,
                       QString* AError, const TRowsReady& ARowsReady);
    // The same for a picture of AHeight rows held in a window (AWindow, Format_ARGB32 or Format_RGB32): row y lies
    // in AWindow's row y mod its height, and is read only after ARowsReady said it is final, once, in order. Only
    // JPEG and PNG take a window shorter than the picture (CanEncodeWindow); the others fail.
    static bool EncodeWindow(const QImage& AWindow, int AHeight, bool AHasAlpha, const QString& APath,
                             const TZelJpegProps& AProps, QString* AError, const TRowsReady& ARowsReady);
    static bool CanEncodeWindow(const QString& APath);

    // Whether Encode knows APath's extension.
    static bool CanEncode(const QString& APath);

    // True (and AError empty) when AWidth × AHeight is a size this codec accepts.
    static bool CheckSize(int64_t AWidth, int64_t AHeight, QString* AError = nullptr);

private:
    static bool DecodeTo(const QString& APath, QSize AHintSize, TZelImageDecoded& AResult, TZelRowFeed* AFeed);
};
