#pragma once

#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Shared test material from outside the project (../shared/testdata). Tests that need it call
// PLIMSOR_REQUIRE_TESTDATA(sub-folder) first, which skips the test with a clear message when it is absent.
inline QString TestDataDir()
{
    return QString::fromUtf8(PLIMSOR_TESTDATA_DIR);
}
// Small fixtures kept in the repository (tests/data).
inline QString FixtureDir()
{
    return QString::fromUtf8(PLIMSOR_TEST_FIXTURES);
}
// Where the programs and the "Data" folder are built.
inline QString BinDir()
{
    return QString::fromUtf8(PLIMSOR_BIN_DIR);
}

#define PLIMSOR_REQUIRE_TESTDATA(sub)                                                                                  \
    do {                                                                                                               \
        if (!QFileInfo::exists(TestDataDir() + QStringLiteral("/") + QStringLiteral(sub)))                             \
            GTEST_SKIP() << "shared test data not found at " << (TestDataDir() + "/" + sub).toStdString()              \
                         << " (the folder ../shared/testdata is absent)";                                              \
    } while (0)
