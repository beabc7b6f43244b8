#pragma once

#include "TGR32_ImageEnSaveProp.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QTimer;
class TRefreshThread;

// "JPEG quality with preview": the picture as it is on the left, as the JPEG of the chosen quality, smoothing and
// Huffman tables will show it on the right, each with its size ("Размер N Кб"). "Сохранить" asks for the file name.
//
// The preview is encoded and decoded by TRefreshThread: a change of the settings restarts a 500 ms timer whose
// expiry sends the worker a snapshot of the picture and the settings; the result comes back to the window's thread
// by a queued call. The worker never touches a widget, and it is stopped and awaited before the window goes.
class TWJpegProperty : public QDialog
{
    Q_OBJECT
public:
    explicit TWJpegProperty(QWidget* AParent = nullptr);
    ~TWJpegProperty() override;

    // Shows AImage modally; true when a file was chosen (FileName()), false (and no name) otherwise.
    bool ExecuteShow(const QImage& AImage);
    // The left picture becomes AImage without alpha; its size label follows.
    void LoadImage(const QImage& AImage);
    // Writes the left picture as a JPEG file with the controls' settings and, when Dpi() > 0, that resolution.
    bool SaveImage(const QString& AFileName, QString* AError = nullptr);

    // Sends the worker a snapshot of the picture and the settings now.
    void RequestRefresh();

    const QString& FileName() const { return FFileName; }
    int Dpi() const { return FDpi; }
    void SetDpi(int AValue) { FDpi = AValue; }
    TGR32_ImageEnSaveProp Prop() const;

    // Asks for the file name when "Сохранить" is pressed (the system's save dialog unless replaced); empty: cancel.
    std::function<QString(QWidget* AParent, const QString& ASuggested)> ChooseFile;
    QString SuggestedName;

    // The zoom of both views in percent (10 .. 1600); the wheel multiplies or divides it by 0.95.
    double Zoom() const { return FZoom; }
    void SetZoom(double APercent);

    QLabel* LeftSizeLabel() const { return FLeftSize; }
    QLabel* RightSizeLabel() const { return FRightSize; }
    QSlider* QualityBar() const { return FQualityBar; }
    QLineEdit* QualityEdit() const { return FQualityEdit; }
    QSlider* SmoothBar() const { return FSmoothBar; }
    QCheckBox* OptimalBox() const { return FOptimal; }
    QPushButton* SaveButton() const { return FSave; }
    QTimer* RefreshTimer() const { return FTimer; }
    const QImage& Picture() const { return FPicture; }
    const QImage& Preview() const { return FPreview; }

    // "Размер N Кб": the size label of ABytes bytes.
    static QString SizeText(qint64 ABytes);

signals:
    // A preview arrived and is shown (for tests and status displays).
    void PreviewShown();

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    void ShowPreview(const QImage& APreview, qint64 ABytes, int AQuality);
    void ShowPictures();
    void Save();

    QString FFileName;
    int FDpi = 0;
    double FZoom = 100;
    QImage FPicture;
    QImage FPreview;
    QLabel* FLeftView = nullptr;
    QLabel* FRightView = nullptr;
    QScrollArea* FLeftScroll = nullptr;
    QScrollArea* FRightScroll = nullptr;
    QLabel* FLeftSize = nullptr;
    QLabel* FRightSize = nullptr;
    QSlider* FQualityBar = nullptr;
    QLineEdit* FQualityEdit = nullptr;
    QSlider* FSmoothBar = nullptr;
    QCheckBox* FOptimal = nullptr;
    QPushButton* FSave = nullptr;
    QTimer* FTimer = nullptr;
    std::unique_ptr<TRefreshThread> FRefreshThread;
};
