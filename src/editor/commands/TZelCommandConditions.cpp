#include "TZelCommandConditions.h"

#include "TGR32_CoreProject.h"
#include "TWPlimsorMain.h"

std::function<bool()> ZelCommandIdle(TWPlimsorMain& AMain)
{
    return [&AMain] { return !AMain.IsBusy(); };
}

std::function<bool()> ZelCommandWithPage(TWPlimsorMain& AMain)
{
    return [&AMain] { return !AMain.IsBusy() && AMain.Project().ActivePage(); };
}

std::function<bool()> ZelCommandWithProject(TWPlimsorMain& AMain)
{
    return [&AMain] {
        return !AMain.IsBusy() && (!AMain.Project().Path().isEmpty() || AMain.Project().Pages().ActivePagesCount() > 0);
    };
}
