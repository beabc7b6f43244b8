#include "TZelImageJpeg.h"
#include "ZelPixelMemory.h"

#include "TZelImageExif.h"
#include "TZelJpegHuffman.h"

#include <QFile>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE KArgbSpace = JCS_EXT_BGRA; // a QRgb word in memory, low byte first
constexpr J_COLOR_SPACE KXrgbSpace = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE KArgbSpace = JCS_EXT_ARGB;
constexpr J_COLOR_SPACE KXrgbSpace = JCS_EXT_XRGB;
#endif

// The memory libjpeg may take for its own buffers (coefficient arrays of progressive files); beyond it the decode
// fails instead of allocating.
constexpr long KMaxLibMemory = long(TZelImageCodec::MaxPixels) * 8;

struct TJpegError {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX] = {};
    char FirstWarning[JMSG_LENGTH_MAX] = {};
    int Warnings = 0;
};

void ErrorExit(j_common_ptr AInfo)
{
    auto* err = reinterpret_cast<TJpegError*>(AInfo->err);
    (*AInfo->err->format_message)(AInfo, err->Message);
    std::longjmp(err->Jump, 1);
}

// Warnings (level -1) are counted and the first one kept; trace messages are dropped. Nothing is printed.
void EmitMessage(j_common_ptr AInfo, int ALevel)
{
    if (ALevel >= 0)
        return;
    auto* err = reinterpret_cast<TJpegError*>(AInfo->err);
    if (err->Warnings++ == 0)
        (*AInfo->err->format_message)(AInfo, err->FirstWarning);
}

void OutputMessage(j_common_ptr) {}

void ProgressMonitor(j_common_ptr AInfo)
{
    if (!AInfo->is_decompressor)
        return;
    auto* info = reinterpret_cast<j_decompress_ptr>(AInfo);
    if (info->input_scan_number > TZelImageCodec::MaxJpegScans) {
        auto* err = reinterpret_cast<TJpegError*>(AInfo->err);
        std::snprintf(err->Message, sizeof(err->Message), "more than %d progressive scans",
                      TZelImageCodec::MaxJpegScans);
        std::longjmp(err->Jump, 1);
    }
}

void InitError(TJpegError& AError)
{
    jpeg_std_error(&AError.Pub);
    AError.Pub.error_exit = ErrorExit;
    AError.Pub.emit_message = EmitMessage;
    AError.Pub.output_message = OutputMessage;
}

// Everything a decode keeps across libjpeg calls; lives on the heap so that the longjmp skips no destructor.
struct TJpegDecoder {
    jpeg_decompress_struct Info = {};
    TJpegError Err;
    jpeg_progress_mgr Progress = {};
    bool Created = false;
    bool RowsDone = false;
    int Orientation = 1;
    TZelRowFeed* Feed = nullptr;
    QImage Image;
    std::vector<uint8_t> Row;
    std::vector<JSAMPROW> Rows;
    QString Error;

    ~TJpegDecoder()
    {
        if (Created)
            jpeg_destroy_decompress(&Info);
    }
};

// The CMYK and YCCK files of print software store inverted values when they carry an Adobe marker.
void CmykToArgb(const uint8_t* ACmyk, QRgb* AOut, int AWidth, bool AInverted)
{
    for (int x = 0; x < AWidth; ++x, ACmyk += 4) {
        int c = ACmyk[0], m = ACmyk[1], y = ACmyk[2], k = ACmyk[3];
        if (!AInverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        AOut[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

// A JPEG file read in pieces as the decoder asks: the bytes pass through a small buffer, and nothing of the file
// stays in the process's memory (a mapping would keep every page read, or whole huge pages of a cached file, until
// given back). A file that ends early ends as it would from memory: a warning and an end marker.
struct TJpegFileSource {
    jpeg_source_mgr Pub = {};
    QFile* File = nullptr;
    std::vector<uint8_t> Buffer;
    JOCTET EndMarker[2] = {0xFF, JPEG_EOI};

    static TJpegFileSource& Of(j_decompress_ptr AInfo) { return *reinterpret_cast<TJpegFileSource*>(AInfo->src); }

    static void Init(j_decompress_ptr) {}

    static boolean Fill(j_decompress_ptr AInfo)
    {
        TJpegFileSource& source = Of(AInfo);
        const qint64 got =
            source.File->read(reinterpret_cast<char*>(source.Buffer.data()), qint64(source.Buffer.size()));
        if (got <= 0) {
            WARNMS(AInfo, JWRN_JPEG_EOF);
            source.Pub.next_input_byte = source.EndMarker;
            source.Pub.bytes_in_buffer = 2;
            return TRUE;
        }
        source.Pub.next_input_byte = source.Buffer.data();
        source.Pub.bytes_in_buffer = size_t(got);
        return TRUE;
    }

    static void Skip(j_decompress_ptr AInfo, long ACount)
    {
        TJpegFileSource& source = Of(AInfo);
        if (ACount <= 0)
            return;
        if (size_t(ACount) <= source.Pub.bytes_in_buffer) {
            source.Pub.next_input_byte += ACount;
            source.Pub.bytes_in_buffer -= size_t(ACount);
            return;
        }
        // Past the buffer: the file moves on, and the next read starts there.
        const qint64 ahead = qint64(ACount) - qint64(source.Pub.bytes_in_buffer);
        source.Pub.bytes_in_buffer = 0;
        if (!source.File->seek(source.File->pos() + std::min(ahead, source.File->size() - source.File->pos())))
            source.File->seek(source.File->size());
        Fill(AInfo);
    }

    static void Term(j_decompress_ptr) {}

    void Attach(j_decompress_ptr AInfo, QFile& AFile)
    {
        File = &AFile;
        Buffer.resize(size_t(128) << 10);
        Pub.init_source = Init;
        Pub.fill_input_buffer = Fill;
        Pub.skip_input_data = Skip;
        Pub.resync_to_restart = jpeg_resync_to_restart;
        Pub.term_source = Term;
        AInfo->src = &Pub;
    }
};

// Creates the decompressor, with its source set by ASource. Called after setjmp.
template <typename TSource>
void CreateDecompress(TJpegDecoder& AD, TSource ASource)
{
    AD.Info.err = &AD.Err.Pub;
    jpeg_create_decompress(&AD.Info);
    AD.Created = true;
    AD.Info.mem->max_memory_to_use = KMaxLibMemory;
    AD.Progress.progress_monitor = ProgressMonitor;
    AD.Info.progress = &AD.Progress;
    ASource(AD.Info);
}

// Reads the header and the EXIF orientation of a file ASize bytes long. Called after setjmp.
void ReadHeader(TJpegDecoder& AD, size_t ASize)
{
    jpeg_save_markers(&AD.Info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&AD.Info, TRUE);
    // The first APP1 segment that holds EXIF (XMP packets are APP1 segments too).
    for (jpeg_saved_marker_ptr m = AD.Info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::equal(m->data, m->data + 6, "Exif\0\0")) {
            AD.Orientation = TZelImageExif::Orientation(m->data, m->data_length);
            break;
        }
    if (!TZelImageCodec::CheckSize(AD.Info.image_width, AD.Info.image_height, &AD.Error))
        ERREXIT(&AD.Info, JERR_IMAGE_TOO_BIG);
    // Huffman coding spends at least one bit on every 8 x 8 block of the first component: a file smaller than that
    // declares a size it cannot hold (a bomb of a few bytes would otherwise become a grey image of that size).
    const uint64_t blocks = (uint64_t(AD.Info.image_width) + 7) / 8 * ((uint64_t(AD.Info.image_height) + 7) / 8);
    if (!AD.Info.arith_code && uint64_t(ASize) * 8 < blocks) {
        AD.Error = QStringLiteral("JPEG: %1 bytes cannot hold the declared %2 x %3 pixels")
                       .arg(ASize)
                       .arg(AD.Info.image_width)
                       .arg(AD.Info.image_height);
        ERREXIT(&AD.Info, JERR_IMAGE_TOO_BIG);
    }
}

// Creates the decompressor over the file held in memory and reads its header. Called after setjmp.
void StartHeader(TJpegDecoder& AD, const uint8_t* AData, size_t ASize)
{
    CreateDecompress(
        AD, [&](jpeg_decompress_struct& AInfo) { jpeg_mem_src(&AInfo, AData, static_cast<unsigned long>(ASize)); });
    ReadHeader(AD, ASize);
}

// The largest reduction whose result still covers the hint, compared in the displayed orientation.
void ChooseScale(TJpegDecoder& AD, QSize AHint)
{
    if (AHint.width() <= 0 || AHint.height() <= 0)
        return;
    jpeg_decompress_struct& info = AD.Info;
    if (TZelImageExif::SwapsSides(AD.Orientation))
        AHint.transpose();
    for (unsigned num = 1; num <= 8; ++num) {
        info.scale_num = num;
        info.scale_denom = 8;
        jpeg_calc_output_dimensions(&info);
        if (info.output_width >= unsigned(AHint.width()) && info.output_height >= unsigned(AHint.height()))
            break;
    }
}

// The decode after the header. Runs under the caller's setjmp; holds no object with a destructor across libjpeg
// calls.
void DecodeBody(TJpegDecoder& AD, QSize AHint)
{
    jpeg_decompress_struct& info = AD.Info;
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : KArgbSpace;
    ChooseScale(AD, AHint);
    jpeg_start_decompress(&info);
    // Rows stored as they are displayed can be handed on as they come (the feed shares the pixels: bits() is taken
    // before, so nothing detaches), and into a window of rows when the consumer asked for one.
    TZelRowFeed* feed = AD.Orientation >= 2 && AD.Orientation <= 8 ? nullptr : AD.Feed;
    const bool windowed = feed && feed->BeginWindow(int(info.output_width), int(info.output_height), false, AD.Image);
    if (!windowed)
        AD.Image = NewPixelImage(int(info.output_width), int(info.output_height));
    if (AD.Image.isNull()) {
        AD.Error =
            QStringLiteral("JPEG: not enough memory for %1 x %2 pixels").arg(info.output_width).arg(info.output_height);
        ERREXIT(&info, JERR_OUT_OF_MEMORY);
    }
    // A window is shared with the feed, which gives its rows (bits() would copy it).
    uchar* bits = windowed ? nullptr : AD.Image.bits();
    const qsizetype stride = AD.Image.bytesPerLine();
    if (feed && !windowed)
        feed->Begin(AD.Image, false);
    // Where row AY goes; null when the consumer of a window gave up.
    auto rowOf = [&](JDIMENSION AY) {
        if (!windowed)
            return bits + AY * stride;
        uchar* row = feed->RowBuffer(int(AY));
        if (!row) {
            AD.Error = QStringLiteral("JPEG: the reader of the rows stopped");
            ERREXIT(&info, JERR_INPUT_EOF);
        }
        return row;
    };
    if (cmyk) {
        AD.Row.resize(size_t(info.output_width) * 4);
        JSAMPROW row = AD.Row.data();
        while (info.output_scanline < info.output_height) {
            const JDIMENSION y = info.output_scanline;
            if (jpeg_read_scanlines(&info, &row, 1) != 1)
                break;
            CmykToArgb(AD.Row.data(), reinterpret_cast<QRgb*>(rowOf(y)), int(info.output_width), info.saw_Adobe_marker);
            if (feed)
                feed->Rows(int(info.output_scanline));
        }
    } else {
        AD.Rows.resize(size_t(std::max(1, info.rec_outbuf_height)));
        while (info.output_scanline < info.output_height) {
            const JDIMENSION y = info.output_scanline;
            const JDIMENSION n = std::min<JDIMENSION>(JDIMENSION(AD.Rows.size()), info.output_height - y);
            for (JDIMENSION i = 0; i < n; ++i)
                AD.Rows[i] = rowOf(y + i);
            if (jpeg_read_scanlines(&info, AD.Rows.data(), n) == 0)
                break;
            if (feed)
                feed->Rows(int(info.output_scanline));
        }
    }
    AD.RowsDone = info.output_scanline == info.output_height;
    if (!AD.RowsDone) {
        AD.Error = QStringLiteral("JPEG: the decoder stopped before the last row");
        ERREXIT(&info, JERR_INPUT_EOF);
    }
    jpeg_finish_decompress(&info);
}

QString LibMessage(const char* AText)
{
    return QStringLiteral("JPEG: ") + QString::fromLatin1(AText);
}

// With optimal Huffman tables the file is made in memory with the standard ones and rewritten (TZelJpegHuffman)
// rather than by libjpeg, which would hold every coefficient of the picture until the end. For a large picture the
// rewrite's first pass, which counts the symbols, runs on a thread of its own as the file grows, so that only the
// second pass is left once the encoder is done.
class TStandardFile
{
public:
    // AExpected: the bytes the file is thought to take at most; the counting runs beside the encoder only while the
    // file stays within them (the memory is reserved, not touched, so generous is free).
    void Begin(size_t AExpected, bool ABeside)
    {
        try {
            FData.reserve(AExpected);
            if (ABeside) {
                FRewrite = std::make_unique<TZelJpegHuffman>();
                FCounter = std::thread([this, base = FData.data()] { CountBeside(base); });
            }
        } catch (const std::exception&) {
            // No room to reserve or no thread to be had: the file grows as it is written and is counted at the end.
            FRewrite.reset();
        }
    }
    void Append(const uint8_t* AData, size_t ASize)
    {
        if (FCounter.joinable() && FData.size() + ASize > FData.capacity()) {
            // The file outgrows its reserve: the counter stops before the bytes move, and counts anew at the end.
            Stop();
            FRewrite.reset();
        }
        FData.insert(FData.end(), AData, AData + ASize);
        if (FCounter.joinable()) {
            std::lock_guard lock(FMutex);
            FPublished = FData.size();
        }
        FChanged.notify_one();
    }
    // The rewritten file, or the standard one should the rewrite refuse it (it takes every file this encoder makes).
    const std::vector<uint8_t>& Finish()
    {
        if (FCounter.joinable()) {
            {
                std::lock_guard lock(FMutex);
                FDone = true;
            }
            FChanged.notify_one();
            FCounter.join();
        }
        const bool rewritten = FRewrite && FCounted ? FRewrite->Write(FData.data(), FData.size(), FOptimized)
                                                    : TZelJpegHuffman::Optimize(FData.data(), FData.size(), FOptimized);
        return rewritten ? FOptimized : FData;
    }
    ~TStandardFile() { Stop(); }

private:
    void Stop()
    {
        if (!FCounter.joinable())
            return;
        {
            std::lock_guard lock(FMutex);
            FStop = true;
        }
        FChanged.notify_one();
        FCounter.join();
    }
    void CountBeside(const uint8_t* ABase)
    {
        constexpr size_t KStep = size_t(1) << 18;
        size_t seen = 0;
        for (;;) {
            size_t available = 0;
            bool done = false;
            {
                std::unique_lock lock(FMutex);
                FChanged.wait(lock, [&] { return FStop || FDone || FPublished >= seen + KStep; });
                if (FStop)
                    return;
                available = FPublished;
                done = FDone;
            }
            if (!FRewrite->Count(ABase, available, done))
                return;
            seen = available;
            if (done) {
                FCounted = true;
                return;
            }
        }
    }

    std::vector<uint8_t> FData;
    std::vector<uint8_t> FOptimized;
    std::unique_ptr<TZelJpegHuffman> FRewrite;
    std::thread FCounter;
    std::mutex FMutex;
    std::condition_variable FChanged;
    size_t FPublished = 0;
    bool FDone = false;
    bool FStop = false;
    bool FCounted = false; // written by the counter, read after it is joined
};

// Sends libjpeg's output to a QIODevice in blocks.
struct TJpegEncoder {
    jpeg_compress_struct Info = {};
    TJpegError Err;
    jpeg_destination_mgr Dest = {};
    QIODevice* Out = nullptr;
    std::vector<JOCTET> Buffer = std::vector<JOCTET>(1 << 16);
    bool Collect = false; // made in Standard, see TStandardFile
    TStandardFile Standard;
    bool Created = false;
    bool WriteFailed = false;
    bool RowsMissing = false;
    QImage Source;
    int Height = 0; // the picture's rows; Source holds row y in its row y mod its height
    const TZelImageCodec::TRowsReady* RowsReady = nullptr;

    ~TJpegEncoder()
    {
        if (Created)
            jpeg_destroy_compress(&Info);
    }
};

void DestInit(j_compress_ptr AInfo)
{
    auto* e = reinterpret_cast<TJpegEncoder*>(AInfo->client_data);
    e->Dest.next_output_byte = e->Buffer.data();
    e->Dest.free_in_buffer = e->Buffer.size();
}

// Hands N bytes of the buffer on: to the device, or to the file in memory.
bool DestFlush(TJpegEncoder& AE, size_t AN)
{
    if (AE.Collect) {
        AE.Standard.Append(AE.Buffer.data(), AN);
        return true;
    }
    return AE.Out->write(reinterpret_cast<const char*>(AE.Buffer.data()), qint64(AN)) == qint64(AN);
}

boolean DestEmpty(j_compress_ptr AInfo)
{
    auto* e = reinterpret_cast<TJpegEncoder*>(AInfo->client_data);
    if (!DestFlush(*e, e->Buffer.size())) {
        e->WriteFailed = true;
        ERREXIT(AInfo, JERR_FILE_WRITE);
    }
    DestInit(AInfo);
    return TRUE;
}

void DestTerm(j_compress_ptr AInfo)
{
    auto* e = reinterpret_cast<TJpegEncoder*>(AInfo->client_data);
    const size_t n = e->Buffer.size() - e->Dest.free_in_buffer;
    if (n > 0 && !DestFlush(*e, n)) {
        e->WriteFailed = true;
        ERREXIT(AInfo, JERR_FILE_WRITE);
    }
}

// The encode. Runs under the caller's setjmp, like DecodeBody.
void EncodeBody(TJpegEncoder& AE, const TZelJpegProps& AProps)
{
    jpeg_compress_struct& info = AE.Info;
    info.err = &AE.Err.Pub;
    jpeg_create_compress(&info);
    AE.Created = true;
    info.client_data = &AE;
    AE.Dest.init_destination = DestInit;
    AE.Dest.empty_output_buffer = DestEmpty;
    AE.Dest.term_destination = DestTerm;
    info.dest = &AE.Dest;
    info.image_width = JDIMENSION(AE.Source.width());
    info.image_height = JDIMENSION(AE.Height);
    info.input_components = 4;
    info.in_color_space = KXrgbSpace;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(AProps.Compress, 1, 100), TRUE);
    info.smoothing_factor = std::clamp(AProps.Smooth, 0, 100);
    info.optimize_coding = AProps.Optimaze && AProps.TablesByLibrary ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    const uchar* bits = AE.Source.constBits();
    const qsizetype stride = AE.Source.bytesPerLine();
    const JDIMENSION windowRows = JDIMENSION(AE.Source.height());
    JDIMENSION ready = AE.RowsReady && *AE.RowsReady ? 0 : info.image_height;
    while (info.next_scanline < info.image_height) {
        if (info.next_scanline >= ready) {
            const int now = (*AE.RowsReady)(int(info.next_scanline) + 1);
            if (now <= int(info.next_scanline)) {
                AE.RowsMissing = true;
                ERREXIT(&info, JERR_INPUT_EOF);
            }
            ready = JDIMENSION(now);
        }
        // libjpeg takes non-const rows but only reads them.
        JSAMPROW row = const_cast<uchar*>(bits + (info.next_scanline % windowRows) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
}

} // namespace

bool TZelImageJpeg::IsJpeg(const uint8_t* AData, size_t ASize)
{
    return ASize >= 3 && AData[0] == 0xFF && AData[1] == 0xD8 && AData[2] == 0xFF;
}

bool TZelImageJpeg::Decode(const uint8_t* AData, size_t ASize, QSize AHint, TZelImageDecoded& AResult,
                           TZelRowFeed* AFeed)
{
    AResult = TZelImageDecoded();
    const auto holder = std::make_unique<TJpegDecoder>();
    TJpegDecoder& d = *holder;
    d.Feed = AFeed;
    InitError(d.Err);
    if (setjmp(d.Err.Jump) == 0) {
        StartHeader(d, AData, ASize);
        DecodeBody(d, AHint);
    } else if (!d.RowsDone) {
        AResult.Error = d.Error.isEmpty() ? LibMessage(d.Err.Message) : d.Error;
        return false;
    } else {
        // Every row was delivered and only the end of the file was bad: the image stands.
        d.Err.Warnings++;
        if (!d.Err.FirstWarning[0])
            std::copy(d.Err.Message, d.Err.Message + JMSG_LENGTH_MAX, d.Err.FirstWarning);
    }
    if (d.Err.Warnings > 0)
        AResult.Warning = LibMessage(d.Err.FirstWarning);
    AResult.Image = TZelImageExif::Apply(std::move(d.Image), d.Orientation);
    if (AResult.Image.isNull()) {
        AResult.Error = QStringLiteral("JPEG: not enough memory to turn the image upright");
        return false;
    }
    return true;
}

QSize TZelImageJpeg::ReadSize(const uint8_t* AData, size_t ASize, QString* AError)
{
    const auto holder = std::make_unique<TJpegDecoder>();
    TJpegDecoder& d = *holder;
    InitError(d.Err);
    if (setjmp(d.Err.Jump) != 0) {
        if (AError)
            *AError = d.Error.isEmpty() ? LibMessage(d.Err.Message) : d.Error;
        return QSize(0, 0);
    }
    StartHeader(d, AData, ASize);
    QSize size(int(d.Info.image_width), int(d.Info.image_height));
    if (TZelImageExif::SwapsSides(d.Orientation))
        size.transpose();
    return size;
}

bool TZelImageJpeg::Encode(const QImage& AImage, const TZelJpegProps& AProps, QIODevice& AOut, QString* AError,
                           const TZelImageCodec::TRowsReady& ARowsReady, int AHeight)
{
    if (AImage.isNull() || AImage.width() < 1 || AImage.height() < 1) {
        if (AError)
            *AError = QStringLiteral("JPEG: the image is empty");
        return false;
    }
    const auto holder = std::make_unique<TJpegEncoder>();
    TJpegEncoder& e = *holder;
    InitError(e.Err);
    const bool direct = AImage.format() == QImage::Format_ARGB32 || AImage.format() == QImage::Format_RGB32;
    const int height = AHeight > 0 ? AHeight : AImage.height();
    // A picture to convert is converted whole, once all its rows are there; a window of rows is never converted.
    if (!direct && height != AImage.height()) {
        if (AError)
            *AError = QStringLiteral("JPEG: a window of rows must hold 32-bit pixels");
        return false;
    }
    if (!direct && ARowsReady && ARowsReady(AImage.height()) < AImage.height()) {
        if (AError)
            *AError = QStringLiteral("JPEG: the picture's rows did not come");
        return false;
    }
    e.Source = direct ? AImage : AImage.convertToFormat(QImage::Format_RGB32);
    e.Height = height;
    e.Collect = AProps.Optimaze && !AProps.TablesByLibrary;
    if (e.Collect) {
        // Two bytes a pixel hold a photo even at quality 100 (a larger file is counted at the end); the counter
        // thread pays from a megapixel on.
        const size_t pixels = size_t(AImage.width()) * size_t(height);
        e.Standard.Begin(2 * pixels + (size_t(1) << 16), pixels >= (size_t(1) << 20));
    }
    e.Out = &AOut;
    e.RowsReady = &ARowsReady;
    if (setjmp(e.Err.Jump) != 0) {
        if (AError)
            *AError = e.RowsMissing   ? QStringLiteral("JPEG: the picture's rows did not come")
                      : e.WriteFailed ? QStringLiteral("JPEG: cannot write: ") + AOut.errorString()
                                      : LibMessage(e.Err.Message);
        return false;
    }
    EncodeBody(e, AProps);
    if (!e.Collect)
        return true;
    const std::vector<uint8_t>& file = e.Standard.Finish();
    if (AOut.write(reinterpret_cast<const char*>(file.data()), qint64(file.size())) != qint64(file.size())) {
        if (AError)
            *AError = QStringLiteral("JPEG: cannot write: ") + AOut.errorString();
        return false;
    }
    return true;
}

// --- rows on demand ------------------------------------------------------------------------------------------------

struct TZelJpegRows::TState {
    QFile File;
    TJpegFileSource Source;
    TJpegDecoder Decoder;
    bool Started = false;
    bool Failed = false;
    int Width = 0, Height = 0;
    int CropX = 0; // first decoded column (the decoder's crop), 0 when all are
    int CropW = 0;
    int Next = 0;              // the next row the decoder gives
    int Kept = 0;              // rows held: [Next - Kept, Next)
    int Capacity = 0;          // rows the ring holds
    std::vector<uint8_t> Ring; // Capacity rows of Width pixels; row y in slot y mod Capacity
    std::vector<JSAMPROW> Batch;

    uint8_t* Slot(int AY) { return Ring.data() + size_t(AY % Capacity) * size_t(Width) * 4; }
};

TZelJpegRows::TZelJpegRows() : F(std::make_unique<TState>()) {}

TZelJpegRows::~TZelJpegRows() = default;

bool TZelJpegRows::Open(const QString& APath, QSize AHint)
{
    TState& s = *F;
    s.File.setFileName(APath);
    if (!s.File.open(QIODevice::ReadOnly) || s.File.size() <= 0)
        return false;
    uint8_t magic[3] = {};
    if (s.File.peek(reinterpret_cast<char*>(magic), 3) != 3 || !TZelImageJpeg::IsJpeg(magic, 3))
        return false;
    TJpegDecoder& d = s.Decoder;
    InitError(d.Err);
    if (setjmp(d.Err.Jump) != 0)
        return false;
    CreateDecompress(d, [&](jpeg_decompress_struct& AInfo) { s.Source.Attach(&AInfo, s.File); });
    ReadHeader(d, size_t(s.File.size()));
    jpeg_decompress_struct& info = d.Info;
    const bool turned = d.Orientation >= 2 && d.Orientation <= 8;
    const bool plain = info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_GRAYSCALE;
    if (turned || !plain || info.progressive_mode || jpeg_has_multiple_scans(&info))
        return false;
    info.out_color_space = KArgbSpace;
    ChooseScale(d, AHint);
    jpeg_start_decompress(&info);
    s.Started = true;
    s.Width = int(info.output_width);
    s.Height = int(info.output_height);
    return s.Width > 0 && s.Height > 0;
}

QSize TZelJpegRows::Size() const
{
    return F->Started ? QSize(F->Width, F->Height) : QSize();
}

void TZelJpegRows::SetColumns(int AFirst, int AEnd)
{
    TState& s = *F;
    if (!s.Started || s.Failed || s.Next > 0 || s.Capacity > 0)
        return;
    // A margin keeps the wanted columns clear of the crop's edges, where the chroma upsampling lacks neighbours.
    constexpr int KMargin = 16;
    const int first = std::clamp(AFirst - KMargin, 0, s.Width), end = std::clamp(AEnd + KMargin, first, s.Width);
    if (first == 0 && end == s.Width)
        return;
    s.CropX = first;
    s.CropW = end - first;
    TJpegDecoder& d = s.Decoder;
    if (setjmp(d.Err.Jump) != 0) {
        s.Failed = true;
        return;
    }
    JDIMENSION x = JDIMENSION(s.CropX), w = JDIMENSION(s.CropW);
    jpeg_crop_scanline(&d.Info, &x, &w);
    s.CropX = int(x);
}

const uint8_t* TZelJpegRows::Row(int AY)
{
    TState& s = *F;
    if (!s.Started || s.Failed || AY < 0 || AY >= s.Height)
        return nullptr;
    if (s.Capacity == 0) {
        // Room for the decoder's batch and for the few rows a filter's first taps look back.
        const int batch = std::max(1, s.Decoder.Info.rec_outbuf_height);
        s.Capacity = batch + 16;
        s.Ring.resize(size_t(s.Capacity) * size_t(s.Width) * 4);
        s.Batch.resize(size_t(batch));
    }
    if (AY < s.Next - s.Kept)
        return nullptr;
    if (AY < s.Next)
        return s.Slot(AY);
    TJpegDecoder& d = s.Decoder;
    jpeg_decompress_struct& info = d.Info;
    if (setjmp(d.Err.Jump) != 0) {
        s.Failed = true;
        return nullptr;
    }
    // Rows far below are skipped to a few rows above the one asked for (skipped rows are not converted).
    constexpr int KBefore = 8;
    if (AY - KBefore > s.Next) {
        const JDIMENSION skipped = jpeg_skip_scanlines(&info, JDIMENSION(AY - KBefore - s.Next));
        s.Next = int(info.output_scanline);
        s.Kept = 0;
        if (skipped == 0 || s.Next > AY - KBefore) {
            s.Failed = true;
            return nullptr;
        }
    }
    while (s.Next <= AY) {
        const int n = std::min(int(s.Batch.size()), s.Height - s.Next);
        for (int i = 0; i < n; ++i)
            s.Batch[size_t(i)] = s.Slot(s.Next + i) + size_t(s.CropX) * 4;
        const JDIMENSION got = jpeg_read_scanlines(&info, s.Batch.data(), JDIMENSION(n));
        if (got == 0) {
            s.Failed = true;
            return nullptr;
        }
        s.Next += int(got);
        s.Kept = std::min(s.Capacity - int(s.Batch.size()), s.Kept + int(got));
    }
    return s.Slot(AY);
}
