#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Golden-image comparison. The expected images are PNGs under tests/data/golden/; a comparison passes when every
// channel of every pixel is within ATolerance and at most AMaxBadPixels pixels differ by more. Colours are compared
// as they show, premultiplied by their alpha: the colour of a nearly transparent pixel is not visible, and the
// conversions that anti-aliased painting goes through may round it very differently from one processor to another.
//
// On failure the actual image and the expected one are written beside each other into the test's output folder
// ($PLIMSOR_TEST_OUTPUT, or the system's temporary folder + "/plimsor-golden") as NAME.actual.png and
// NAME.expected.png, so a person can look at both.
//
// To make or refresh a golden image, run the test with PLIMSOR_UPDATE_GOLDEN=1: the actual image is written as the
// new expected one (and the test passes). Look at every image written that way before committing it.
inline QString GoldenDir()
{
    return QString::fromUtf8(PLIMSOR_TEST_FIXTURES) + QStringLiteral("/golden");
}

inline QString GoldenOutputDir()
{
    const QByteArray env = qgetenv("PLIMSOR_TEST_OUTPUT");
    const QString dir = env.isEmpty() ? QDir::tempPath() + QStringLiteral("/plimsor-golden") : QString::fromUtf8(env);
    QDir().mkpath(dir);
    return dir;
}

inline ::testing::AssertionResult ImageMatchesGolden(const QImage& AActual, const QString& AName, int ATolerance = 2,
                                                     int AMaxBadPixels = 0)
{
    const QString expectedPath = GoldenDir() + QStringLiteral("/") + AName + QStringLiteral(".png");
    const QImage actual = AActual.convertToFormat(QImage::Format_ARGB32);
    if (qEnvironmentVariableIsSet("PLIMSOR_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(expectedPath).absolutePath());
        if (!actual.save(expectedPath))
            return ::testing::AssertionFailure() << "cannot write " << expectedPath.toStdString();
        return ::testing::AssertionSuccess();
    }
    const QImage expected = QImage(expectedPath).convertToFormat(QImage::Format_ARGB32);
    auto fail = [&](const std::string& AWhy) {
        const QString base = GoldenOutputDir() + QStringLiteral("/") + QString(AName).replace(u'/', u'_');
        actual.save(base + QStringLiteral(".actual.png"));
        if (!expected.isNull())
            expected.save(base + QStringLiteral(".expected.png"));
        return ::testing::AssertionFailure() << AName.toStdString() << ": " << AWhy << " (written to "
                                             << base.toStdString() << ".actual.png / .expected.png)";
    };
    if (expected.isNull())
        return fail("no golden image " + expectedPath.toStdString() + " (make it with PLIMSOR_UPDATE_GOLDEN=1)");
    if (expected.size() != actual.size())
        return fail("size " + std::to_string(actual.width()) + "x" + std::to_string(actual.height()) + ", expected " +
                    std::to_string(expected.width()) + "x" + std::to_string(expected.height()));
    // Exact integer premultiplication (rounded), the same on every machine.
    auto shown = [](QRgb APixel, int AShift) {
        const int alpha = int(APixel >> 24), v = int((APixel >> AShift) & 0xFF);
        return AShift == 24 ? v : (v * alpha + 127) / 255;
    };
    int bad = 0, worst = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            int d = 0;
            for (int shift = 0; shift < 32; shift += 8)
                d = std::max(d, std::abs(shown(a[x], shift) - shown(e[x], shift)));
            worst = std::max(worst, d);
            if (d > ATolerance)
                ++bad;
        }
    }
    if (bad > AMaxBadPixels)
        return fail(std::to_string(bad) + " pixels differ by more than " + std::to_string(ATolerance) +
                    " (worst " + std::to_string(worst) + ")");
    return ::testing::AssertionSuccess();
}
