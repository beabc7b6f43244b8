#pragma once

#include "ZelGeometry.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class TGR32_CoreProject;
class TGR32_CropLayer;
class TGR32_PictureLayer;
class TGR32_ZelProjectView;
class TWPlimsorMain;

// "Кадрировать изображение": the user chooses the visible part of a photo layer on a private project view whose
// one page is the whole photo (decoded at the view's size, never at full size) with a crop frame on it. "ОК"
// applies the frame to the layer as one change of the main project's history; "Отмена" changes nothing.
//
// The frame is kept in the page's pixels; the layer's crop rectangle is in fractions of the photo, and the page is
// the photo stretched, so fractions of the page are fractions of the photo.
class TWCropLayer : public QDialog
{
    Q_OBJECT
public:
    // The dialog's own view takes the main view's resampler and markers.
    explicit TWCropLayer(TGR32_ZelProjectView& AMainView, QWidget* AParent = nullptr);
    ~TWCropLayer() override;

    // Modal; true when confirmed (and the crop applied).
    bool ExecuteShow(TGR32_PictureLayer* ALayer);
    // The same with the two check boxes set first (the proportions one through its toggle, so that the frame's
    // drag modes follow).
    bool ExecuteShowEx(TGR32_PictureLayer* ALayer, bool AProportional, bool ASaveSize);

    // The modal run split for tests: Begin prepares the view on the layer (false when there is nothing to crop),
    // Finish applies on AOk and lets go of the layer.
    bool Begin(TGR32_PictureLayer* ALayer);
    bool Finish(bool AOk);
    // Set by tests: replaces exec() in ExecuteShow (drive the dialog, answer whether it was confirmed).
    static std::function<bool(TWCropLayer&)>& TestRun();

    bool Proportional() const;
    void SetProportional(bool AValue);
    bool SaveSize() const;
    void SetSaveSize(bool AValue);
    // The frame in fractions of the photo, and setting it (tests; the user drags it).
    TFloatRect FrameFraction() const;
    void SetFrameFraction(const TFloatRect& AValue);
    // The frame at opening, in the page's pixels.
    const TFloatRect& OldRect() const { return FOldRect; }

    TGR32_ZelProjectView& CropView() const { return *FView; }
    TGR32_CropLayer* CropLayer() const { return FCropLayer; }
    QCheckBox* ProportionalBox() const { return FProportional; }
    QCheckBox* SaveSizeBox() const { return FSaveSize; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

    // The frame at opening in fractions of the photo: the crop rectangle less the pan (in percent).
    static TFloatRect StartFraction(const TGR32_PictureLayer& ALayer);
    // The crop of AFraction applied to ALayer of AProject as one history change: auto crop off, the crop rectangle,
    // no pan; unless ASaveSize the layer shrinks to the crop's proportions about its centre and remembers that
    // location as its drag start. An exception undoes everything and is passed on.
    static void ApplyCrop(TGR32_CoreProject& AProject, TGR32_PictureLayer& ALayer, const TFloatRect& AFraction,
                          bool ASaveSize);

    // The two check boxes of the strip's crop button, remembered from one opening to the next while the program
    // runs (both off at start; never stored).
    struct TOptions {
        bool Proportional = false;
        bool SaveSize = false;
    };
    static TOptions& StripOptions();
    // The crop command on the window's active photo layer; with AStrip through the remembered options, which take
    // the dialog's choices afterwards. True when a crop was applied.
    static bool CropActiveLayer(TWPlimsorMain& AMain, bool AStrip);

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void SetUpView();
    void ProportionalToggled(bool AChecked);
    void RefreshProportional();

    TGR32_ZelProjectView& FMainView;
    TGR32_ZelProjectView* FView = nullptr;
    TGR32_CropLayer* FCropLayer = nullptr;
    TGR32_PictureLayer* FLayer = nullptr;
    TFloatRect FOldRect;
    QCheckBox* FProportional = nullptr;
    QCheckBox* FSaveSize = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
};
