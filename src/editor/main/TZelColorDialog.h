#pragma once

#include <QColor>
#include <QColorDialog>
#include <QString>

#include <optional>

class QWidget;
class TPlimsorSettings;

// Every colour choice of the editor goes through here, so the sixteen custom colours the user made in one dialog
// are there in every other, also after a restart: they are read from the settings ("CustomColors") before the
// dialog opens and written back after it closes, whether a colour was chosen or not.
class TZelColorDialog
{
public:
    // The chosen colour, or nothing when cancelled. Without ASettings the user's settings are used.
    static std::optional<QColor> Execute(QWidget* AParent, const QColor& AInitial, const QString& ATitle = {},
                                         QColorDialog::ColorDialogOptions AOptions = {},
                                         TPlimsorSettings* ASettings = nullptr);
    // The two halves, for dialogs that show a QColorDialog of their own.
    static void ReadCustomColors(const TPlimsorSettings& ASettings);
    static void WriteCustomColors(TPlimsorSettings& ASettings);
};
