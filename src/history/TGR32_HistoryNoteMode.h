#pragma once

#include <QString>

// Why a history step is being run; every handler call receives it.
enum TGR32_HistoryNoteMode {
    hnmUnknown = 0, // not being run
    hnmDestroy = 1, // the step is being freed: release what only the step refers to
    hnmUndo = 2,    // put the old values back
    hnmRedo = 3,    // put the new values back
    hnmApply = 4,   // the step falls off the old end of the log and becomes permanent
    hnmAbout = 5,   // an undone step is discarded because a new step cuts the redo branch
};

// The enumerator's name, for log messages.
inline QString HistoryNoteModeName(TGR32_HistoryNoteMode AMode)
{
    switch (AMode) {
    case hnmUnknown: return QStringLiteral("hnmUnknown");
    case hnmDestroy: return QStringLiteral("hnmDestroy");
    case hnmUndo: return QStringLiteral("hnmUndo");
    case hnmRedo: return QStringLiteral("hnmRedo");
    case hnmApply: return QStringLiteral("hnmApply");
    case hnmAbout: return QStringLiteral("hnmAbout");
    }
    return QStringLiteral("hnm(%1)").arg(int(AMode));
}
