#pragma once

// What the benchmarks of widgets share: the folder their photos are made into once, letting a window's timers and
// paints run, and a main() with an offscreen application, the shipped resources and fonts.

#include "TGR32_TextFonts.h"
#include "TManagerFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QString>
#include <benchmark/benchmark.h>

// $PLIMSOR_BENCH_CACHE, or "plimsor-bench" in the user's cache folder.
inline QString BenchCacheFolder()
{
    QString cache = qEnvironmentVariable("PLIMSOR_BENCH_CACHE");
    if (cache.isEmpty())
        cache =
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/plimsor-bench");
    return cache;
}

// Lets the window's timers and paints run for AMs milliseconds.
inline void BenchSettle(int AMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < AMs)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline int BenchWidgetsMain(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TManagerFolder::Global().SetDefaultRoots();
    TGR32_TextFonts::RegisterDataFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
