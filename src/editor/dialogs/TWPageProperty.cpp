/*
 * Edits a page's contour line and decorative frame live, inside one history step that Begin opens
 * and Finish closes. Each control signal goes through a small queue slot into QueueChange, which
 * keeps one waiting change code and restarts the timer. The timer or TickNow then calls
 * ApplyPending, which runs ApplyChange between the page's Changing and Changed calls and copies
 * the page back into the controls. FSuspended is set during that copy so the controls' own signals
 * queue nothing. The frame list is built from picture and ".son" description pairs in the resource
 * folders, and deleting a frame removes files only from the user's folders.
 */
#include "TWPageProperty.h"

#include "GR32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_History.h"
#include "TGR32_UsesFile.h"
#include "TLangWidgets.h"
#include "TManagerFolder.h"
#include "TMessageCatalog.h"
#include "TWMessageBox.h"
#include "TZelDialogParts.h"
#include "TZelColorDialog.h"
#include "TZelMessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Looks up a catalogue text by its Latin-1 key.
QString Msg(const char* AKey)
{
    return TMessageCatalog::Text(QString::fromLatin1(AKey));
}

// Edge length in pixels of the list's icons, and the box that thumbnails are scaled into.
constexpr int ThumbSize = 72;
// Item data role that holds the absolute path of a frame's picture.
constexpr int PathRole = Qt::UserRole;

// Builds a slider from 0 to AMax whose page step and tick spacing are both ATicks; for example, 16
// and 2 give ticks at 0, 2, …, 16.
QSlider* MakeSlider(QWidget* AParent, const char* AName, int AMax, int ATicks)
{
    auto* slider = new QSlider(Qt::Horizontal, AParent);
    slider->setObjectName(QString::fromLatin1(AName));
    slider->setRange(0, AMax);
    slider->setPageStep(ATicks);
    slider->setTickInterval(ATicks);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

// Builds an 18×18 icon filled with the colour's red, green and blue (alpha is not used), with a
// one-pixel black outline on the outermost pixels.
QIcon Swatch(TColor32 AColor)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(QColor(RedComponent(AColor), GreenComponent(AColor), BlueComponent(AColor)));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, 17, 17);
    return QIcon(pixmap);
}

// Builds a key for comparing file paths. An existing file goes through canonicalFilePath, and a
// missing one is made absolute and cleaned. Case folding then makes paths that differ only in
// letter case equal; for example, a missing "C:/A/../Fr.PNG" gives "c:/fr.png".
QString Canonical(const QString& APath)
{
    const QFileInfo info(APath);
    const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return path.toCaseFolded();
}

} // namespace

TWPageProperty::TWPageProperty(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("WPageProperty"));
    setWindowTitle(QStringLiteral("Свойства страницы"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const auto label = [this](const char* AName, const QString& AText) { return ZelNamedLabel(this, AName, AText); };

    FContureEnable = new QCheckBox(QStringLiteral("Контур"), this);
    FContureEnable->setObjectName(QStringLiteral("WContureEnable"));
    grid->addWidget(FContureEnable, 0, 0);
    FContureColor = new QPushButton(QStringLiteral("Выбрать цвет контура"), this);
    FContureColor->setObjectName(QStringLiteral("WContureColor"));
    grid->addWidget(FContureColor, 0, 1, 1, 2);
    grid->addWidget(label("LabelContureSize", QStringLiteral("Ширина")), 1, 0);
    // Contour width runs from 0 to 16, with ticks every 2.
    FContureSize = MakeSlider(this, "WContureSize", 16, 2);
    grid->addWidget(FContureSize, 1, 1, 1, 2);

    FFrameEnable = new QCheckBox(QStringLiteral("Использовать рамку"), this);
    FFrameEnable->setObjectName(QStringLiteral("WFrameEnable"));
    grid->addWidget(FFrameEnable, 2, 0);
    grid->addWidget(label("LabelFrameSize", QStringLiteral("Ширина")), 3, 0);
    FFrameSize = MakeSlider(this, "WFrameSize", 16, 2);
    grid->addWidget(FFrameSize, 3, 1, 1, 2);

    auto* families = new QHBoxLayout;
    FClassic = new QToolButton(this);
    FClassic->setObjectName(QStringLiteral("WFrameClassic"));
    FClassic->setText(QStringLiteral("Классические"));
    FLight = new QToolButton(this);
    FLight->setObjectName(QStringLiteral("WFrameLight"));
    FLight->setText(QStringLiteral("Лёгкие"));
    // A QButtonGroup is exclusive by default, so only one of the two family buttons stays checked.
    auto* group = new QButtonGroup(this);
    for (QToolButton* b : {FClassic, FLight}) {
        b->setCheckable(true);
        group->addButton(b);
        families->addWidget(b);
    }
    families->addStretch();
    layout->addLayout(families);
    FFrames = new QListWidget(this);
    FFrames->setObjectName(QStringLiteral("WFrameThumb"));
    FFrames->setViewMode(QListView::IconMode);
    FFrames->setIconSize(QSize(ThumbSize, ThumbSize));
    FFrames->setResizeMode(QListView::Adjust);
    FFrames->setMovement(QListView::Static);
    FFrames->setMinimumSize(360, 180);
    // The menu is shown by the customContextMenuRequested handler below, which can first decide
    // whether Delete is offered.
    FFrames->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(FFrames);
    FFrameMenu = new QMenu(this);
    FFrameMenu->setObjectName(QStringLiteral("WFrameThumbPopup"));
    FRefreshAction = FFrameMenu->addAction(QStringLiteral("Обновить"));
    FRefreshAction->setObjectName(QStringLiteral("WFrameThumbRefresh"));
    FDeleteAction = FFrameMenu->addAction(QStringLiteral("Удалить"));
    FDeleteAction->setObjectName(QStringLiteral("WFrameThumbDelete"));

    FForeground = new QCheckBox(QStringLiteral("Рисовать рамку и контур поверх слоев"), this);
    FForeground->setObjectName(QStringLiteral("WForeground"));
    layout->addWidget(FForeground);

    ZelAddOkCancel(this, layout, FOk, FCancel);
    // Each timeout applies the waiting change through TickNow.
    FTimer = ZelWaitTimer(this, QStringLiteral("WTimer"), 500);
    connect(FTimer, &QTimer::timeout, this, &TWPageProperty::TickNow);

    // Makes one slot per change code. The FSuspended test drops the signals that ExecuteRefresh
    // causes when it sets the controls from the page, so a refresh never queues a change of its
    // own.
    const auto queue = [this](int ACode) {
        return [this, ACode] {
            if (!FSuspended)
                QueueChange(ACode);
        };
    };
    connect(FContureEnable, &QCheckBox::toggled, this, queue(pcContureEnable));
    connect(FContureSize, &QSlider::valueChanged, this, queue(pcContureSize));
    connect(FFrameEnable, &QCheckBox::toggled, this, queue(pcFrameEnable));
    connect(FFrameSize, &QSlider::valueChanged, this, queue(pcFrameSize));
    connect(FForeground, &QCheckBox::toggled, this, queue(pcForeground));
    connect(FContureColor, &QPushButton::clicked, this, &TWPageProperty::ChangeColor);
    connect(FClassic, &QToolButton::clicked, this, [this] { ShowFrames(true); });
    connect(FLight, &QToolButton::clicked, this, [this] { ShowFrames(false); });
    connect(FFrames, &QListWidget::itemClicked, this, &TWPageProperty::FrameClicked);
    // Delete's state is recomputed each time the menu opens, from the list's current row, so it is
    // disabled for frames that CanDeleteFrame refuses.
    connect(FFrames, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
        FDeleteAction->setEnabled(CanDeleteFrame(FFrames->currentRow()));
        FFrameMenu->popup(FFrames->viewport()->mapToGlobal(APos));
    });
    // Refresh rebuilds the family that is shown, picking up picture files added or removed on
    // disk.
    connect(FRefreshAction, &QAction::triggered, this, [this] { ShowFrames(FClassicShown); });
    connect(FDeleteAction, &QAction::triggered, this, [this] { DeleteFrame(FFrames->currentRow()); });
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The default chooser opens the colour dialog with the current colour. ChangeColor treats an
    // empty or invalid result as "nothing chosen".
    ChooseColor = [this](const QColor& AInitial) {
        return TZelColorDialog::Execute(this, AInitial, QString(), {});
    };
    TLangWidgets().TranslateForm(this);
}

TWPageProperty::~TWPageProperty()
{
    // Finish(false) does not apply the waiting change; it takes the open step back.
    if (FChangeOpen)
        Finish(false);
}

bool TWPageProperty::ExecuteShow(TGR32_CorePage& APage)
{
    Begin(APage);
    const int result = exec();
    return Finish(result == QDialog::Accepted);
}

void TWPageProperty::Begin(TGR32_CorePage& APage)
{
    // The project is kept for DeleteFrame's check of the files the project uses.
    FPage = &APage;
    FProject = APage.Project();
    // Drops any code left from an earlier run, so it is not applied to this page.
    FPending = pcNone;
    // Fills the controls before the step opens; ExecuteRefresh raises FSuspended, so this queues
    // nothing.
    ExecuteRefresh(true);
    ShowFrames(true);
    // Without a history FChangeOpen stays false, and Finish then has no step to end.
    if (TGR32_History* history = APage.History())
        FChangeOpen = history->BeginChange();
}

bool TWPageProperty::Finish(bool AAccepted)
{
    // The result starts as the user's answer. A failure while applying the last change turns it to
    // false, so the whole step is taken back.
    bool kept = AAccepted;
    try {
        // A change still waiting is part of what the user did before pressing OK.
        if (AAccepted)
            TickNow();
    } catch (...) {
        // The exception goes no further: the step is taken back and false is returned instead.
        kept = false;
    }
    // Stops the timer so that nothing waiting fires after the step is closed.
    FTimer->stop();
    FPending = pcNone;
    // The exchange ends the step at most once, even when the destructor calls Finish again.
    if (std::exchange(FChangeOpen, false) && FPage && FPage->History())
        FPage->History()->EndChange(kept);
    if (FPage)
        FPage->PagePreviewNeeded = true;
    return kept;
}

void TWPageProperty::QueueChange(int ACode)
{
    // One change waits at a time; a different one arriving applies it first rather than dropping it, so that two
    // quick edits of different controls both count.
    if (FPending != pcNone && FPending != ACode)
        ApplyPending(false); // the controls hold the user's newest input: no refresh over it
    // Restarting the timer means repeated moves of one slider apply once, after the last move. For
    // example, if the contour size is waiting and the frame box is toggled, the size is applied at
    // once and the toggle waits.
    FTimer->stop();
    FPending = ACode;
    FTimer->start();
}

void TWPageProperty::TickNow()
{
    ApplyPending(true);
}

// Clears FPending before applying, so a change that throws is not tried again, and a QueueChange
// made during the apply starts fresh.
void TWPageProperty::ApplyPending(bool ARefresh)
{
    FTimer->stop();
    const int code = std::exchange(FPending, int(pcNone));
    if (code == pcNone || !FPage)
        return;
    // Changed is paired with Changing even when the change throws; the exception is then passed on
    // to Finish or to the timer's caller.
    FPage->Changing();
    try {
        ApplyChange(code);
    } catch (...) {
        FPage->Changed();
        throw;
    }
    FPage->Changed();
    // Without a refresh, the controls keep what the user has just typed or moved.
    if (ARefresh)
        ExecuteRefresh(false);
}

// Most cases read the control's state at apply time rather than a value stored when queued, so the
// latest input is what counts. The colour and the frame have no control holding them, so they come
// from FChosenColor and FChosenFrame.
void TWPageProperty::ApplyChange(int ACode)
{
    TGR32_CorePage& page = *FPage;
    TGR32_FrameBitmap& frame = page.Frame();
    switch (ACode) {
    case pcContureEnable:
        page.SetContureEnable(FContureEnable->isChecked());
        break;
    case pcContureColor:
        // An invalid colour, meaning none chosen yet, leaves the page's colour as it is.
        if (FChosenColor.isValid())
            page.SetContureColor(
                Color32(uint8_t(FChosenColor.red()), uint8_t(FChosenColor.green()), uint8_t(FChosenColor.blue())));
        break;
    case pcContureSize: {
        const int size = FContureSize->value();
        // The slider sets all four sides to the same width.
        page.SetContureSize({size, size, size, size});
        break;
    }
    case pcFrameEnable:
        frame.SetEnable(FFrameEnable->isChecked());
        break;
    case pcFrameSize:
        frame.SetSize(float(FFrameSize->value()));
        break;
    case pcFrameChoose:
        if (!FChosenFrame.isEmpty()) {
            // The current width is saved before loading and set again afterwards, so a newly
            // chosen frame keeps the user's width.
            const float size = frame.Size();
            frame.SetEnable(true);
            // The name first, through its setter, so that the step records it: loading sets it unrecorded.
            frame.SetName(FChosenFrame);
            // A failed load shows the description's path as a warning; the width and enable state
            // are still set afterwards.
            if (!frame.LoadSon(FChosenFrame))
                TZelMessageBox::Show(this, FChosenFrame, TZelMessageBox::mbOk | TZelMessageBox::mbIconWarning,
                                     Msg("LANG_WARNING"));
            frame.SetSize(size);
            // Enable is set once more after LoadSon and SetSize, so the frame ends up enabled
            // whatever those calls did.
            frame.SetEnable(true);
        }
        break;
    case pcForeground:
        page.SetFrameAndContureDrawOnForeground(FForeground->isChecked());
        break;
    default:
        break;
    }
}

void TWPageProperty::ExecuteRefresh(bool)
{
    if (!FPage)
        return;
    const TGR32_CorePage& page = *FPage;
    const TGR32_FrameBitmap& frame = page.Frame();
    // Guards against the controls' signals queuing changes while they are being set.
    FSuspended = true;
    FContureEnable->setChecked(page.ContureEnable());
    const TGR32_ContureSize& sides = page.ContureSize();
    // A page whose sides differ shows their rounded average; for example, sides 2, 3, 3 and 4 show
    // 3.
    FContureSize->setValue(int(std::lround((sides.Left + sides.Top + sides.Right + sides.Bottom) / 4.0)));
    FContureColor->setIcon(Swatch(page.ContureColor()));
    // The colour button and size slider are only usable while the contour is on.
    FContureColor->setEnabled(page.ContureEnable());
    FContureSize->setEnabled(page.ContureEnable());
    FFrameEnable->setChecked(frame.Enable());
    FFrameSize->setValue(int(std::lround(frame.Size())));
    // The frame width can only be edited for an enabled frame whose Types() is fbtExt.
    FFrameSize->setEnabled(frame.Enable() && frame.Types() == fbtExt);
    FForeground->setChecked(page.FrameAndContureDrawOnForeground());
    FSuspended = false;
}

void TWPageProperty::ChangeColor()
{
    if (!FPage || !ChooseColor)
        return;
    const TColor32 c = FPage->ContureColor();
    const std::optional<QColor> chosen = ChooseColor(QColor(RedComponent(c), GreenComponent(c), BlueComponent(c)));
    if (!chosen || !chosen->isValid())
        return;
    FChosenColor = *chosen;
    QueueChange(pcContureColor);
}

// Rebuilds the list from scratch, going through the folders in EnumPath's order and through each
// folder's pictures by name, ignoring case. Pictures without a matching description are skipped.
void TWPageProperty::ShowFrames(bool AClassic)
{
    FClassicShown = AClassic;
    FClassic->setChecked(AClassic);
    FLight->setChecked(!AClassic);
    FFrames->clear();
    QStringList folders;
    TManagerFolder::Global().EnumPath(
        folders, AClassic ? QStringLiteral("FramePages/Fragments") : QStringLiteral("FramePages/Full"),
        mffAdvance | mffBase | mffRootFolder);
    const QStringList pictures{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                               QStringLiteral("*.bmp")};
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& info : dir.entryInfoList(pictures, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            // For example, ".../Fragments/gold.png" needs ".../Fragments/gold.son".
            // completeBaseName keeps everything but the last suffix, so "gold.v2.png" needs
            // "gold.v2.son".
            const QString description = info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".son");
            if (!QFileInfo::exists(description))
                continue;
            QImageReader reader(info.absoluteFilePath());
            // Knowing the size first lets the reader decode straight at thumbnail scale; for
            // example, 1200×600 is read as 72×36. When the size is unknown, the picture is read at
            // full size and the icon scales it.
            const QSize size = reader.size();
            if (size.isValid())
                reader.setScaledSize(size.scaled(ThumbSize, ThumbSize, Qt::KeepAspectRatio));
            const QImage image = reader.read();
            // A picture that cannot be read still gets an item with an empty icon, and its path
            // still serves clicks and deletion.
            auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString(), FFrames);
            item->setData(PathRole, info.absoluteFilePath());
            item->setToolTip(info.completeBaseName());
        }
    }
}

// Derives the ".son" path from the item's picture path in the same way ShowFrames does. It is
// empty when there is no item, for example at row -1.
QString TWPageProperty::FrameDescription(int ARow) const
{
    const QListWidgetItem* item = FFrames->item(ARow);
    if (!item)
        return {};
    const QFileInfo info(item->data(PathRole).toString());
    return info.absolutePath() + u'/' + info.completeBaseName() + QStringLiteral(".son");
}

void TWPageProperty::FrameClicked(QListWidgetItem* AItem)
{
    // An empty path, from a missing item, queues nothing.
    FChosenFrame = FrameDescription(FFrames->row(AItem));
    if (!FChosenFrame.isEmpty())
        QueueChange(pcFrameChoose);
}

// A frame may be deleted when its picture lies under the user's (advance) folders and not under
// the installation's (base) ones. A missing row gives false.
bool TWPageProperty::CanDeleteFrame(int ARow) const
{
    const QListWidgetItem* item = FFrames->item(ARow);
    return item && !TManagerFolder::Global().CheckPath(item->data(PathRole).toString(), mffBase) &&
           TManagerFolder::Global().CheckPath(item->data(PathRole).toString(), mffAdvance);
}

// Takes the frame's file list from a scratch load of its description, keeps only files in the
// user's folders, and refuses when the project uses any of the frame's files. Only then does it
// ask, remove the files and rebuild the list.
bool TWPageProperty::DeleteFrame(int ARow)
{
    if (!CanDeleteFrame(ARow))
        return false;
    const QString thumbnail = FFrames->item(ARow)->data(PathRole).toString();
    const QString description = FrameDescription(ARow);
    // A scratch frame is loaded so the page's own frame is untouched.
    TGR32_FrameBitmap frame;
    frame.LoadSon(description);
    TGR32_UsesFileList files;
    frame.GetUsesFile(files);
    QStringList doomed{thumbnail, description};
    for (const TGR32_UsesFile& file : files)
        if (!file.Path.isEmpty())
            doomed << file.Path;
    // Only files of the user's own folders are ever deleted, whatever a description names.
    doomed.erase(std::remove_if(doomed.begin(), doomed.end(),
                                [](const QString& APath) {
                                    return !TManagerFolder::Global().CheckPath(APath, mffAdvance) ||
                                           TManagerFolder::Global().CheckPath(APath, mffBase);
                                }),
                 doomed.end());
    // The check covers every file the description names, including those the folder filter
    // dropped. Canonical keys make differently written paths to the same file match.
    if (FProject) {
        TGR32_UsesFileList used;
        FProject->GetUsesFile(used);
        QSet<QString> usedPaths;
        for (const TGR32_UsesFile& file : used)
            usedPaths.insert(Canonical(file.Path));
        for (const TGR32_UsesFile& file : files)
            if (!file.Path.isEmpty() && usedPaths.contains(Canonical(file.Path))) {
                TZelMessageBox::Show(this, Msg("LANG_FILE_USES_FROM_PROJECT"),
                                     TZelMessageBox::mbOk | TZelMessageBox::mbIconWarning, Msg("LANG_WARNING"));
                return false;
            }
    }
    // The question is asked only after every check has passed; any answer but "Да" keeps the
    // files.
    if (TWMessageBox::ExecuteShow(this, Msg("LANG_WARNING"), Msg("LANG_DELETE_FILES")) != TWMessageBox::mrYes)
        return false;
    for (const QString& path : doomed)
        QFile::remove(path);
    // Rebuilds the list so the removed frame disappears from it.
    ShowFrames(FClassicShown);
    return true;
}

void TWPageProperty::closeEvent(QCloseEvent* AEvent)
{
    // Stops the timer so nothing is applied after the window closes; the step itself is ended by
    // Finish once exec returns.
    FTimer->stop();
    QDialog::closeEvent(AEvent);
}
