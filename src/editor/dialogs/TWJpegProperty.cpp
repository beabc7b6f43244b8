/*
 * Shows a picture beside its JPEG-compressed preview, lets the user set quality, smoothing and the
 * optimal-compression flag, and returns the chosen file name. Moving a slider or ticking the box
 * restarts a single-shot timer. Its timeout runs RequestRefresh, which hands the picture and
 * Prop() to the refresh worker. The worker's callback queues ShowPreview on the dialog's thread,
 * which stores the preview, updates the right size label and redraws both views. The two scroll
 * areas share scroll positions, and eventFilter turns the wheel into zoom on both. ExecuteShow
 * loads the picture, asks for the first preview and runs the dialog modally; Save accepts only
 * after ChooseFile gives a name.
 */
#include "TWJpegProperty.h"

#include "TGR32_PageEncoder.h"
#include "TMessageCatalog.h"
#include "TRefreshThread.h"
#include "TWSaveCancel.h"
#include "TWSliderEdit.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Returns the scroll area and gives its centred label back through AView; ShowPictures later sets
// and resizes the pixmap of that label.
QScrollArea* MakeView(QWidget* AParent, QLabel*& AView, const QString& AName)
{
    auto* scroll = new QScrollArea(AParent);
    scroll->setObjectName(AName);
    AView = new QLabel(scroll);
    AView->setAlignment(Qt::AlignCenter);
    scroll->setWidget(AView);
    scroll->setAlignment(Qt::AlignCenter);
    scroll->setMinimumSize(240, 200);
    return scroll;
}

// Scrolling one view scrolls the other to the same position.
void Follow(QScrollBar* AOne, QScrollBar* AOther)
{
    // The mutual connection does not loop, because QScrollBar::setValue emits valueChanged only
    // when the value actually changes.
    QObject::connect(AOne, &QScrollBar::valueChanged, AOther, &QScrollBar::setValue);
    QObject::connect(AOther, &QScrollBar::valueChanged, AOne, &QScrollBar::setValue);
}

} // namespace

TWJpegProperty::TWJpegProperty(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("WJpegProperty"));
    setWindowTitle(QStringLiteral("Настройка качества JPEG"));
    FLeftScroll = MakeView(this, FLeftView, QStringLiteral("ViewOriginal"));
    FRightScroll = MakeView(this, FRightView, QStringLiteral("ViewPreview"));
    Follow(FLeftScroll->horizontalScrollBar(), FRightScroll->horizontalScrollBar());
    Follow(FLeftScroll->verticalScrollBar(), FRightScroll->verticalScrollBar());
    // Wheel events on either viewport go to eventFilter, which zooms instead of scrolling.
    FLeftScroll->viewport()->installEventFilter(this);
    FRightScroll->viewport()->installEventFilter(this);
    FLeftSize = new QLabel(this);
    FLeftSize->setObjectName(QStringLiteral("LabelOriginalSize"));
    FRightSize = new QLabel(this);
    FRightSize->setObjectName(QStringLiteral("LabelPreviewSize"));

    auto* grid = new QGridLayout;
    const TWSliderEdit quality =
        TWSliderEdit::Make(this, grid, 0, QStringLiteral("Качество:"), QStringLiteral("Quality"), 1, 100, 80);
    const TWSliderEdit smooth =
        TWSliderEdit::Make(this, grid, 1, QStringLiteral("Сглаживание:"), QStringLiteral("Smooth"), 0, 100, 0);
    FQualityBar = quality.Bar;
    FQualityEdit = quality.Edit;
    FSmoothBar = smooth.Bar;
    FOptimal = new QCheckBox(QStringLiteral("Оптимальный алгоритм сжатия"), this);
    FOptimal->setObjectName(QStringLiteral("CheckOptimal"));
    grid->addWidget(FOptimal, 2, 0, 1, 3);

    auto* zoomOut = new QPushButton(QStringLiteral("−"), this);
    zoomOut->setObjectName(QStringLiteral("ButtonZoomOut"));
    auto* zoomIn = new QPushButton(QStringLiteral("+"), this);
    zoomIn->setObjectName(QStringLiteral("ButtonZoomIn"));
    // One click multiplies or divides the zoom by 0.95: from 100 % a zoom-out gives 95 %, a
    // zoom-in about 105.26 %. SetZoom clamps the result.
    connect(zoomOut, &QPushButton::clicked, this, [this] { SetZoom(FZoom * 0.95); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { SetZoom(FZoom / 0.95); });

    QDialogButtonBox* buttons = TWSaveCancel::Make(this, false, FSave);
    // The save button runs Save instead of closing the dialog, so the dialog is accepted only once
    // a file name exists.
    connect(FSave, &QPushButton::clicked, this, &TWJpegProperty::Save);

    auto* views = new QGridLayout;
    views->addWidget(FLeftScroll, 0, 0);
    views->addWidget(FRightScroll, 0, 1);
    views->addWidget(FLeftSize, 1, 0);
    views->addWidget(FRightSize, 1, 1);
    auto* zoom = new QHBoxLayout;
    zoom->addStretch();
    zoom->addWidget(zoomOut);
    zoom->addWidget(zoomIn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(views, 1);
    layout->addLayout(zoom);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // Any change of the settings waits for the hand to rest before the next preview is encoded.
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    FTimer->setInterval(500);
    connect(FTimer, &QTimer::timeout, this, &TWJpegProperty::RequestRefresh);
    // qOverload<> selects start() with no argument, so each change restarts the 500 ms interval;
    // start(int) would take the slider's value as the interval.
    connect(FQualityBar, &QSlider::valueChanged, FTimer, qOverload<>(&QTimer::start));
    connect(FSmoothBar, &QSlider::valueChanged, FTimer, qOverload<>(&QTimer::start));
    connect(FOptimal, &QCheckBox::toggled, FTimer, qOverload<>(&QTimer::start));

    // A cancelled system dialog returns an empty string, which makes Save reject the whole dialog.
    ChooseFile = [](QWidget* AParent, const QString& ASuggested) {
        QFileDialog dialog(AParent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("JPEG (*.jpg *.jpeg)"));
        dialog.setDefaultSuffix(QStringLiteral("jpg"));
        dialog.selectFile(ASuggested);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    // The worker hands its result to this window's thread; a result that arrives after the window has gone is
    // dropped by Qt with its context object.
    FRefreshThread = std::make_unique<TRefreshThread>([this](const TRefreshThread::TResult& AResult) {
        // The result is captured by value in the queued lambda, so it does not depend on the
        // worker's object staying alive.
        QMetaObject::invokeMethod(
            this, [this, AResult] { ShowPreview(AResult.Preview, AResult.Bytes, AResult.Quality); },
            Qt::QueuedConnection);
    });
}

TWJpegProperty::~TWJpegProperty()
{
    // The worker is stopped before the widgets it reports to go.
    FRefreshThread.reset();
}

QString TWJpegProperty::SizeText(qint64 ABytes)
{
    // The byte count is rounded to the nearest kilobyte: 1000 bytes give 1, 1536 give 2.
    return TMessageCatalog::Text(QStringLiteral("LANG_SIZE")) + QStringLiteral(" ") +
           QString::number(std::llround(double(ABytes) / 1024)) + QStringLiteral(" ") +
           TMessageCatalog::Text(QStringLiteral("LANG_KB"));
}

TGR32_ImageEnSaveProp TWJpegProperty::Prop() const
{
    TGR32_ImageEnSaveProp prop;
    prop.JPEG.Compress = FQualityBar->value();
    prop.JPEG.Smooth = FSmoothBar->value();
    prop.JPEG.Optimaze = FOptimal->isChecked();
    return prop;
}

void TWJpegProperty::LoadImage(const QImage& AImage)
{
    // Converting to RGB32 drops any alpha channel, so the left view and SaveImage both work on an
    // opaque picture.
    FPicture = AImage.convertToFormat(QImage::Format_RGB32);
    // The uncompressed picture at 24 bits a pixel.
    FLeftSize->setText(SizeText(qint64(FPicture.width()) * FPicture.height() * 3));
    ShowPictures();
}

void TWJpegProperty::RequestRefresh()
{
    // The timer is stopped so that a direct call, as from ExecuteShow, is not followed by a second
    // request when a pending timeout fires.
    FTimer->stop();
    // With no picture nothing is sent, and the old preview stays.
    if (FPicture.isNull())
        return;
    FRefreshThread->Request({FPicture, Prop()});
}

void TWJpegProperty::ShowPreview(const QImage& APreview, qint64 ABytes, int AQuality)
{
    FPreview = APreview;
    // AQuality comes from the worker's result, so the label names the quality this preview was
    // encoded with, even if the slider has moved since.
    FRightSize->setText(SizeText(ABytes) + QStringLiteral(" ") + QString::number(AQuality) + QStringLiteral("%"));
    ShowPictures();
    emit PreviewShown();
}

void TWJpegProperty::SetZoom(double APercent)
{
    // Example: 1600 / 0.95 ≈ 1684 is clamped back to 1600, and 10 × 0.95 = 9.5 is clamped back to
    // 10.
    FZoom = std::clamp(APercent, 10.0, 1600.0);
    ShowPictures();
}

void TWJpegProperty::ShowPictures()
{
    const auto show = [this](QLabel* AView, const QImage& AImage) {
        if (AImage.isNull()) {
            AView->clear();
            return;
        }
        // Each side is at least one pixel: a 3×2 image at 10 % rounds to 0×0 and is shown as 1×1.
        const QSize size(std::max(1, int(std::lround(AImage.width() * FZoom / 100))),
                         std::max(1, int(std::lround(AImage.height() * FZoom / 100))));
        AView->setPixmap(QPixmap::fromImage(AImage.scaled(
            size, Qt::IgnoreAspectRatio, FZoom < 100 ? Qt::SmoothTransformation : Qt::FastTransformation)));
        AView->resize(size);
    };
    show(FLeftView, FPicture);
    show(FRightView, FPreview);
}

bool TWJpegProperty::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::Wheel &&
        (AObject == FLeftScroll->viewport() || AObject == FRightScroll->viewport())) {
        // true is returned even for a zero delta, so the scroll area never scrolls by the wheel; a
        // positive delta zooms in.
        const int delta = static_cast<QWheelEvent*>(AEvent)->angleDelta().y();
        if (delta != 0)
            SetZoom(delta > 0 ? FZoom / 0.95 : FZoom * 0.95);
        return true;
    }
    return QDialog::eventFilter(AObject, AEvent);
}

bool TWJpegProperty::ExecuteShow(const QImage& AImage)
{
    LoadImage(AImage);
    RequestRefresh();
    // The name is cleared before the run, so a name left from an earlier run cannot make this one
    // return true.
    FFileName.clear();
    if (exec() == QDialog::Accepted && !FFileName.isEmpty())
        return true;
    FFileName.clear();
    return false;
}

void TWJpegProperty::Save()
{
    // A missing chooser counts as a cancel, and rejecting closes the dialog itself, not just the
    // file prompt.
    const QString file = ChooseFile ? ChooseFile(this, SuggestedName) : QString();
    if (file.isEmpty()) {
        reject();
        return;
    }
    FFileName = file;
    accept();
}

bool TWJpegProperty::SaveImage(const QString& AFileName, QString* AError)
{
    QString error;
    // The encoder works on FPicture with the controls' current settings and FDpi, not on the shown
    // preview, so the file follows the sliders even when no preview was made for them.
    const QByteArray bytes = TGR32_PageEncoder::Encode(FPicture, TGR32_ExportFormat::Jpeg, Prop(), FDpi, &error);
    // An empty byte array means encoding failed; either failure passes the encoder's or writer's
    // error text to AError.
    if (!bytes.isEmpty() && TGR32_PageEncoder::WriteFile(AFileName, bytes, &error))
        return true;
    if (AError)
        *AError = error;
    return false;
}
