#include "TZelImageJpeg.h"
#include "TZelJpegHuffman.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// A photo-like picture: smooth gradients, sharp edges and noise, so that every code length occurs.
QImage Picture(int AWidth, int AHeight, quint32 ASeed)
{
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    QRandomGenerator random(ASeed);
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x) {
            const int noise = int(random.bounded(48)) - 24;
            const int edge = (x / 13 + y / 7) % 3 == 0 ? 90 : 0;
            image.setPixel(x, y,
                           qRgb(std::clamp(x * 255 / AWidth + noise, 0, 255),
                                std::clamp(y * 255 / AHeight + edge, 0, 255),
                                std::clamp(128 + noise * 3 - edge, 0, 255)));
        }
    return image;
}

struct TErrorJump {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
};

enum TLayout { jlColour420, jlColour444, jlGrey, jlProgressive, jlRestarts };

// libjpeg's own file for AImage, with its optimal tables or with the standard ones; empty when libjpeg fails.
std::vector<uint8_t> LibJpeg(const QImage& AImage, int AQuality, bool AOptimal, TLayout ALayout)
{
    jpeg_compress_struct info{};
    TErrorJump err;
    info.err = jpeg_std_error(&err.Pub);
    err.Pub.error_exit = [](j_common_ptr AInfo) { std::longjmp(reinterpret_cast<TErrorJump*>(AInfo->err)->Jump, 1); };
    unsigned char* data = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> result;
    if (setjmp(err.Jump) == 0) {
        jpeg_create_compress(&info);
        jpeg_mem_dest(&info, &data, &size);
        info.image_width = JDIMENSION(AImage.width());
        info.image_height = JDIMENSION(AImage.height());
        const bool grey = ALayout == jlGrey;
        info.input_components = grey ? 1 : 3;
        info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, AQuality, TRUE);
        if (ALayout == jlColour444)
            info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
        if (ALayout == jlProgressive)
            jpeg_simple_progression(&info);
        if (ALayout == jlRestarts)
            info.restart_interval = 4;
        info.optimize_coding = AOptimal ? TRUE : FALSE;
        jpeg_start_compress(&info, TRUE);
        std::vector<uint8_t> row(size_t(AImage.width()) * 3);
        while (info.next_scanline < info.image_height) {
            const QRgb* line = reinterpret_cast<const QRgb*>(AImage.constScanLine(int(info.next_scanline)));
            for (int x = 0; x < AImage.width(); ++x) {
                if (grey) {
                    row[size_t(x)] = uint8_t(qGray(line[x]));
                } else {
                    row[size_t(x) * 3] = uint8_t(qRed(line[x]));
                    row[size_t(x) * 3 + 1] = uint8_t(qGreen(line[x]));
                    row[size_t(x) * 3 + 2] = uint8_t(qBlue(line[x]));
                }
            }
            JSAMPROW rows[1] = {row.data()};
            jpeg_write_scanlines(&info, rows, 1);
        }
        jpeg_finish_compress(&info);
        result.assign(data, data + size);
    }
    jpeg_destroy_compress(&info);
    free(data);
    return result;
}

// The rewrite of libjpeg's file with the standard tables is libjpeg's file with optimal tables, byte for byte: the
// same coefficients, the same tables, the same padding. Sizes that leave partial MCUs, one component (blocks in rows
// rather than MCUs), full-resolution chroma, and qualities from coarse (long runs of zeros) to 100 (long codes).
TEST(TZelJpegHuffman, RewritesTheStandardTablesIntoLibjpegsOptimalFile)
{
    const struct {
        int Width, Height, Quality;
        TLayout Layout;
    } cases[] = {
        {203, 117, 80, jlColour420}, {64, 48, 10, jlColour420}, {97, 61, 100, jlColour420}, {1, 1, 80, jlColour420},
        {150, 33, 90, jlColour444},  {131, 77, 75, jlGrey},     {17, 300, 30, jlGrey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height << " q" << c.Quality << " layout " << c.Layout);
        const QImage image = Picture(c.Width, c.Height, quint32(c.Width * 31 + c.Height));
        const std::vector<uint8_t> standard = LibJpeg(image, c.Quality, false, c.Layout);
        const std::vector<uint8_t> optimal = LibJpeg(image, c.Quality, true, c.Layout);
        ASSERT_FALSE(standard.empty());
        std::vector<uint8_t> rewritten;
        ASSERT_TRUE(TZelJpegHuffman::Optimize(standard.data(), standard.size(), rewritten));
        EXPECT_EQ(rewritten, optimal);
        // Coded again in two halves side by side, joined within a byte.
        TZelJpegHuffman halves(1);
        ASSERT_TRUE(halves.Count(standard.data(), standard.size(), true));
        ASSERT_TRUE(halves.Write(standard.data(), standard.size(), rewritten));
        EXPECT_EQ(rewritten, optimal) << "in halves";
    }
}

// Counted in steps while the file grows, as the encoder's counter thread does, the result is the same: every step
// size, from bytes that end inside the headers to ones that end in the middle of a code, with the halves' split
// taken on the way.
TEST(TZelJpegHuffman, CountingInStepsGivesTheSameFile)
{
    const QImage image = Picture(240, 160, 5);
    const std::vector<uint8_t> standard = LibJpeg(image, 80, false, jlColour420);
    const std::vector<uint8_t> optimal = LibJpeg(image, 80, true, jlColour420);
    for (const size_t step : {size_t(1), size_t(97), size_t(1000), size_t(4093), standard.size()}) {
        TZelJpegHuffman rewrite(step % 2 ? 1 : INT64_MAX); // odd steps count halves
        for (size_t size = 0; size < standard.size(); size += step)
            ASSERT_TRUE(rewrite.Count(standard.data(), size, false)) << "step " << step << ", " << size << " bytes";
        ASSERT_TRUE(rewrite.Count(standard.data(), standard.size(), true));
        std::vector<uint8_t> rewritten;
        ASSERT_TRUE(rewrite.Write(standard.data(), standard.size(), rewritten));
        EXPECT_EQ(rewritten, optimal) << "step " << step;
    }
}

// The encoder's files with optimal tables are libjpeg's, made either way, and those without are the standard ones.
TEST(TZelJpegHuffman, EncoderWritesWhatLibjpegWritesWithOptimalTables)
{
    // The large picture is counted on a thread beside the encoder.
    for (const QImage& image : {Picture(321, 203, 7), Picture(1400, 800, 8)})
        for (const bool optimal : {true, false})
            for (const bool byLibrary : {false, true}) {
                TZelJpegProps props;
                props.Compress = 85;
                props.Optimaze = optimal;
                props.TablesByLibrary = byLibrary;
                QBuffer buffer;
                buffer.open(QIODevice::WriteOnly);
                QString error;
                ASSERT_TRUE(TZelImageJpeg::Encode(image, props, buffer, &error)) << error.toStdString();
                const QByteArray& bytes = buffer.data();
                EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), LibJpeg(image, 85, optimal, jlColour420))
                    << "optimal " << optimal << ", by the library " << byLibrary;
            }
}

// Files it does not take are refused, and damaged ones never read or write out of bounds (the sanitizers watch):
// every truncation and a run of byte changes of a real file.
TEST(TZelJpegHuffman, RefusesOtherFilesAndSurvivesDamagedOnes)
{
    const QImage image = Picture(80, 56, 3);
    std::vector<uint8_t> out;
    for (const TLayout layout : {jlProgressive, jlRestarts}) {
        const std::vector<uint8_t> file = LibJpeg(image, 80, false, layout);
        ASSERT_FALSE(file.empty());
        EXPECT_FALSE(TZelJpegHuffman::Optimize(file.data(), file.size(), out)) << "layout " << layout;
    }
    const std::vector<uint8_t> file = LibJpeg(image, 80, false, jlColour420);
    // A table with more codes of a length than the length holds (three of one bit).
    std::vector<uint8_t> overfull = file;
    for (size_t i = 0; i + 5 < overfull.size(); ++i)
        if (overfull[i] == 0xFF && overfull[i + 1] == 0xC4) {
            overfull[i + 5] = 3;
            break;
        }
    EXPECT_FALSE(TZelJpegHuffman::Optimize(overfull.data(), overfull.size(), out));
    for (size_t size = 0; size + 2 < file.size(); size += 7)
        EXPECT_FALSE(TZelJpegHuffman::Optimize(file.data(), size, out)) << "cut at " << size;
    QRandomGenerator random(11);
    for (int i = 0; i < 400; ++i) {
        std::vector<uint8_t> damaged = file;
        for (int k = 0; k < 3; ++k)
            damaged[random.bounded(quint32(damaged.size()))] = uint8_t(random.bounded(256));
        TZelJpegHuffman::Optimize(damaged.data(), damaged.size(), out); // either answer, but no fault
    }
}

} // namespace
