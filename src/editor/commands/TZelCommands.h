#pragma once

#include "TZelCommand.h"

class TWPlimsorMain;

// The command makers, one per file named after the command (Command_<Id>.cpp), declared from TZelCommandList.inc.
#define PLIMSOR_COMMAND(AId) TZelCommand Command_##AId(TWPlimsorMain& AMain);
#include "TZelCommandList.inc"
#undef PLIMSOR_COMMAND
