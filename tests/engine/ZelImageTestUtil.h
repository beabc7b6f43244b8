#pragma once

// Helpers of the image codec tests: pixel comparisons, headers rewritten to declare other sizes, and a HEIF/AVIF
// writer (libheif) to make files the codec then reads.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

// Every pixel of AActual within AColourTolerance of AExpected on each colour channel (only where both are not fully
// transparent) and within AAlphaTolerance on alpha; both ARGB32 of the same size.
inline ::testing::AssertionResult ImagesClose(const QImage& AActual, const QImage& AExpected, int AColourTolerance,
                                              int AAlphaTolerance)
{
    if (AActual.size() != AExpected.size())
        return ::testing::AssertionFailure() << "size " << AActual.width() << "x" << AActual.height() << ", expected "
                                             << AExpected.width() << "x" << AExpected.height();
    const QImage a = AActual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = AExpected.convertToFormat(QImage::Format_ARGB32);
    int bad = 0;
    std::string first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = e.pixel(x, y);
            bool ok = std::abs(qAlpha(p) - qAlpha(q)) <= AAlphaTolerance;
            if (qAlpha(p) != 0 && qAlpha(q) != 0)
                ok = ok && std::abs(qRed(p) - qRed(q)) <= AColourTolerance &&
                     std::abs(qGreen(p) - qGreen(q)) <= AColourTolerance &&
                     std::abs(qBlue(p) - qBlue(q)) <= AColourTolerance;
            if (!ok && bad++ == 0) {
                char text[96];
                std::snprintf(text, sizeof(text), "at (%d, %d): %08x, expected %08x", x, y, p, q);
                first = text;
            }
        }
    if (bad)
        return ::testing::AssertionFailure() << bad << " pixels differ, first " << first;
    return ::testing::AssertionSuccess();
}

// Mean absolute difference per colour channel (0..255) over the pixels that are not fully transparent in either
// image; alpha itself is not compared.
inline double MeanDifference(const QImage& AA, const QImage& AB)
{
    const QImage a = AA.convertToFormat(QImage::Format_ARGB32), b = AB.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sum = 0;
    int64_t count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qAlpha(p) == 0 || qAlpha(q) == 0)
                continue;
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++count;
        }
    return count ? sum / (3.0 * double(count)) : 0.0;
}

// The JPEG with its frame header (SOFn) declaring AWidth x AHeight; empty when it has none.
inline QByteArray WithJpegSize(QByteArray AJpeg, int AWidth, int AHeight)
{
    for (qsizetype i = 2; i + 9 < AJpeg.size();) {
        if (uint8_t(AJpeg[i]) != 0xFF)
            return QByteArray();
        const uint8_t marker = uint8_t(AJpeg[i + 1]);
        const int length = uint8_t(AJpeg[i + 2]) << 8 | uint8_t(AJpeg[i + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            AJpeg[i + 5] = char(AHeight >> 8);
            AJpeg[i + 6] = char(AHeight);
            AJpeg[i + 7] = char(AWidth >> 8);
            AJpeg[i + 8] = char(AWidth);
            return AJpeg;
        }
        i += 2 + length;
    }
    return QByteArray();
}

inline uint32_t Crc32(const char* AData, size_t ASize)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < ASize; ++i) {
        crc ^= uint8_t(AData[i]);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The PNG with its IHDR declaring AWidth x AHeight (and a matching CRC).
inline QByteArray WithPngSize(QByteArray APng, uint32_t AWidth, uint32_t AHeight)
{
    if (APng.size() < 33 || APng.mid(12, 4) != "IHDR")
        return QByteArray();
    auto put = [&](int AAt, uint32_t AValue) {
        for (int i = 0; i < 4; ++i)
            APng[AAt + i] = char(AValue >> (24 - 8 * i));
    };
    put(16, AWidth);
    put(20, AHeight);
    put(29, Crc32(APng.constData() + 12, 17));
    return APng;
}

// Writes AImage (opaque) as HEIF with the given compression (HEVC: HEIC, AV1: AVIF) through libheif.
inline bool WriteHeif(const QImage& AImage, heif_compression_format AFormat, const QString& APath)
{
    std::unique_ptr<heif_context, void (*)(heif_context*)> ctx(heif_context_alloc(), heif_context_free);
    heif_encoder* rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(ctx.get(), AFormat, &rawEncoder).code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> encoder(rawEncoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 95);
    heif_image* rawImage = nullptr;
    if (heif_image_create(AImage.width(), AImage.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &rawImage)
            .code != heif_error_Ok)
        return false;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(rawImage, heif_image_release);
    if (heif_image_add_plane(rawImage, heif_channel_interleaved, AImage.width(), AImage.height(), 8).code !=
        heif_error_Ok)
        return false;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(rawImage, heif_channel_interleaved, &stride);
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x) {
            const QRgb p = AImage.pixel(x, y);
            uint8_t* q = plane + y * stride + x * 3;
            q[0] = uint8_t(qRed(p));
            q[1] = uint8_t(qGreen(p));
            q[2] = uint8_t(qBlue(p));
        }
    if (heif_context_encode_image(ctx.get(), rawImage, encoder.get(), nullptr, nullptr).code != heif_error_Ok)
        return false;
    return heif_context_write_to_file(ctx.get(), APath.toLocal8Bit().constData()).code == heif_error_Ok;
}
