#include "TWPlimsorMain.h"

#include <QMenuBar>

#include <gtest/gtest.h>

TEST(TWPlimsorMain, OpensTitledPlimsorWithAMenuBar)
{
    TWPlimsorMain window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Plimsor"));
    EXPECT_NE(window.findChild<QMenuBar*>(), nullptr);
    EXPECT_TRUE(window.isVisible());
}
