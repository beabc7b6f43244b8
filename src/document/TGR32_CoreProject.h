#pragma once

#include "GR32.h"
#include "TGR32_HistoryNoteMode.h"
#include "TGR32_HistoryObject.h"
#include "TGR32_PageCollection.h"
#include "TGR32_RebuildEvent.h"
#include "TGR32_UsesFile.h"
#include "ZelGeometry.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QLockFile;
class TBitmap32;
class TGR32_Bitmap;
class TGR32_CoreLayer;
class TGR32_CorePage;
class TGR32_History;
class TGR32_HistoryNote;
class TGR32_ProjectHost;
class TZelSonTag;

// The root of a document: the ordered pages, the undo history shared by all their objects, the selection, the
// rendering settings (design or output quality and the resamplers of each), the temporary folder and the change
// notification the main window listens to. It renders the active page for the screen into its back buffer, of the
// host's canvas size (or of the size set with SetCanvasSize when there is no host), and page previews.
//
// The project belongs to the thread that made it (the window's thread). Only the page being painted on the page
// render thread, and picture layers rebuilt by the loading pool, are touched elsewhere; change keys posted there
// are queued under a lock and delivered on the project's thread.
class TGR32_CoreProject : public TGR32_HistoryObject
{
public:
    using TEvent = std::function<void()>;

    explicit TGR32_CoreProject(TGR32_ProjectHost* AHost = nullptr);
    TGR32_CoreProject(const TGR32_CoreProject&) = delete;
    TGR32_CoreProject& operator=(const TGR32_CoreProject&) = delete;
    ~TGR32_CoreProject() override;
    // The root tag of project files names the view class every program's project is.
    QString ClassName() const override { return QStringLiteral("TGR32_ZelProjectView"); }

    TGR32_ProjectHost* Host() const { return FHost; }
    void SetHost(TGR32_ProjectHost* AHost) { FHost = AHost; }
    TGR32_History& History() const { return *FHistory; }
    TGR32_PageCollection& Pages() const { return *FPages; }
    TGR32_RebuildEvent& RefreshEvent() { return FRefreshEvent; }
    // Posts a change key; safe from any thread (keys posted off the project's thread wait for it).
    void RebuildEvent(const QString& AKey);
    void SetOnRefresh(TGR32_RebuildEvent::TEvent AValue) { FRefreshEvent.SetEvent(std::move(AValue)); }
    void SetOnEndPaintbuffer(TEvent AValue) { FEndPaintbufferEvent = std::move(AValue); }
    bool IsOwnerThread() const { return std::this_thread::get_id() == FOwnerThread; }

    // Updates and rendering.
    void BeginUpdate();
    void EndUpdate(bool ASendMessages);
    int UpdateCount() const { return FUpdateCount; }
    int RenderedFrame() const { return FRenderedFrame; }
    bool RenderedEnable() const { return FRenderedEnable; }
    void SetRenderedEnable(bool AValue) { FRenderedEnable = AValue; }
    // The host's paint: renders unless the rebuild timer runs or a page paints for output (then the render-progress
    // handler is called instead), then calls the end-of-paint handler.
    void Paint();
    void DoRenderBuffer();
    TBitmap32& Buffer() const { return *FBuffer; }
    QSize CanvasSize() const;
    void SetCanvasSize(QSize AValue) { FCanvasSize = AValue; }
    void DoPaintPage(TBitmap32& ADest, int AIndex);
    void DoPaintPageForPreview(TBitmap32& ADest, int AIndex);
    QRect GetPageRect(int AIndex) const;
    QSize GetPageSize(int AIndex) const;
    void AdjustPageSize(int AIndex);
    // A resize of the canvas: refit at once, rebuild the page's layers when RebuildTimerFired is called.
    void Resize();
    bool RebuildTimerActive() const { return FRebuildTimerActive; }
    void RebuildTimerFired();
    void SetPagesFormatFromPage(int APageIndex);
    void SetAllPagesPreviewNeeded(bool AValue);
    bool AllPagesPreviewNeeded() const { return FAllPagesPreviewNeeded > 0; }
    // The preview pass: renders out-of-date page previews; true when more remain (the owner's timer continues).
    bool RenderPagesPreview();
    void PreviewRenderTimerFired();
    bool PreviewRenderTimerActive() const { return FPreviewRenderTimerActive; }

    // The page shown and edited; index -1 means it in the operations that take an index.
    TGR32_CorePage* ActivePage() const { return FActivePage; }
    void SetActivePage(TGR32_CorePage* AValue);
    TGR32_CorePage* PageByIndex(int AIndex) const;

    // Selection: the active page's active layer and the group of selected layers.
    bool IsSelectLayer(const TGR32_CoreLayer* ALayer) const;
    void SelectLayer(TGR32_CoreLayer* ALayer, bool AMultiply);
    void UnSelectLayer(TGR32_CoreLayer* ALayer);
    void ClearSelect();
    // Empties the group selection without notification (the page's active layer takes over).
    void ClearGroup() { FSelectedGroup.clear(); }
    bool CanSelectPictureOnly(const TGR32_CoreLayer* ALayer) const;
    const std::vector<TGR32_CoreLayer*>& SelectedGroup() const { return FSelectedGroup; }
    // The layer held by the layer transform tool (the active page's active layer). Setting it (also to the same
    // layer, when that layer changed) tells OnToolLayer.
    TGR32_CoreLayer* ToolLayer() const { return FToolLayer; }
    void SetToolLayer(TGR32_CoreLayer* AValue);
    // The editing surface that shows the transform tools follows the tool layer through this.
    std::function<void(TGR32_CoreLayer*)> OnToolLayer;
    // Told first when a layer is being destroyed (also with its page): whoever keeps it (the editing surface's
    // frames and gestures) forgets it without touching it.
    std::function<void(const TGR32_CoreLayer*)> OnLayerDestroyed;
    // Whether the transform tools are dragging (they are not part of the document; the editor sets it).
    bool ToolDragging() const { return FToolDragging; }
    void SetToolDragging(bool AValue) { FToolDragging = AValue; }
    // The smallest size a layer may be given (the layer transform tool's minimum size).
    const TFloatPoint& MinSize() const { return FMinSize; }
    void SetMinSize(const TFloatPoint& AValue) { FMinSize = AValue; }
    // Forgets a layer that is being destroyed (selection, tool).
    void LayerDestroyed(const TGR32_CoreLayer* ALayer);
    void PageDestroyed(const TGR32_CorePage* APage);

    // Viewport.
    const TFloatPoint& Scale() const { return FScale; }
    void SetScale(const TFloatPoint& AValue) { FScale = AValue; }
    const TFloatPoint& Shift() const { return FShift; }
    void SetShift(const TFloatPoint& AValue) { FShift = AValue; }
    // The viewport of the project's overlay layers.
    void OverlayViewport(TFloatPoint& AScale, TFloatPoint& AShift) const;

    // Rendering settings.
    bool Designed() const { return FDesigned; }
    void SetDesigned(bool AValue);
    int DesignQuality() const { return FDesignQuality; }
    void SetDesignQuality(int AValue);
    TColor32 FrameColor() const { return FFrameColor; }
    void SetFrameColor(TColor32 AValue);
    TColor32 Color() const { return FColor; }
    void SetColor(TColor32 AValue) { FColor = AValue; }
    TGR32_Bitmap& Background() const { return *FBackground; }
    const QString& DesignedResampler() const { return FDesignedResampler; }
    void SetDesignedResampler(const QString& AValue);
    TPixelAccessMode DesignedPixelAccess() const { return FDesignedPixelAccess; }
    void SetDesignedPixelAccess(TPixelAccessMode AValue);
    const QString& DesignedKernel() const { return FDesignedKernel; }
    void SetDesignedKernel(const QString& AValue);
    const QString& ReleaseResampler() const { return FReleaseResampler; }
    void SetReleaseResampler(const QString& AValue);
    TPixelAccessMode ReleasePixelAccess() const { return FReleasePixelAccess; }
    void SetReleasePixelAccess(TPixelAccessMode AValue);
    const QString& ReleaseKernel() const { return FReleaseKernel; }
    void SetReleaseKernel(const QString& AValue);
    // The current set: the design set while Designed, the release set otherwise.
    const QString& Resampler() const { return FDesigned ? FDesignedResampler : FReleaseResampler; }
    void SetResampler(const QString& AValue);
    TPixelAccessMode PixelAccess() const { return FDesigned ? FDesignedPixelAccess : FReleasePixelAccess; }
    void SetPixelAccess(TPixelAccessMode AValue);
    const QString& Kernel() const { return FDesigned ? FDesignedKernel : FReleaseKernel; }
    void SetKernel(const QString& AValue);
    // Gives ABitmap the current resampler settings.
    void ApplyResampler(TGR32_Bitmap& ABitmap) const;

    bool SelectedLayer() const { return FSelectedLayer; }
    void SetSelectedLayer(bool AValue) { FSelectedLayer = AValue; }
    bool LayerAlphaHit() const { return FLayerAlphaHit; }
    void SetLayerAlphaHit(bool AValue) { FLayerAlphaHit = AValue; }
    int LayerAlphaHitSize() const { return FLayerAlphaHitSize; }
    void SetLayerAlphaHitSize(int AValue) { FLayerAlphaHitSize = AValue; }
    bool LayerPictureAutoCrop() const { return FLayerPictureAutoCrop; }
    void SetLayerPictureAutoCrop(bool AValue) { FLayerPictureAutoCrop = AValue; }
    int PreviewWidth() const { return FPreviewWidth; }
    void SetPreviewWidth(int AValue) { FPreviewWidth = AValue; }
    int PreviewHeight() const { return FPreviewHeight; }
    void SetPreviewHeight(int AValue) { FPreviewHeight = AValue; }
    const QString& BookStyleName() const { return FBookStyleName; }
    void SetBookStyleName(const QString& AValue) { FBookStyleName = AValue; }
    const QString& ProjectType() const { return FProjectType; }
    void SetProjectType(const QString& AValue) { FProjectType = AValue; }
    const QString& Path() const { return FPath; }
    void SetPath(const QString& AValue) { FPath = AValue; }
    const QString& CompanyName() const { return FCompanyName; }
    void SetCompanyName(const QString& AValue) { FCompanyName = AValue; }
    const QString& ProgramName() const { return FProgramName; }
    void SetProgramName(const QString& AValue) { FProgramName = AValue; }
    const QString& TempFolder() const { return FTempFolder; }
    void SetTempFolder(const QString& AValue) { FTempFolder = AValue; }
    bool Saved() const { return FSaved; }
    bool Modifed() const { return FModifed; }
    void SetSaved(bool AValue) { FSaved = AValue; }
    void SetModifed(bool AValue) { FModifed = AValue; }
    int SaveCount() const { return FSaveCount; }

    // While set, called instead of rendering (and between layers) while a page paints for output.
    void SetRenderProgress(TEvent AValue) { FRenderProgress = std::move(AValue); }
    const TEvent& RenderProgress() const { return FRenderProgress; }
    void DoRenderProgress() const;
    bool IsRenderPagesPreviewRestricted = false;
    bool RenderPagesInTread = false;
    bool SelectPictureOnly = false;
    bool CanMultiply = true;
    bool CanClearTemp = true;
    QString prefixTempFolder;
    // Set by the owner to stop painting layers (read by the painting thread).
    std::atomic<bool> StopGenerate{false};
    std::function<void()> OnPreviewRenderTimerCallback;
    // Whether the owner's progress window shows (then all outdated previews are rendered in one pass).
    std::function<bool()> ProgressVisible;

    // Empties the project: pages, selection, history; with ATemp also the temporary folder.
    virtual void Clear(bool ATemp = true);
    // Makes the temporary folder exist and be empty. It is private to the user (below the user's runtime or cache
    // folder, mode 0700) and unique to this project object: "<company>/<program><prefixTempFolder>-XXXXXX", the
    // suffix chosen once, when the folder is first made. Nothing happens while the company or program name is
    // empty. Deleting never follows a symbolic link. Throws EGR32_ZelException when the folder can't be made.
    virtual void ClearTemp();
    // Restores the members a project archive left out as duplicates ("dublicates.txt" in AFolder: pairs of lines,
    // the stored member, then the member that had the same bytes; UTF-8, or Windows-1251 when not valid UTF-8).
    // Names that are absolute, hold "..", or would leave AFolder (also through a symbolic link) are refused; false
    // when any was refused, a copy failed or the list is malformed (a stored member that is absent only leaves its
    // copies missing).
    //
    // Each copy is a hard link of the stored member where the file system allows it (a plain copy otherwise), so
    // restoring takes time in proportion to the bytes, not to the copies. The list is bounded (MaxDuplicates pairs,
    // and the restored bytes by the archive's unpacking allowance for AArchiveSize bytes, counted whether linked or
    // copied); past a bound it is refused as damaged or too large.
    static bool RestoreDuplicates(const QString& AFolder, qint64 AArchiveSize = 0);
    static constexpr int MaxDuplicates = 100000;
    // Removes the temporary folders of this program (under AParent, named "<AProgramPrefix>-XXXXXX") whose owning
    // process is gone: their lock file is held by nobody. Folders of running programs, links and anything not owned
    // by the user are left alone.
    static void RemoveStaleTempFolders(const QString& AParent, const QString& AProgramPrefix);
    // Writes "dublicates.txt" (UTF-8, CR LF) from pairs (stored member, member left out).
    static bool WriteDuplicates(const QString& AFileName, const QList<QPair<QString, QString>>& APairs);

    // The project container: a ZIP archive of "Project.son", "dublicates.txt" and the picture files the pages use
    // that are not installed resources. A template (pstTemplate) holds one page. With ANewPath the file becomes
    // the project's path (and is locked as open); without, the path becomes DefaultProjectName.
    //
    // Save never destroys the previous file: the archive is written beside it and renamed over it only when
    // complete. A failed save leaves the path, the saved and modified flags and the lock as they were. A
    // referenced file that no longer exists is left out without error; files with equal bytes are stored once.
    bool Save(const QString& AName, TGR32_ProjectSaveType AProjectSaveType = pstNormal, int AOnlyPageIndex = -1,
              bool ANewPath = true);
    // Writes the project's container to AName without making it the project's file: the path, the saved and
    // modified flags, the lock and the history's marks stay as they were (recovery copies, written while the
    // user's own file is left alone).
    bool SaveCopy(const QString& AName);
    // Unpacks AName into the (emptied) temporary folder and reads it. A file that is no archive, has no
    // "Project.son" or one with another root, or holds members or duplicate names that would leave the temporary
    // folder, fails: the project is left empty and its path cleared.
    bool Load(const QString& AName, bool ANewPath = true);
    // Why the last Save or Load failed (empty after a success).
    const QString& LastError() const { return FLastError; }
    // Which side a PackFolder or UnpackFolder failed on: the input (missing or unreadable) or the output.
    enum TFolderFault { ffNone, ffInput, ffOutput };
    // The container made from a plain folder, to be read and changed outside the program: "Project.son" (whose
    // root must be a project document), "dublicates.txt" (an empty list when the folder has none) and every
    // other file below the folder under its relative name, in name order; links are not followed (a "Project.son"
    // that is a link is refused, a "dublicates.txt" that is one is left out). AError says why it failed.
    static TFolderFault PackFolder(const QString& AFolder, const QString& AName, QString& AError);
    // The members of the container AName written into AFolder, which must be empty or new. Members the archive
    // refuses to write (unsafe names) are listed in ASkipped; a container without "Project.son" fails.
    static TFolderFault UnpackFolder(const QString& AName, const QString& AFolder, QStringList& ASkipped,
                                     QString& AError);
    // True while another project object (in this or another process) has AName open.
    static bool IsOpenElsewhere(const QString& AName);
    // The lock file that marks AName as open: a hidden file beside it.
    static QString LockFileName(const QString& AName);
    static inline const QString DefaultProjectName = QStringLiteral("Новый проект");
    // Copies the pages of ASource (one history step).
    void Assign(const TGR32_CoreProject& ASource);

    // Project documents: root named after the class (TGR32_ZelProjectView); a file with another root is refused.
    // AError (optional) tells why a document was refused; bounds exceeded say "damaged or too large".
    bool LoadSon(const QString& AName, QString* AError = nullptr);
    bool SaveSon(const QString& AName, TGR32_ProjectSaveType AProjectSaveType = pstNormal,
                 int AOnlyPageIndex = -1) const;
    void LoadSonTags(TZelSonTag* AParent);
    void SaveSonTags(TZelSonTag* AParent, TGR32_ProjectSaveType AProjectSaveType = pstNormal,
                     int AOnlyPageIndex = -1) const;
    // A section of the editor settings kept by someone above the document (the editing surface's tools): a child
    // tag of the settings root, written in the order the sections were given and read back by name.
    struct TEnvSection {
        QString Name;
        std::function<void(TZelSonTag*)> Load;
        std::function<void(TZelSonTag*)> Save;
    };
    // Without sections the tools' tags are written empty (their names are reserved).
    void SetEnvSections(std::vector<TEnvSection> AValue) { FEnvSections = std::move(AValue); }
    const std::vector<TEnvSection>& EnvSections() const { return FEnvSections; }
    // Editor settings ("Config/Env.son").
    bool LoadEnvSon(const QString& AName);
    bool SaveEnvSon(const QString& AName) const;
    void LoadEnvSonTags(TZelSonTag* AParent);
    void SaveEnvSonTags(TZelSonTag* AParent) const;
    void GetUsesFile(TGR32_UsesFileList& AList, TGR32_ProjectSaveType AProjectSaveType = pstNormal,
                     int AOnlyPageIndex = -1) const;

    void HistoryEvent(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode);

protected:
    virtual void LoadSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveSonTagsUnknown(TZelSonTag* AParent) const;
    virtual void LoadEnvSonTagsUnknown(TZelSonTag* ATag);
    virtual void SaveEnvSonTagsUnknown(TZelSonTag* AParent) const;

private:
    void HistoryRebuild();
    void DeliverQueuedKeys();
    void RenderPreview(TGR32_CorePage* APage);
    // ADest filled with the workspace colour, or with the workspace picture stretched over it.
    void PaintWorkspace(TBitmap32& ADest);
    void ChangeSetting(const std::function<void()>& AChange);
    // The temporary folder, made (with fallback names) when the owner never named the program.
    bool EnsureTempFolder();
    // The container written to AName; nothing of the project's state changes (Save and SaveCopy add that).
    bool WriteArchive(const QString& AName, TGR32_ProjectSaveType AProjectSaveType, int AOnlyPageIndex);
    void LockOpenedProject(const QString& AName);
    void UnlockOpenedProject();

    TGR32_ProjectHost* FHost;
    std::thread::id FOwnerThread;
    TGR32_RebuildEvent FRefreshEvent;
    std::mutex FQueuedKeysLock;
    QStringList FQueuedKeys;
    TEvent FEndPaintbufferEvent;
    std::unique_ptr<TGR32_History> FHistory;
    TFloatPoint FScale{1, 1};
    TFloatPoint FShift{0, 0};
    std::unique_ptr<TBitmap32> FBuffer;
    std::unique_ptr<TGR32_Bitmap> FSecondBuffer;
    QSize FCanvasSize{0, 0};
    TGR32_CorePage* FActivePage = nullptr;
    std::unique_ptr<TGR32_PageCollection> FPages;
    std::vector<TGR32_CoreLayer*> FSelectedGroup;
    TGR32_CoreLayer* FToolLayer = nullptr;
    bool FToolDragging = false;
    TFloatPoint FMinSize{2, 2};
    int FSaveCount = 0;
    bool FSelectedLayer = true;
    bool FSaved = true;
    bool FModifed = false;
    bool FDesigned = true;
    int FDesignQuality = 60;
    std::unique_ptr<TGR32_Bitmap> FBackground;
    // FBackground stretched to the canvas, kept while neither changes: stretching it again for every frame cost
    // more than painting the page.
    std::unique_ptr<TBitmap32> FStretchedBackground;
    qint64 FStretchedBackgroundKey = 0;
    TColor32 FFrameColor = 0xFF000000;
    TColor32 FColor = 0xFFF0F0F0;
    QString FDesignedResampler = QStringLiteral("TDraftResampler");
    TPixelAccessMode FDesignedPixelAccess = pamTransparentEdge;
    QString FDesignedKernel = QStringLiteral("TBoxKernel");
    QString FReleaseResampler = QStringLiteral("TKernelResampler");
    TPixelAccessMode FReleasePixelAccess = pamTransparentEdge;
    QString FReleaseKernel = QStringLiteral("TCubicKernel");
    int FUpdateCount = 0;
    int FRenderedFrame = 0;
    TEvent FRenderProgress;
    bool FRenderedEnable = true;
    QString FCompanyName;
    QString FProgramName;
    QString FTempFolder;
    // The "<company>/<program><prefix>" the temporary folder was made for; another one makes a new folder.
    QString FTempFolderKey;
    QString FPath;
    QString FLastError;
    std::unique_ptr<QLockFile> FFileLockOpenedProject;
    // Held while the temporary folder lives ("<folder>.lock" beside it): a start-up finds the folders of processes
    // that died by their lock files that nobody holds.
    std::unique_ptr<QLockFile> FTempFolderLock;
    // The history's ChangeCount when the project was last marked (made, loaded, saved or changed).
    quint64 FHistoryChangeSeen = 0;
    QString FLockedProject;
    bool FLayerAlphaHit = true;
    int FLayerAlphaHitSize = 10;
    bool FLayerPictureAutoCrop = true;
    bool FRebuildTimerActive = false;
    int FAllPagesPreviewNeeded = 0;
    int FPreviewWidth = 0;
    int FPreviewHeight = 0;
    QString FBookStyleName;
    bool FPreviewRenderTimerActive = false;
    QString FProjectType;
    // Clipart pictures shared by the clipart layers while page previews render (file name -> pixels).
    QHash<QString, QImage> FCachedClipartList;
    bool FDontRefresh = false;
    std::vector<TEnvSection> FEnvSections;
};
