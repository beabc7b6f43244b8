#pragma once

#include <QDateTime>
#include <QDialog>
#include <QTimer>

#include <functional>

class QComboBox;
class QPushButton;
class QTabWidget;
class TGR32_ShapeLayer;
class TGR32_ZelProjectView;
class TWShapeTabs;

// "Редактор фигур": makes a new shape for the shapes catalogue. The user picks a builder ("Нет", "Звезда",
// "Треугольник", "Овал", "Прямоугольник", "Стрелка": the registered builders in this order), sets its parameters,
// fill and contour, and sees the result on a 256 × 256 page of a private project view (its history off, no
// selection, the skin's workspace picture around it). Changes are applied 100 ms after the last one, all that are
// waiting; "ОК" (enabled for any type but "Нет") applies what still waits and writes the shape file and its picture
// through TZelShapeFiles. A failed write shows which file could not be written and leaves the dialog open with the
// shape as it was, so nothing is lost: the user may cancel, or fix the folder and try again.
class TWEditorShape : public QDialog
{
    Q_OBJECT
public:
    static constexpr int PreviewSide = 256;
    static constexpr int DelayMs = 100;

    explicit TWEditorShape(QWidget* AParent = nullptr);
    ~TWEditorShape() override;

    // APath: the folder plus the file-name prefix of the new files. True when a shape was written.
    bool ExecuteShow(const QString& APath);
    // The halves of ExecuteShow around its exec(), for tests that drive the dialog without an event loop.
    void Prepare(const QString& APath);
    // What "ОК" does: apply what waits, write the files; accepts the dialog when they were written.
    bool Confirm();

    // Applies every waiting change now (as the timer's expiry does).
    void TickNow();
    // The files of the last successful write, without extension.
    const QString& SavedName() const { return FSavedName; }
    // The clock of the file names (tests give a fixed time).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    TGR32_ZelProjectView& View() const { return *FView; }
    TGR32_ShapeLayer& ShapeLayer() const { return *FShape; }
    TWShapeTabs& Tabs() const { return *FTabs; }
    QTabWidget* PageControl() const { return FPageControl; }
    QComboBox* TypesBox() const { return FTypes; }
    QPushButton* OkButton() const { return FOk; }
    QTimer& Timer() { return FTimer; }
    // The picture the page makes for the catalogue (what ".jpg" will hold).
    QImage Thumbnail() const;

private:
    void ChooseType(int AIndex);
    void Queue(int ACode);
    void Refresh();

    QString FPath;
    QString FSavedName;
    TGR32_ZelProjectView* FView = nullptr;
    TGR32_ShapeLayer* FShape = nullptr;
    QTabWidget* FPageControl = nullptr;
    TWShapeTabs* FTabs = nullptr;
    QComboBox* FTypes = nullptr;
    QPushButton* FOk = nullptr;
    QTimer FTimer;
    QList<int> FPending;
};
