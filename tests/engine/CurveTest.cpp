// The line object of curve layers: its red 1-pixel line and its empty files.
#include "TGR32_Curve.h"

#include "TBitmap32.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Curve, DrawsItsPointsAsARedLine)
{
    TGR32_Curve curve;
    TBitmap32 buffer(10, 10, 0);
    curve.Draw(buffer); // no points: nothing
    EXPECT_EQ(buffer.Pixel(5, 5), 0u);
    curve.Line() = {{0.5f, 5.5f}, {9.5f, 5.5f}};
    curve.Draw(buffer);
    EXPECT_EQ(buffer.Pixel(5, 5), TGR32_Curve::LineColor);
    EXPECT_EQ(buffer.Pixel(5, 2), 0u);
    curve.Clear();
    EXPECT_TRUE(curve.Line().empty());
}

TEST(Curve, FilesHoldOnlyTheRoot)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Curve.son");
    TGR32_Curve curve;
    curve.Line() = {{1, 2}};
    ASSERT_TRUE(curve.SaveSon(file));
    TGR32_Curve loaded;
    EXPECT_TRUE(loaded.LoadSon(file));
    EXPECT_TRUE(loaded.Line().empty());
    EXPECT_FALSE(loaded.LoadSon(dir.filePath("missing.son")));
}
