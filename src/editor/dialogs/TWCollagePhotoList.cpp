#include "TWCollagePhotoList.h"

#include "GR32_ZelCollage.h"
#include "TCollageThumbnails.h"
#include "TGR32_Bitmap.h"
#include "TManagerFolder.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Thumbnails are requested and drawn at KThumb by KThumb pixels.
constexpr int KThumb = 96;
// Where an item keeps its file and its stand-in.
constexpr int KFileRole = Qt::UserRole + 1;
// Unset until a readable thumbnail arrives, which is how StandIns tells a finished photo from one
// that is pending or unreadable.
constexpr int KStandInRole = Qt::UserRole + 2;

// The frame an item shows until its thumbnail arrives.
QIcon EmptyIcon()
{
    // A transparent square with a grey outline inset by two pixels, so that a pending item takes
    // the same space as a finished one.
    QPixmap pixmap(KThumb, KThumb);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(QRect(2, 2, KThumb - 5, KThumb - 5));
    return QIcon(pixmap);
}

// The placeholder a collage shows for an unreadable photo, so that the list shows what the page will.
QIcon PlaceholderIcon()
{
    // When the resource is not found or does not decode, the item falls back to a flat tinted
    // square instead of an empty icon.
    const QString file = TManagerFolder::Global().ResolveResourceName(TGR32_Bitmap::ImageNotFound, mffBase);
    const QImage image = file.isEmpty() ? QImage() : TCollageThumbnails::Make(file, QSize(KThumb, KThumb));
    if (image.isNull()) {
        QPixmap pixmap(KThumb, KThumb);
        pixmap.fill(QColor(230, 200, 200));
        return QIcon(pixmap);
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

// The thumbnails object is created in the initializer with this widget as parent, so it exists
// before the list it builds.
TWCollagePhotoList::TWCollagePhotoList(QWidget* AParent)
    : QWidget(AParent), FThumbnails(new TCollageThumbnails(QSize(KThumb, KThumb), this))
{
    setObjectName(QStringLiteral("PhotoList"));
    if (FStandIns.isValid())
        FThumbnails->SetStandInFolder(FStandIns.path());
    FList = FThumbnails->NewList(this, QStringLiteral("ListPhotos"));
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);

    const auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QLatin1String(AName));
        return b;
    };
    FAddFiles = button("ButtonAddPhoto", QStringLiteral("Добавить фото"));
    FAddFolder = button("ButtonAddFolder", QStringLiteral("Добавить папку"));
    FRemove = button("ButtonDeletePhoto", QStringLiteral("Удалить"));
    FClear = button("ButtonClearPhotos", QStringLiteral("Очистить"));
    FUp = button("ButtonPhotoUp", QStringLiteral("Раньше"));
    FDown = button("ButtonPhotoDown", QStringLiteral("Позже"));
    FStatus = new QLabel(this);
    FStatus->setObjectName(QStringLiteral("LabelPhotoStatus"));
    FStatus->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {FAddFiles, FAddFolder, FRemove, FClear, FUp, FDown})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(FList, 1);
    layout->addWidget(FStatus);

    // The replaceable chooser is used when set; an empty list from either path adds nothing.
    connect(FAddFiles, &QPushButton::clicked, this, [this] {
        const QStringList files =
            ChooseFiles ? ChooseFiles(this)
                        : QFileDialog::getOpenFileNames(this, QStringLiteral("Добавить фото"), QString(), FileFilter());
        AddFiles(files);
    });
    connect(FAddFolder, &QPushButton::clicked, this, [this] {
        const QString folder =
            ChooseFolder ? ChooseFolder(this)
                         : QFileDialog::getExistingDirectory(this, QStringLiteral("Добавление папки с изображениями"));
        if (!folder.isEmpty())
            AddFolder(folder);
    });
    connect(FRemove, &QPushButton::clicked, this, &TWCollagePhotoList::RemoveSelected);
    auto* replace = new QAction(QStringLiteral("Заменить"), FList);
    replace->setObjectName(QStringLiteral("ActionReplacePhoto"));
    auto* remove = new QAction(QStringLiteral("Удалить"), FList);
    remove->setObjectName(QStringLiteral("ActionDeletePhoto"));
    FList->addActions({replace, remove});
    FList->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Replacing needs a current item; the single-file dialog returns an empty string on cancel,
    // which is wrapped in a one-item list, hence the check on the first entry as well as on the
    // list.
    connect(replace, &QAction::triggered, this, [this] {
        if (!FList->currentItem())
            return;
        const QStringList files =
            ChooseFiles
                ? ChooseFiles(this)
                : QStringList(QFileDialog::getOpenFileName(this, QStringLiteral("Заменить"), QString(), FileFilter()));
        if (!files.isEmpty() && !files.first().isEmpty())
            ReplaceCurrent(files.first());
    });
    connect(remove, &QAction::triggered, this, &TWCollagePhotoList::RemoveSelected);
    // An empty list asks nothing.
    connect(FClear, &QPushButton::clicked, this, [this] {
        if (FList->count() == 0)
            return;
        const bool yes = ConfirmClear ? ConfirmClear(this)
                                      : QMessageBox::question(this, QStringLiteral("Внимание"),
                                                              QStringLiteral("Очистить весь список фотографий?")) ==
                                            QMessageBox::Yes;
        if (yes)
            Clear();
    });
    connect(FUp, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(FDown, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    connect(FList, &QListWidget::itemSelectionChanged, this, &TWCollagePhotoList::ShowStatus);
    connect(FThumbnails, &TCollageThumbnails::Ready, this, &TWCollagePhotoList::ThumbnailReady);
    ShowStatus();
}

// Deleting here, in the body, destroys the thumbnails object before the FStandIns member is
// destroyed; left to QWidget's child cleanup it would outlive the temporary folder, because base
// destructors run after members are gone.
TWCollagePhotoList::~TWCollagePhotoList()
{
    // The worker may still be writing a stand-in into the folder that goes with the members.
    delete FThumbnails;
}

// For extensions jpg and png the result is "Изображения (*.jpg *.png)".
QString TWCollagePhotoList::FileFilter()
{
    QStringList patterns;
    for (const QString& extension : CollagePhotoExtensions())
        patterns << QStringLiteral("*.") + extension;
    return QStringLiteral("Изображения (%1)").arg(patterns.join(QLatin1Char(' ')));
}

QStringList TWCollagePhotoList::Files() const
{
    QStringList files;
    for (int i = 0; i < FList->count(); ++i)
        files << FList->item(i)->data(KFileRole).toString();
    return files;
}

QStringList TWCollagePhotoList::StandIns(bool ASmall) const
{
    QStringList files;
    for (int i = 0; i < FList->count(); ++i) {
        const QString standIn = FList->item(i)->data(KStandInRole).toString();
        files << (standIn.isEmpty() ? FList->item(i)->data(KFileRole).toString()
                  : ASmall          ? TCollageThumbnails::SmallStandIn(standIn)
                                    : standIn);
    }
    return files;
}

bool TWCollagePhotoList::Ready() const
{
    return FThumbnails->Pending() == 0;
}

// The same empty icon is built once and shared by every item.
QListWidgetItem* TWCollagePhotoList::Add(const QString& AFile)
{
    static const QIcon empty = EmptyIcon();
    auto* item = new QListWidgetItem(empty, QFileInfo(AFile).fileName(), FList);
    item->setData(KFileRole, AFile);
    item->setToolTip(QDir::toNativeSeparators(AFile));
    FThumbnails->Request(AFile);
    return item;
}

int TWCollagePhotoList::AddFiles(const QStringList& AFiles)
{
    // The duplicate check runs against the paths listed before this call, compared as absolute
    // paths, so a relative and an absolute name of one file count as the same.
    const QStringList listed = Files();
    int added = 0;
    for (const QString& file : AFiles) {
        const QString path = QFileInfo(file).absoluteFilePath();
        if (file.isEmpty() || listed.contains(path))
            continue;
        Add(path);
        ++added;
    }
    // Any add clears the folder note; AddFolder relies on this order and sets its note after
    // calling here.
    FFolderNote.clear();
    if (added > 0)
        emit Changed();
    ShowStatus();
    return added;
}

int TWCollagePhotoList::AddFolder(const QString& AFolder)
{
    QStringList found;
    // Only readable plain files, sorted by name; a missing folder yields an empty list just like
    // an empty one.
    const QFileInfoList entries = QDir(AFolder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& entry : entries)
        if (CollagePhotoExtensions().contains(entry.suffix().toLower()))
            found << entry.absoluteFilePath();
    const int added = AddFiles(found);
    // Set after AddFiles cleared the note, so that it survives into the ShowStatus below.
    if (found.isEmpty())
        FFolderNote = QStringLiteral("В папке «%1» нет изображений.").arg(QDir::toNativeSeparators(AFolder));
    ShowStatus();
    return added;
}

void TWCollagePhotoList::RemoveSelected()
{
    const QList<QListWidgetItem*> selected = FList->selectedItems();
    if (selected.isEmpty())
        return;
    for (QListWidgetItem* item : selected) {
        // A removed file is dropped from the unreadable list too, so the status line stops naming
        // it.
        FUnreadable.removeAll(item->data(KFileRole).toString());
        delete item;
    }
    emit Changed();
    ShowStatus();
}

bool TWCollagePhotoList::ReplaceCurrent(const QString& AFile)
{
    QListWidgetItem* item = FList->currentItem();
    const QString path = QFileInfo(AFile).absoluteFilePath();
    // The check includes the current item's own file, so replacing a photo with itself returns
    // false.
    if (!item || AFile.isEmpty() || Files().contains(path))
        return false;
    // The row is taken before deletion: the later items then shift up by one, so inserting at the
    // same row restores the old place. With five items and row 2, the new item is appended at row
    // 4 and moved to row 2.
    const int row = FList->row(item);
    FUnreadable.removeAll(item->data(KFileRole).toString());
    delete item;
    QListWidgetItem* replaced = Add(path);
    FList->takeItem(FList->row(replaced));
    FList->insertItem(row, replaced);
    FList->setCurrentItem(replaced);
    emit Changed();
    ShowStatus();
    return true;
}

void TWCollagePhotoList::Clear()
{
    FList->clear();
    FUnreadable.clear();
    FFolderNote.clear();
    emit Changed();
    ShowStatus();
}

void TWCollagePhotoList::MoveSelected(int ADelta)
{
    // Moves the current item, not the whole selection.
    QListWidgetItem* item = FList->currentItem();
    if (!item)
        return;
    const int from = FList->row(item), to = from + ADelta;
    // Moving the first item by -1 or the last by +1 leaves the list as it is and emits nothing.
    if (to < 0 || to >= FList->count())
        return;
    FList->takeItem(from);
    FList->insertItem(to, item);
    // The selection is cleared so that only the moved item is selected afterwards.
    FList->clearSelection();
    FList->setCurrentItem(item);
    emit Changed();
}

void TWCollagePhotoList::ThumbnailReady(const QString& AFile, const QImage& AImage, const QString& AError,
                                        const QString& AStandIn)
{
    // The placeholder is built on the first result and kept for the program's lifetime.
    static const QIcon placeholder = PlaceholderIcon();
    // Every item carrying the file is updated; a file removed before its result arrived matches no
    // item and leaves no trace in the unreadable list.
    for (int i = 0; i < FList->count(); ++i) {
        QListWidgetItem* item = FList->item(i);
        if (item->data(KFileRole).toString() != AFile)
            continue;
        if (AImage.isNull()) {
            item->setIcon(placeholder);
            item->setToolTip(
                QStringLiteral("%1\nНе удалось прочитать: %2").arg(QDir::toNativeSeparators(AFile), AError));
            // A file reported twice is named only once.
            if (!FUnreadable.contains(AFile))
                FUnreadable << AFile;
        } else {
            item->setIcon(QIcon(QPixmap::fromImage(AImage)));
            item->setData(KStandInRole, AStandIn);
        }
    }
    ShowStatus();
}

void TWCollagePhotoList::ShowStatus()
{
    QStringList lines;
    if (!FFolderNote.isEmpty())
        lines << FFolderNote;
    if (!FUnreadable.isEmpty()) {
        QStringList names;
        for (const QString& file : FUnreadable)
            names << QFileInfo(file).fileName();
        lines << QStringLiteral("Не удалось прочитать (вместо них будет заглушка): %1")
                     .arg(names.join(QStringLiteral(", ")));
    }
    FStatus->setText(lines.join(QLatin1Char('\n')));
    // The label is hidden when there is neither a folder note nor an unreadable file.
    FStatus->setVisible(!lines.isEmpty());
    FRemove->setEnabled(!FList->selectedItems().isEmpty());
    FUp->setEnabled(FList->currentItem() != nullptr);
    FDown->setEnabled(FList->currentItem() != nullptr);
    FClear->setEnabled(FList->count() > 0);
}
