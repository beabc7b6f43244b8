/*
 * Runs the export commands: through a set of replaceable dialog callbacks (TUi), it asks for the
 * target file, the JPEG settings or quality, the pages and whether to overwrite, then hands the
 * pages to TGR32_PageExport. Execute drives the whole sequence. WithDefaults first fills any empty
 * callback with a system dialog, and SuggestedFileName supplies the starting name. The overwrite
 * loop may ask for the file again through a per-kind chooseFile closure. Run performs the write
 * under a window-modal progress dialog, while a TRenderSettings guard swaps the project's render
 * settings for the duration and restores them in its destructor.
 */
#include "TWExportRun.h"

#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TMessageCatalog.h"
#include "TWDlgChoosePages.h"
#include "TWJpegProperty.h"
#include "TWSaveAsJpeg.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStandardPaths>

#include <cmath>

namespace {

// Looks up a message-catalogue text by a Latin-1 key.
QString Msg(const char* AKey)
{
    return TMessageCatalog::Text(QString::fromLatin1(AKey));
}

// The project's render settings for the time of an export, restored whatever happens.
class TRenderSettings
{
public:
    // Saves the current progress callback and both render flags before overwriting them. Because
    // the destructor restores them, any return or exception in between still leaves the project as
    // it was.
    explicit TRenderSettings(TGR32_CoreProject& AProject)
        : FProject(AProject), FProgress(AProject.RenderProgress()), FInThread(AProject.RenderPagesInTread),
          FRestricted(AProject.IsRenderPagesPreviewRestricted)
    {
        // While a page paints in the render thread the window keeps its events going (the progress window paints
        // and its Cancel button answers).
        AProject.SetRenderProgress([] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
        AProject.RenderPagesInTread = true;
        AProject.IsRenderPagesPreviewRestricted = true;
    }
    // Puts back exactly the three values captured by the constructor.
    ~TRenderSettings()
    {
        FProject.SetRenderProgress(FProgress);
        FProject.RenderPagesInTread = FInThread;
        FProject.IsRenderPagesPreviewRestricted = FRestricted;
    }
    // Copying is disabled because a copy would restore the saved settings a second time when it is
    // destroyed.
    TRenderSettings(const TRenderSettings&) = delete;
    TRenderSettings& operator=(const TRenderSettings&) = delete;

private:
    TGR32_CoreProject& FProject;
    TGR32_CoreProject::TEvent FProgress;
    bool FInThread;
    bool FRestricted;
};

// The order of these filters matters: SaveDialog selects the first one for JPEG and the last one
// for PDF, and the suffix lambda maps positions 0 to 5 onto its own suffix list.
const QString KImageFilter = QStringLiteral("Изображения JPEG (*.jpg);;Изображения PNG (*.png);;Изображения BMP "
                                            "(*.bmp);;Изображения TGA (*.tga);;Изображения TIFF (*.tif);;"
                                            "Изображения GIF (*.gif);;Файлы PDF (*.pdf)");

// Returns the chosen path, or an empty string when the dialog is cancelled or nothing is selected.
QString SaveDialog(QWidget* AParent, const QString& ASuggested, bool APdf)
{
    QFileDialog dialog(AParent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(KImageFilter.split(QStringLiteral(";;")));
    const QStringList filters = dialog.nameFilters();
    dialog.selectNameFilter(APdf ? filters.last() : filters.first());
    dialog.setDefaultSuffix(APdf ? QStringLiteral("pdf") : QStringLiteral("jpg"));
    // Filters 1 to 6 set the default extension; the PDF filter leaves it.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& AFilter) {
        static const QStringList suffixes = {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp"),
                                             QStringLiteral("tga"), QStringLiteral("tif"), QStringLiteral("gif")};
        // The lookup uses the copied filter list, so text that matches no filter gives -1 and
        // changes nothing.
        const qsizetype index = filters.indexOf(AFilter);
        if (index >= 0 && index < suffixes.size())
            dialog.setDefaultSuffix(suffixes[index]);
    });
    // The suggestion may be a full path, in which case the dialog also opens in that folder.
    dialog.selectFile(ASuggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// The save dialog again until the name has a name part (or Cancel).
QString ChooseNamedFile(QWidget* AParent, const TWExportRun::TUi& AUi, const QString& ASuggested, bool APdf)
{
    // Traced example: the user types ".jpg", HasNamePart rejects it, a message is shown, and the
    // dialog reopens with ".jpg" as its suggestion. An empty result (Cancel) always ends the loop.
    QString suggested = ASuggested;
    for (;;) {
        const QString file = AUi.ChooseFile(AParent, suggested, APdf);
        if (file.isEmpty() || TWExportRun::HasNamePart(file))
            return file;
        AUi.Inform(AParent, Msg("LANG_CHOOSE_FILENAME"));
        suggested = file;
    }
}

bool IsPdf(const QString& AFile)
{
    return TGR32_PageEncoder::FormatOf(AFile) == TGR32_ExportFormat::Pdf;
}

} // namespace

// AUi is taken by value and only its empty members are filled. A caller that sets, say, only Ask
// keeps its own Ask and gets system dialogs for the rest. Cancelled stays empty, and Run checks it
// before calling.
TWExportRun::TUi TWExportRun::WithDefaults(TUi AUi)
{
    if (!AUi.ChooseFile)
        AUi.ChooseFile = &SaveDialog;
    if (!AUi.JpegOptions)
        AUi.JpegOptions = [](QWidget* AParent, TGR32_ImageEnSaveProp& AProp) {
            return TWSaveAsJpeg::ExecuteShow(AProp, AParent);
        };
    if (!AUi.ChoosePages)
        AUi.ChoosePages = [](QWidget* AParent, QList<int>& APages, int ACount, int AActive) {
            return TWDlgChoosePages::ExecuteShow(APages, ACount, AActive, AParent);
        };
    if (!AUi.QualityDialog)
        AUi.QualityDialog = [](TWJpegProperty& ADialog, const QImage& AImage) { return ADialog.ExecuteShow(AImage); };
    if (!AUi.Ask)
        AUi.Ask = [](QWidget* AParent, const QString& AText) {
            return QMessageBox::question(AParent, Msg("LANG_WARNING"), AText,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        };
    if (!AUi.Inform)
        AUi.Inform = [](QWidget* AParent, const QString& AText) {
            QMessageBox::information(AParent, Msg("LANG_WARNING"), AText);
        };
    return AUi;
}

// Example: for the project path "/p/album.gpr" and AExt ".jpg", the suffix "gpr" and its dot are
// chopped, giving "/p/album.jpg". An unnamed project uses the catalogue caption in the folder
// instead. The folder is written back to AInitialFolder, so later calls reuse it, and numbering
// starts at 2 when the plain name already exists with AExt.
QString TWExportRun::SuggestedFileName(const QString& AProjectPath, QString& AInitialFolder, const QString& AExt)
{
    QString file;
    if (!AProjectPath.isEmpty() && AProjectPath != TGR32_CoreProject::DefaultProjectName) {
        file = AProjectPath;
    } else {
        QString base = TMessageCatalog::Text(QStringLiteral("CAPTION_NEW_COLLAGE"));
        QString folder = AInitialFolder;
        if (folder.isEmpty()) {
            const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            folder = QDir(documents).filePath(QStringLiteral("Plimsor"));
            if (!QDir().mkpath(folder))
                folder = documents;
            AInitialFolder = folder;
        }
        const QDir dir(folder);
        if (QFileInfo::exists(dir.filePath(base + AExt))) {
            int number = 2;
            while (QFileInfo::exists(dir.filePath(base + QString::number(number) + AExt)))
                ++number;
            base += QString::number(number);
        }
        file = dir.filePath(base);
    }
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    // The size check keeps a name that is nothing but a dot and extension: for ".jpg" the file
    // name has 4 characters and the suffix plus dot also has 4, so nothing is chopped.
    if (!suffix.isEmpty() && info.fileName().size() > suffix.size() + 1)
        file.chop(suffix.size() + 1);
    return file + AExt;
}

// Examples: "a.jpg" gives 5 > 4, which is true; ".jpg" gives 4 > 4, which is false; "name" has no
// suffix and gives 4 > 0, which is true; an empty path gives 0 > 0, which is false. The suffix is
// whatever follows the last dot.
bool TWExportRun::HasNamePart(const QString& AFile)
{
    const QFileInfo info(AFile);
    return info.fileName().size() > (info.suffix().isEmpty() ? 0 : info.suffix().size() + 1);
}

// Repeated paths are collapsed, so the list holds each distinct file that exists once.
QStringList TWExportRun::ExistingOutputs(const QString& AChosen, const QList<int>& APages)
{
    QStringList existing;
    for (const QString& file : TGR32_PageExport::OutputFiles(AChosen, APages))
        if (QFileInfo::exists(file) && !existing.contains(file))
            existing << file;
    return existing;
}

// The singular wording is chosen from the total number of outputs that Execute passes in, not from
// how many of them already exist.
QString TWExportRun::OverwriteQuestion(int AOutputs)
{
    return AOutputs == 1 ? Msg("LANG_OVERRIDE_ONE_FILE_QUERY") : Msg("LANG_OVERRIDE_FILES_QUERY");
}

// The settings guard is declared before the progress dialog, so the dialog is destroyed first and
// the render settings are restored after it. The dialog's maximum is the number of pages.
TGR32_PageExport::TResult TWExportRun::Run(QWidget* AParent, TGR32_CoreProject& AProject, const QList<int>& APages,
                                           const QString& AChosen, const TGR32_ExportOptions& AOptions, const TUi& AUi)
{
    const TRenderSettings settings(AProject);
    QProgressDialog progress(Msg("LANG_IMAGE_BUILD"), Msg("CAPTION_CANCEL"), 0, int(APages.size()), AParent);
    progress.setObjectName(QStringLiteral("WProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Called by ExportTo once per page with the page number and count. Returning false stops the
    // export before the next page.
    const auto onPage = [&](int ANumber, int ACount, int, QSize) {
        progress.setValue(ANumber);
        progress.setLabelText(Msg("LANG_IMAGE_BUILD") + QStringLiteral("\n") + Msg("LANG_PROCESSED") +
                              QStringLiteral(" %1 ").arg(ANumber) + Msg("LANG_PAGE_COUNT") +
                              QStringLiteral(" %1").arg(ACount));
        // Lets the progress window repaint and its Cancel button register while pages are being
        // written.
        QCoreApplication::processEvents();
        // Short-circuits: the AUi.Cancelled callback is consulted only if it is set and the window
        // itself was not cancelled.
        return !progress.wasCanceled() && !(AUi.Cancelled && AUi.Cancelled(ANumber));
    };
    const TGR32_PageExport::TResult result =
        TGR32_PageExport::ExportTo(AProject.Pages(), APages, AChosen, AOptions, onPage);
    // Setting the value to the maximum completes the dialog, even when the export stopped early.
    progress.setValue(int(APages.size()));
    return result;
}

// Each Cancel along the way returns an empty string with AError untouched. AError is set only when
// the export itself, or the painting of the preview page, fails.
QString TWExportRun::Execute(QWidget* AParent, TGR32_CoreProject& AProject, TKind AKind, const TUi& AUiIn,
                             QString* AError)
{
    const TUi ui = WithDefaults(AUiIn);
    TGR32_PageCollection& pages = AProject.Pages();
    const int count = pages.ActivePagesCount();
    // With no active pages there is nothing to export, so the function returns at once.
    if (count < 1)
        return QString();
    // A negative active index is clamped to the first page.
    const int active = std::max(0, pages.ActivePageActiveIndex());
    QString initialFolder;
    TGR32_ExportOptions options;
    QString chosen;
    // This one dialog lives across repeated chooseFile calls, so answering No to overwrite reopens
    // the same dialog with its earlier state.
    std::unique_ptr<TWJpegProperty> quality;
    // Asks for the file (again, after No to the overwrite question): false on Cancel.
    std::function<bool()> chooseFile;
    QImage activePage; // the picture the quality dialog shows, again after No to the overwrite question
    if (AKind == ekAsJPEGImage) {
        // The active page's full-size output image, shown in the quality dialog.
        TGR32_Bitmap picture;
        {
            // The inner scope restores the render settings before the quality dialog opens.
            const TRenderSettings settings(AProject);
            TGR32_CorePage& page = *pages.ActivePages(active);
            TGR32_PageExport::TResult paint;
            // The preview is painted at the size given by the default options, since the quality
            // choices are not known yet.
            if (!TGR32_PageExport::Paint(page, TGR32_PageExport::PixelSize(page.PageFormat(), options), picture,
                                         paint)) {
                if (AError)
                    *AError = paint.Error;
                return QString();
            }
        }
        quality = std::make_unique<TWJpegProperty>(AParent);
        quality->SuggestedName = SuggestedFileName(AProject.Path(), initialFolder, QStringLiteral(".jpg"));
        activePage = picture.Image();
        // The closure captures locals by reference. It is only called inside Execute, while those
        // locals are alive.
        chooseFile = [&] {
            if (!ui.QualityDialog(*quality, activePage))
                return false;
            chosen = quality->FileName();
            options.Save = quality->Prop();
            return true;
        };
        if (!chooseFile())
            return QString();
    } else {
        const bool pdf = AKind == ekAsPDF;
        chosen = ChooseNamedFile(
            AParent, ui,
            SuggestedFileName(AProject.Path(), initialFolder, pdf ? QStringLiteral(".pdf") : QStringLiteral(".jpg")),
            pdf);
        if (chosen.isEmpty())
            return QString();
        const TGR32_ExportFormat format = TGR32_PageEncoder::FormatOf(chosen);
        // Only JPEG output gets the settings dialog, and it opens with compression preset to 100.
        // Other formats skip it.
        if (format == TGR32_ExportFormat::Jpeg) {
            options.Save.JPEG.Compress = 100;
            if (!ui.JpegOptions(AParent, options.Save))
                return QString();
        }
        chooseFile = [&] {
            // Asking again starts from the previous choice and opens on the PDF filter if that
            // choice was a PDF.
            chosen = ChooseNamedFile(AParent, ui, chosen, IsPdf(chosen));
            return !chosen.isEmpty();
        };
    }
    QList<int> chosenPages;
    // A false result means the page dialog was cancelled. An accepted but empty selection is
    // reported separately below.
    if (!ui.ChoosePages(AParent, chosenPages, count, active))
        return QString();
    if (chosenPages.isEmpty()) {
        ui.Inform(AParent, Msg("LANG_SAVE_NO_PAGES"));
        return QString();
    }
    // Yes writes over the existing files. No asks for another file and checks that one again.
    // Cancel, any other answer, or a cancelled new choice ends the command.
    for (;;) {
        const QStringList existing = ExistingOutputs(chosen, chosenPages);
        if (existing.isEmpty())
            break;
        const QMessageBox::StandardButton answer =
            ui.Ask(AParent, OverwriteQuestion(int(TGR32_PageExport::OutputFiles(chosen, chosenPages).size())));
        if (answer == QMessageBox::Yes)
            break;
        if (answer != QMessageBox::No || !chooseFile())
            return QString();
    }
    const TGR32_PageExport::TResult result = Run(AParent, AProject, chosenPages, chosen, options, ui);
    // A cancelled export reports no error. A failure without its own message gets a generic one
    // that names result.File.
    if (result.Status != TGR32_PageExport::pesDone) {
        if (AError && result.Status != TGR32_PageExport::pesCancelled)
            *AError = result.Error.isEmpty() ? QStringLiteral("cannot write \"%1\"").arg(result.File) : result.Error;
        return QString();
    }
    // For a PDF this is the single output file.
    return TGR32_PageExport::OutputFiles(chosen, chosenPages).first();
}
