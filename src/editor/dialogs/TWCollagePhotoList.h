#pragma once

#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class TCollageThumbnails;

// The photo page of the collage dialog: the chosen photos in order, as thumbnails captioned with the file name, with
// "Добавить фото", "Добавить папку", "Удалить", "Очистить" and moving a photo up or down the order; the list's menu
// holds "Заменить" and "Удалить". Thumbnails are
// decoded on a worker (TCollageThumbnails); until one arrives its place shows a plain frame. A file that is no
// readable picture stays in the list with the placeholder picture and is named in the status line: its places in
// the collage show the placeholder too. The same decode writes each photo's screen-sized stand-in for the preview
// (TCollageThumbnails), kept in a temporary folder of the list's.
class TWCollagePhotoList : public QWidget
{
    Q_OBJECT
public:
    explicit TWCollagePhotoList(QWidget* AParent = nullptr);
    ~TWCollagePhotoList() override;

    // The photos in the order shown.
    QStringList Files() const;
    // The same, each replaced by its stand-in (ASmall: the small one) once that is written (an unreadable photo
    // stays itself, so that its places show the placeholder).
    QStringList StandIns(bool ASmall = false) const;
    // Whether every photo's thumbnail and stand-in are done.
    bool Ready() const;
    // Adds files at the end (ones already listed are skipped); returns how many were added.
    int AddFiles(const QStringList& AFiles);
    // Adds every picture file of AFolder (by extension, any case; in name order). An empty or missing folder adds
    // nothing and says so in the status line. Returns how many were added.
    int AddFolder(const QString& AFolder);
    void RemoveSelected();
    // Puts AFile in the place of the current photo ("Заменить"); false when there is none or AFile is listed.
    bool ReplaceCurrent(const QString& AFile);
    void Clear();
    // Moves the selected photo one place towards the start (ADelta -1) or the end (+1).
    void MoveSelected(int ADelta);
    // Files whose thumbnail could not be decoded (known once their thumbnails came back).
    QStringList Unreadable() const { return FUnreadable; }
    TCollageThumbnails& Thumbnails() const { return *FThumbnails; }

    QListWidget* List() const { return FList; }
    QLabel* StatusLabel() const { return FStatus; }
    QPushButton* AddFilesButton() const { return FAddFiles; }
    QPushButton* AddFolderButton() const { return FAddFolder; }
    QPushButton* RemoveButton() const { return FRemove; }
    QPushButton* ClearButton() const { return FClear; }

    // The choosers, replaceable for tests: the system's dialogs unless set. Empty result: cancelled.
    std::function<QStringList(QWidget*)> ChooseFiles;
    std::function<QString(QWidget*)> ChooseFolder;
    // Asks "Очистить весь список фотографий?"; the system's question unless set.
    std::function<bool(QWidget*)> ConfirmClear;

    // The filter of the open dialog; a folder contributes the files with these extensions.
    static QString FileFilter();

signals:
    // The list changed (added, removed, reordered, cleared).
    void Changed();

private:
    void ThumbnailReady(const QString& AFile, const QImage& AImage, const QString& AError, const QString& AStandIn);
    void ShowStatus();
    QListWidgetItem* Add(const QString& AFile);

    QListWidget* FList = nullptr;
    QLabel* FStatus = nullptr;
    QPushButton* FAddFiles = nullptr;
    QPushButton* FAddFolder = nullptr;
    QPushButton* FRemove = nullptr;
    QPushButton* FClear = nullptr;
    QPushButton* FUp = nullptr;
    QPushButton* FDown = nullptr;
    QString FFolderNote;
    QStringList FUnreadable;
    // The destructor stops the thumbnails' worker before this folder goes.
    QTemporaryDir FStandIns;
    TCollageThumbnails* FThumbnails = nullptr;
};
