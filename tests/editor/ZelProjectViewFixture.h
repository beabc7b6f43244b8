#pragma once

// The project view with one 400 x 300 page holding two photos, shown in an 800 x 600 window: the fixture of the
// widget tests, which drive it with real Qt mouse, key and wheel events.

#include "TestSupport.h"
// (TestSupport first: the samples use its folders)
#include "../document/ProjectSamples.h"
#include "TGR32_History.h"
#include "TGR32_ZelProjectView.h"
#include "TZelSonTag.h"
#include "TZelSonText.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

inline std::string Tags(const TGR32_CoreLayer* ALayer)
{
    TZelSonTag root(QStringLiteral("Layer"), QString());
    ALayer->SaveSonTags(&root);
    return TZelSonText::ToText(root).toStdString();
}

class ZelProjectView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Files.isValid());
        View.resize(800, 600);
        View.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&View));
        TGR32_CoreProject& project = View.Project();
        Page = ProjectSamples::AddPage(project, QStringLiteral("Page"), 400, 300, 0xFFFFFFFF);
        Photo = ProjectSamples::AddPhoto(Page, ProjectSamples::Photo(Files.path(), QStringLiteral("a.png"), 1),
                                         {100, 75, 300, 225});
        Second = ProjectSamples::AddPhoto(Page, ProjectSamples::Photo(Files.path(), QStringLiteral("b.png"), 2),
                                          {20, 20, 80, 60});
        project.History().SetEnable(true);
        View.SetZoomFit();
        // The rebuild after the window's resize, then paints until both photos show: pictures may load on the
        // loading pool, and a layer is hit only where it has pixels.
        Settle(250);
        for (int i = 0; i < 250 && !(Shows(Photo) && Shows(Second)); ++i) {
            View.Project().BeginUpdate();
            View.Project().EndUpdate(true);
            Settle(20);
        }
        ASSERT_TRUE(Shows(Photo) && Shows(Second)) << "the photos never showed";
    }

    // Whether the layer's centre shows something other than the white page.
    bool Shows(const TGR32_CoreLayer* ALayer) const
    {
        return Port()->grab().toImage().pixel(Centre(ALayer)) != qRgb(255, 255, 255);
    }

    // Lets timers and paints run (the rebuild timer of the view is 200 ms).
    static void Settle(int AMs = 20) { QTest::qWait(AMs); }

    // Page pixels to viewport pixels, through the project's viewport.
    QPoint ToView(const TFloatPoint& APoint) const
    {
        const TGR32_CoreProject& project = View.Project();
        return QPoint(int(std::lround(APoint.X * project.Scale().X * Page->Scale().X + project.Shift().X +
                                      Page->Shift().X)),
                      int(std::lround(APoint.Y * project.Scale().Y * Page->Scale().Y + project.Shift().Y +
                                      Page->Shift().Y)));
    }
    QPoint Centre(const TGR32_CoreLayer* ALayer) const
    {
        const TFloatRect r = ALayer->Location();
        return ToView({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    double PagePerViewPixel() const { return 1.0 / (View.Project().Scale().X * Page->Scale().X); }

    QWidget* Port() const { return View.viewport(); }

    void Drag(QPoint AFrom, QPoint ATo, Qt::KeyboardModifiers AModifiers = {}, int ASteps = 8)
    {
        QTest::mousePress(Port(), Qt::LeftButton, AModifiers, AFrom);
        for (int i = 1; i <= ASteps; ++i)
            QTest::mouseMove(Port(), AFrom + (ATo - AFrom) * i / ASteps);
        QTest::mouseRelease(Port(), Qt::LeftButton, AModifiers, ATo);
        Settle();
    }

    QTemporaryDir Files;
    TGR32_ZelProjectView View;
    TGR32_CorePage* Page = nullptr;
    TGR32_PictureLayer* Photo = nullptr;
    TGR32_PictureLayer* Second = nullptr;
};

