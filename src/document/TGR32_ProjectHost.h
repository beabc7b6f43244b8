#pragma once

#include <QSize>

// What a project needs of the window that shows it. The document never draws on screen itself: it renders into its
// back buffer (TGR32_CoreProject::Buffer()) and asks its host to show it. A project without a host (command-line
// tools, tests, previews made off screen) renders only when asked to.
class TGR32_ProjectHost
{
public:
    virtual ~TGR32_ProjectHost() = default;
    // Whether the canvas is visible at all: nothing is rendered for a hidden one.
    virtual bool IsShowing() const = 0;
    // The canvas size in pixels; the back buffer follows it.
    virtual QSize CanvasSize() const = 0;
    // Schedules a repaint; the host calls TGR32_CoreProject::Paint() from its paint event.
    virtual void Invalidate() = 0;
    // Shows the back buffer now (after a render done outside a paint event).
    virtual void Flush() = 0;
    // Dispatches pending window events up to the next paint, so that the window stays alive during long work.
    virtual void ProcessEvents() = 0;
};
