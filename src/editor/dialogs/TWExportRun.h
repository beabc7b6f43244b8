#pragma once

#include "TGR32_PageExport.h"

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;
class TGR32_CoreProject;
class TWJpegProperty;

// The export commands of the main window: pages as image files or one PDF (the shared save dialog), and pages as
// JPEG files after the quality preview. The pages are written through TGR32_PageExport, as plimsor-cli writes
// them, under a progress window whose Cancel stops before the next page.
class TWExportRun
{
public:
    enum TKind {
        ekAsImage,     // the save dialog opened on JPEG
        ekAsPDF,       // the save dialog opened on PDF
        ekAsJPEGImage, // the JPEG quality preview first
    };
    // What asks the user; the system's dialogs unless replaced (tests replace them).
    struct TUi {
        // The save dialog: the chosen file, or empty for Cancel. APdf: opened on the PDF filter.
        std::function<QString(QWidget* AParent, const QString& ASuggested, bool APdf)> ChooseFile;
        // TWSaveAsJpeg.
        std::function<bool(QWidget* AParent, TGR32_ImageEnSaveProp& AProp)> JpegOptions;
        // TWDlgChoosePages.
        std::function<bool(QWidget* AParent, QList<int>& APages, int ACount, int AActive)> ChoosePages;
        // TWJpegProperty.ExecuteShow with the active page's picture.
        std::function<bool(TWJpegProperty& ADialog, const QImage& AImage)> QualityDialog;
        // A question with Yes, No and Cancel; an information message.
        std::function<QMessageBox::StandardButton(QWidget* AParent, const QString& AText)> Ask;
        std::function<void(QWidget* AParent, const QString& AText)> Inform;
        // Whether the progress window's Cancel was pressed, asked before each page (after the window's own).
        std::function<bool(int ANumber)> Cancelled;
    };
    // The system's dialogs for whatever AUi leaves empty.
    static TUi WithDefaults(TUi AUi);

    // The file name the save dialog suggests for an export to AExt (".jpg", ".pdf"): the project's own path when it
    // has one other than "Новый проект", otherwise "Новый коллаж" in AInitialFolder (when empty: Documents/Plimsor,
    // made when missing, else Documents, which becomes AInitialFolder), numbered 2, 3 … while that file exists; its
    // extension AExt.
    static QString SuggestedFileName(const QString& AProjectPath, QString& AInitialFolder, const QString& AExt);
    // Whether the file name has a name before its extension (".jpg" has none).
    static bool HasNamePart(const QString& AFile);
    // The outputs of an export of APages to AChosen that exist already.
    static QStringList ExistingOutputs(const QString& AChosen, const QList<int>& APages);
    // The overwrite question of an export with AOutputs outputs (one file, or several of which some exist).
    static QString OverwriteQuestion(int AOutputs);

    // Writes APages of AProject to AChosen with AOptions under a progress window ("Формирование изображения",
    // "Обработано i из n"). Pages paint in the page render thread while the window stays responsive; the project's
    // render settings are restored afterwards. A cancelled export ends before the next page: image files written
    // so far stay, a PDF is not written at all.
    static TGR32_PageExport::TResult Run(QWidget* AParent, TGR32_CoreProject& AProject, const QList<int>& APages,
                                         const QString& AChosen, const TGR32_ExportOptions& AOptions,
                                         const TUi& AUi = TUi());

    // The whole command: asks for the file, the JPEG settings or the quality, the pages and whether to overwrite,
    // then exports. The first file written (the PDF itself for a PDF), or empty when nothing was written; AError
    // is set when the export failed.
    static QString Execute(QWidget* AParent, TGR32_CoreProject& AProject, TKind AKind, const TUi& AUi = TUi(),
                           QString* AError = nullptr);
};
