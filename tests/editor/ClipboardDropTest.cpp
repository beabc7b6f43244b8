// The layer clipboard (with the system clipboard), adding photos and texts, replacing photos and drops on the
// editing area, on a real project in the main window: what each does, that it is one step and that undo gives back
// the project's tags exactly.
#include "TWPlimsorMain.h"

#include "EditWindowFixture.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_Text.h"
#include "TGR32_TextLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TMainThemes.h"
#include "TManagerFolder.h"
#include "TZelClipboard.h"
#include "TZelCommandTable.h"
#include "TZelFileDrop.h"
#include "TZelMenuTables.h"
#include "TZelImageCodec.h"
#include "TThreadLoader.h"
#include "TZelMessageBox.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString Fixture(const char* AName)
{
    return QStringLiteral(PLIMSOR_TEST_FIXTURES "/projects/") + QString::fromLatin1(AName);
}

class ClipboardDrop : public EditWindowFixture
{
protected:
    void SetUp() override
    {
        EditWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        TZelMessageBox::Answerer() = [this](const TZelMessageBox::TRequest& ARequest) {
            Messages << ARequest.Text;
            return TZelMessageBox::idOk;
        };
        TWPlimsorMain::TUi ui;
        ui.ChooseImages = [this](QWidget*, const QString& AStart, bool AMany) {
            DialogStart = AStart;
            DialogMany = AMany;
            return Chosen;
        };
        Window->SetUi(ui);
        QTest::qWait(50);
        ASSERT_TRUE(Files.isValid());
    }

    TGR32_CorePage& Page() const { return *Project().ActivePage(); }
    bool Run(const char* AId) const { return Window->Commands().Run(QString::fromLatin1(AId)); }
    int Steps() const { return Project().History().Index(); }

    // The layers of the page that are not deleted, bottom first.
    std::vector<TGR32_CoreLayer*> Shown() const
    {
        std::vector<TGR32_CoreLayer*> out;
        const TGR32_LayerCollection& layers = Page().Layers();
        for (int i = 0; i < layers.Count(); ++i)
            if (!layers.Items(i)->Deleted())
                out.push_back(layers.Items(i));
        return out;
    }
    TGR32_PictureLayer* Photo(int ASkip = 0) const
    {
        for (TGR32_CoreLayer* layer : Shown())
            if (auto* photo = dynamic_cast<TGR32_PictureLayer*>(layer); photo && ASkip-- == 0)
                return photo;
        return nullptr;
    }
    void Activate(TGR32_CoreLayer* ALayer)
    {
        Project().BeginUpdate();
        Project().ClearGroup();
        Page().SetActiveLayer(ALayer);
        Project().EndUpdate(false);
    }
    // The project's tags as saved.
    QByteArray Tags() const
    {
        TZelSon son;
        son.Root()->SetName(Project().ClassName());
        Project().SaveSonTags(son.Root());
        return son.SaveToData();
    }
    // A layer's tags without its place and its file names (what a paste keeps of the copy; the copy's files may
    // be copies kept apart from the project).
    static void BlankNames(TZelSonTag* ATag)
    {
        for (TZelSonTag* tag = ATag->FirstTag(); tag; tag = tag->Next()) {
            if (tag->Name() == QLatin1String("Name"))
                tag->SetValue(QString());
            BlankNames(tag);
        }
    }
    static QByteArray LayerTags(const TGR32_CoreLayer& ALayer)
    {
        TZelSon son;
        ALayer.SaveSonTags(son.Root());
        for (TZelSonTag* tag = son.Root()->FirstTag(); tag; tag = tag->Next())
            if (tag->Name() == QLatin1String("Location") || tag->Name() == QLatin1String("Bitmap"))
                tag->ClearTag();
        BlankNames(son.Root());
        return son.SaveToData();
    }
    static QByteArray Bytes(const QString& AFile)
    {
        QFile file(AFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // A small image file of this test.
    QString Image(const QString& AName, QSize ASize = QSize(64, 48)) const
    {
        QImage image(ASize, QImage::Format_ARGB32);
        image.fill(QColor(200, 40, 30));
        const QString path = QDir(Files.path()).filePath(AName);
        EXPECT_TRUE(image.save(path, QFileInfo(AName).suffix().isEmpty() ? "png" : nullptr));
        return path;
    }
    QString TextFile(const QString& AName, const QByteArray& AData) const
    {
        const QString path = QDir(Files.path()).filePath(AName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(AData);
        return path;
    }
    // A point of the editing area on the page where no layer is (AEmpty) or on ALayer.
    QPoint FindPoint(const TGR32_CoreLayer* ALayer) const
    {
        const QWidget* area = Window->ProjectView().viewport();
        for (int y = 5; y < area->height(); y += 7)
            for (int x = 5; x < area->width(); x += 7) {
                const QPoint page = TZelFileDrop::PagePoint(Page(), QPointF(x, y));
                if (page.x() < 5 || page.y() < 5 || page.x() > Page().Width() - 5 || page.y() > Page().Height() - 5)
                    continue;
                if (TZelFileDrop::HitLayer(Page(), QPointF(x, y)) == ALayer)
                    return {x, y};
            }
        return {-1, -1};
    }
    void Drop(const QStringList& AFiles, QPoint AAt)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : AFiles)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QWidget* area = Window->ProjectView().viewport();
        QDragEnterEvent enter(AAt, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDragMoveEvent move(AAt, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QDropEvent drop(QPointF(AAt), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &drop);
        EXPECT_TRUE(drop.isAccepted());
        QTest::qWait(20); // the report comes after the drop
    }

    QTemporaryDir Files;
    QStringList Chosen;
    QString DialogStart;
    bool DialogMany = false;
    QStringList Messages;
};

// Copy, change the original, paste twice: both pastes are the layer as copied, a twentieth of the page right and
// down from where it was, on top of each other and of the page; each paste is one step.
TEST_F(ClipboardDrop, PastesAreTheLayerAsCopiedOffsetByATwentiethOfThePage)
{
    TGR32_PictureLayer* photo = Photo();
    ASSERT_NE(photo, nullptr);
    Activate(photo);
    ASSERT_TRUE(Run("MainMenuEditCopy"));
    const QByteArray copied = LayerTags(*photo);
    const QByteArray picture = Bytes(photo->Picture().Name());
    ASSERT_FALSE(picture.isEmpty());
    const TFloatRect place = photo->Location();
    Window->EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetAngle(ALayer.Angle() + 33); });
    ASSERT_NE(LayerTags(*photo), copied);

    const QByteArray before = Tags();
    const int steps = Steps();
    std::vector<TGR32_CoreLayer*> pasted;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Run("MainMenuEditPaste"));
        EXPECT_EQ(Steps(), steps + i + 1);
        pasted.push_back(Page().ActiveLayer());
        ASSERT_NE(pasted.back(), photo);
        EXPECT_EQ(pasted.back(), Shown().back()) << "pasted on top";
    }
    const float dx = float(Page().Width()) / 20, dy = float(Page().Height()) / 20;
    for (TGR32_CoreLayer* layer : pasted) {
        auto* copy = dynamic_cast<TGR32_PictureLayer*>(layer);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(LayerTags(*copy), copied);
        EXPECT_EQ(Bytes(copy->Picture().Name()), picture);
        EXPECT_NEAR(copy->Location().Left, place.Left + dx, 1e-3);
        EXPECT_NEAR(copy->Location().Top, place.Top + dy, 1e-3);
        EXPECT_NEAR(copy->Location().Right, place.Right + dx, 1e-3);
        EXPECT_NEAR(copy->Location().Bottom, place.Bottom + dy, 1e-3);
    }
    Window->DoUndo();
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
}

// Cutting a locked layer copies and deletes it in one step; the paste keeps the lock but still lands offset.
TEST_F(ClipboardDrop, CutOfALockedLayerIsOneStep)
{
    TGR32_CoreLayer* layer = Shown().back();
    Window->EditActiveLayer([](TGR32_CoreLayer&) {});
    Activate(layer);
    Window->EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetLock(true); });
    const TFloatRect place = layer->Location();
    const QByteArray before = Tags();
    const int steps = Steps();
    ASSERT_TRUE(Run("MainMenuEditCut"));
    EXPECT_TRUE(layer->Deleted());
    EXPECT_EQ(Page().ActiveLayer(), nullptr);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_NE(Window->Clipboard().Layer(), nullptr);
    EXPECT_TRUE(Window->Clipboard().Layer()->Lock());
    Window->DoUndo();
    EXPECT_FALSE(layer->Deleted());
    EXPECT_EQ(Tags(), before);

    ASSERT_TRUE(Run("MainMenuEditPaste"));
    TGR32_CoreLayer* copy = Page().ActiveLayer();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Lock());
    EXPECT_NEAR(copy->Location().Left, place.Left + float(Page().Width()) / 20, 1e-3);
}

// The copy belongs to no page: it pastes after its page, and its whole project, are gone.
TEST_F(ClipboardDrop, PasteAfterTheCopiedLayersProjectIsGone)
{
    TGR32_PictureLayer* photo = Photo();
    ASSERT_NE(photo, nullptr);
    Activate(photo);
    ASSERT_TRUE(Run("MainMenuEditCopy"));
    const QString unpacked = photo->Picture().Name();
    const QByteArray picture = Bytes(unpacked);
    ASSERT_FALSE(picture.isEmpty());
    const QByteArray copied = LayerTags(*photo);
    ASSERT_TRUE(Window->DoOpenProject(Fixture("two-pages.zpj")));
    EXPECT_FALSE(QFileInfo::exists(unpacked)) << "the first project's folder is gone";
    const QByteArray before = Tags();
    const size_t count = Shown().size();
    ASSERT_TRUE(Run("MainMenuEditPaste"));
    ASSERT_EQ(Shown().size(), count + 1);
    auto* copy = dynamic_cast<TGR32_PictureLayer*>(Page().ActiveLayer());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Page(), &Page());
    EXPECT_EQ(Bytes(copy->Picture().Name()), picture);
    EXPECT_EQ(LayerTags(*copy), copied);
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
}

// Copying puts the layer's picture on the system clipboard; an image another program puts there afterwards pastes
// as a new photo (written to a file of the user's folder), and a later layer copy wins again.
TEST_F(ClipboardDrop, SystemClipboardRoundTrip)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    TGR32_CoreLayer* layer = Shown().back();
    Activate(layer);
    ASSERT_TRUE(Run("MainMenuEditCopy"));
    const QImage shown = clipboard->image();
    ASSERT_FALSE(shown.isNull());
    const TFloatRect bounds = layer->GetLocationRotate();
    EXPECT_EQ(shown.size(), QSize(int(std::lround(bounds.Width())), int(std::lround(bounds.Height()))));
    EXPECT_TRUE(shown.hasAlphaChannel());

    QImage image(37, 21, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 90, 128));
    clipboard->setImage(image);
    QTest::qWait(10);
    const QByteArray before = Tags();
    const int steps = Steps();
    ASSERT_TRUE(Run("MainMenuEditPaste"));
    EXPECT_EQ(Steps(), steps + 1);
    auto* photo = dynamic_cast<TGR32_PictureLayer*>(Page().ActiveLayer());
    ASSERT_NE(photo, nullptr);
    const QString file = photo->Picture().Name();
    EXPECT_TRUE(file.startsWith(User.path())) << file.toStdString();
    const TZelImageDecoded decoded = TZelImageCodec::Decode(file);
    ASSERT_FALSE(decoded.Image.isNull());
    EXPECT_EQ(decoded.Image.size(), image.size());
    EXPECT_EQ(decoded.Image.pixel(5, 5), image.pixel(5, 5));
    // A second paste of the same clipboard never writes over the first file.
    ASSERT_TRUE(Run("MainMenuEditPaste"));
    auto* second = dynamic_cast<TGR32_PictureLayer*>(Page().ActiveLayer());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->Picture().Name(), file);
    EXPECT_TRUE(QFileInfo::exists(file));
    Window->DoUndo();
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);

    // Our copy is the newer again: the layer pastes, not the image.
    Activate(layer);
    ASSERT_TRUE(Run("MainMenuEditCopy"));
    ASSERT_TRUE(Run("MainMenuEditPaste"));
    EXPECT_EQ(Page().ActiveLayer()->ClassName(), layer->ClassName());
    EXPECT_EQ(LayerTags(*Page().ActiveLayer()), LayerTags(*layer));
}

// Image files copied in a file manager paste as photos.
TEST_F(ClipboardDrop, PastingCopiedImageFiles)
{
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(Image(QStringLiteral("a.png"))), QUrl::fromLocalFile(Image(QStringLiteral("b.jpg"))),
                   QUrl::fromLocalFile(TextFile(QStringLiteral("notes.txt"), "text"))});
    QGuiApplication::clipboard()->setMimeData(data);
    QTest::qWait(10);
    const size_t count = Shown().size();
    ASSERT_TRUE(Run("MainMenuEditPaste"));
    EXPECT_EQ(Shown().size(), count + 2);
}

// The add-photo dialog's files become photos in one step; files that are no images (by their whole extension),
// RAW files and unreadable images are refused with a message naming them.
TEST_F(ClipboardDrop, AddingPhotosIsOneStepAndRefusesWithAMessage)
{
    Chosen = {Image(QStringLiteral("one.png")), Image(QStringLiteral("two.JPG"), QSize(40, 80)),
              TextFile(QStringLiteral("x.JP"), "no image"), TextFile(QStringLiteral("noext"), "no image"),
              TextFile(QStringLiteral("camera.CR2"), "raw"), TextFile(QStringLiteral("cut.png"), "\x89PNG\r\n")};
    const QByteArray before = Tags();
    const int steps = Steps();
    const size_t count = Shown().size();
    ASSERT_TRUE(Run("WMenuAddPhoto"));
    EXPECT_TRUE(DialogMany);
    EXPECT_EQ(Steps(), steps + 1);
    const std::vector<TGR32_CoreLayer*> shown = Shown();
    ASSERT_EQ(shown.size(), count + 2);
    auto* last = dynamic_cast<TGR32_PictureLayer*>(shown.back());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(Page().ActiveLayer(), last);
    EXPECT_EQ(last->Picture().Name(), Chosen[1]);
    // The first at the centre, the next a step further (a tenth of the page for photos).
    auto* first = dynamic_cast<TGR32_PictureLayer*>(shown[shown.size() - 2]);
    EXPECT_NEAR(first->Location().Center().X, Page().Width() / 2, 1);
    EXPECT_NEAR(last->Location().Center().X - first->Location().Center().X, Page().Width() / 10, 1);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("RAW")) && Messages[0].contains(QStringLiteral("camera.CR2")));
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("cut.png")));
    EXPECT_FALSE(Messages[0].contains(QStringLiteral("x.JP")));
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
}

// Photos added together are decoded on the loading pool before the page is drawn: the page then looks exactly as
// when every layer is rebuilt by the paint itself, and no layer is left to decode on the window's thread.
TEST_F(ClipboardDrop, PhotosAddedTogetherAreDecodedAheadAsThePaintWould)
{
    const auto pattern = [this](const QString& AName, QSize ASize) {
        QImage image(ASize, QImage::Format_RGB32);
        for (int y = 0; y < ASize.height(); ++y)
            for (int x = 0; x < ASize.width(); ++x)
                image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x ^ y) * 3) % 256));
        const QString path = QDir(Files.path()).filePath(AName);
        EXPECT_TRUE(image.save(path));
        return path;
    };
    const QStringList files{pattern(QStringLiteral("a.jpg"), QSize(900, 600)),
                            pattern(QStringLiteral("b.png"), QSize(300, 500)),
                            pattern(QStringLiteral("c.jpg"), QSize(640, 640))};
    const size_t count = Shown().size();
    const int64_t pooled = TThreadLoader::Instance().WorksDone();
    Window->AddPhotos(files);
    ASSERT_EQ(Shown().size(), count + 3);
    EXPECT_EQ(TThreadLoader::Instance().WorksDone() - pooled, 3) << "decoded by the loading pool";
    for (size_t i = count; i < Shown().size(); ++i)
        EXPECT_EQ(Shown()[i]->RebuildCount(), 0) << i;
    QWidget* area = Window->ProjectView().viewport();
    const QImage ahead = area->grab().toImage();
    Project().BeginUpdate();
    Page().RebuildLayers(true);
    Project().EndUpdate(false);
    const QImage byPaint = area->grab().toImage();
    ASSERT_FALSE(ahead.isNull());
    EXPECT_TRUE(ahead == byPaint);
}

// A new text is one step and the active layer; the add-text and replace commands follow their conditions.
TEST_F(ClipboardDrop, AddTextReplacePhotoAndBackground)
{
    const int steps = Steps();
    ASSERT_TRUE(Run("WMenuAddText"));
    EXPECT_EQ(Steps(), steps + 1);
    auto* text = dynamic_cast<TGR32_TextLayer*>(Page().ActiveLayer());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text().Text(), QStringLiteral("Новый текст"));
    EXPECT_FALSE(Window->Commands().Find(QStringLiteral("MainMenuLayerReplacePhoto"))->IsEnabled());

    TGR32_PictureLayer* photo = Photo();
    Activate(photo);
    const QString old = photo->Picture().Name();
    Chosen = {Image(QStringLiteral("new.png"))};
    const QByteArray before = Tags();
    ASSERT_TRUE(Run("MainMenuLayerReplacePhoto"));
    EXPECT_EQ(DialogStart, old);
    EXPECT_FALSE(DialogMany);
    EXPECT_EQ(photo->Picture().Name(), Chosen[0]);
    ASSERT_TRUE(Run("MainMenuLayerSetAsBackground"));
    EXPECT_EQ(Page().FillType(), pftPictureFromFile);
    EXPECT_EQ(Page().FillPictureFromFile().Name(), Chosen[0]);
    Window->DoUndo();
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
    // A locked photo keeps its picture.
    Window->EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetLock(true); });
    EXPECT_FALSE(Run("MainMenuLayerReplacePhoto"));
}

// A double click on an empty photo slot chooses its photo; on a photo it leaves the picture alone.
TEST_F(ClipboardDrop, DoubleClickOnAnEmptySlotFillsIt)
{
    TGR32_PictureLayer* photo = Photo();
    ASSERT_NE(photo, nullptr);
    const QPoint on = FindPoint(photo);
    ASSERT_GE(on.x(), 0);
    Chosen = {Image(QStringLiteral("slot.png"))};
    const QString old = photo->Picture().Name();
    QTest::mouseDClick(Window->ProjectView().viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QTest::qWait(20);
    EXPECT_EQ(photo->Picture().Name(), old);

    Activate(photo);
    Window->EditActiveLayer([](TGR32_CoreLayer& ALayer) {
        static_cast<TGR32_PictureLayer&>(ALayer).Picture().SetName(
            TManagerFolder::Global().ResolveResourceName(TGR32_Bitmap::ImageBlank, mffBase));
    });
    Activate(nullptr);
    const int steps = Steps();
    QTest::mouseDClick(Window->ProjectView().viewport(), Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_TRUE(QTest::qWaitFor([&] { return photo->Picture().Name() == Chosen[0]; }, 1000));
    EXPECT_TRUE(DialogStart.isEmpty()) << "an empty slot starts with no file";
    EXPECT_EQ(Steps(), steps + 1);
}

// A template's empty photo place (frame or mask on) offers "Добавить фото" at the top of its menu instead of
// "Заменить фото"; any other photo the replace item.
TEST_F(ClipboardDrop, TemplatePhotoPlaceMenu)
{
    TGR32_PictureLayer* photo = Photo();
    ASSERT_NE(photo, nullptr);
    const QString fill = QStringLiteral("WProjectPopupFillSlot"), replace = QStringLiteral("WProjectPopupReplacePhoto");
    EXPECT_TRUE(ZelLayerPopupHidden(photo).contains(fill));
    EXPECT_FALSE(ZelLayerPopupHidden(photo).contains(replace));
    Activate(photo);
    Window->EditActiveLayer([](TGR32_CoreLayer& ALayer) {
        auto& picture = static_cast<TGR32_PictureLayer&>(ALayer);
        picture.Picture().SetName(TManagerFolder::Global().ResolveResourceName(TGR32_Bitmap::ImageBlank, mffBase));
        picture.SetMaskEnable(true);
    });
    EXPECT_FALSE(ZelLayerPopupHidden(photo).contains(fill));
    EXPECT_TRUE(ZelLayerPopupHidden(photo).contains(replace));
    QMenu* popup = Window->ProjectPopup();
    ASSERT_EQ(popup->objectName(), QStringLiteral("WProjectPopup"));
    emit popup->aboutToShow();
    QAction* first = nullptr;
    for (QAction* action : popup->actions())
        if (action->isVisible() && !action->isSeparator()) {
            first = action;
            break;
        }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), fill);
    EXPECT_TRUE(first->isEnabled());
    emit popup->aboutToHide();
}

// What a drop does, without widgets: by whole extension, on a photo, on a locked photo, folders, projects, RAW
// and unreadable files.
TEST_F(ClipboardDrop, DropPlans)
{
    TGR32_PictureLayer* photo = Photo();
    TGR32_PictureLayer* locked = Photo(1);
    ASSERT_TRUE(photo && locked);
    Activate(locked);
    Window->EditActiveLayer([](TGR32_CoreLayer& ALayer) { ALayer.SetLock(true); });
    const QString a = Image(QStringLiteral("a.png")), b = Image(QStringLiteral("b.jpeg"));
    const QString jp = TextFile(QStringLiteral("x.JP"), "x"), none = TextFile(QStringLiteral("noext"), "x");
    const QString raw = TextFile(QStringLiteral("c.nef"), "x"), bad = TextFile(QStringLiteral("bad.jpg"), "\xff\xd8\xff");
    const QString project = Fixture("two-pages.zpj");
    QTemporaryDir folder;
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::white);
    ASSERT_TRUE(small.save(folder.filePath(QStringLiteral("in.png"))));
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    ASSERT_TRUE(small.save(folder.filePath(QStringLiteral("sub/deep.png"))));

    const struct {
        const char* Name;
        QStringList Files;
        TGR32_CoreLayer* Hit;
        TZelFileDrop::TAction Action;
        QStringList Taken;
        QStringList Raw, Unreadable;
    } cases[] = {
        {"empty space", {a, b}, nullptr, TZelFileDrop::daAdd, {a, b}, {}, {}},
        {"on a photo: the first image only", {jp, a, b}, photo, TZelFileDrop::daReplace, {a}, {}, {}},
        {"on a locked photo: beside it", {a, b}, locked, TZelFileDrop::daAdd, {a, b}, {}, {}},
        {"no image by its whole extension", {jp, none}, nullptr, TZelFileDrop::daNone, {}, {}, {}},
        {"RAW and unreadable are reported", {raw, bad, a}, nullptr, TZelFileDrop::daAdd, {a}, {raw}, {bad}},
        {"on a photo, a broken first file", {bad, a}, photo, TZelFileDrop::daReplace, {a}, {}, {bad}},
        {"a project alone opens", {project, jp}, nullptr, TZelFileDrop::daOpenProject, {}, {}, {}},
        {"a folder: its images, not its sub-folders", {folder.path()}, nullptr, TZelFileDrop::daAdd,
         {QDir(folder.path()).filePath(QStringLiteral("in.png"))}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TZelFileDrop::TPlan plan = TZelFileDrop::Plan(c.Files, c.Hit);
        EXPECT_EQ(plan.Action, c.Action);
        EXPECT_EQ(plan.Files, c.Taken);
        EXPECT_EQ(plan.Raw, c.Raw);
        EXPECT_EQ(plan.Unreadable, c.Unreadable);
        EXPECT_EQ(plan.Target, c.Action == TZelFileDrop::daReplace ? photo : nullptr);
        EXPECT_EQ(TZelFileDrop::Report(plan).isEmpty(), c.Raw.isEmpty() && c.Unreadable.isEmpty());
    }
    // Thousands of files: the first ones are taken, the rest reported.
    QStringList many;
    for (int i = 0; i < TZelFileDrop::MaxFiles + 50; ++i)
        many << a;
    const TZelFileDrop::TPlan plan = TZelFileDrop::Plan(many, nullptr);
    EXPECT_EQ(plan.Files.size(), TZelFileDrop::MaxFiles);
    EXPECT_EQ(plan.LeftOut, 50);
    EXPECT_TRUE(TZelFileDrop::Report(plan).contains(QStringLiteral("50")));
}

// Real drop events on the editing area: on empty space every image becomes a photo at the drop point (one step),
// on a photo the first image replaces its picture; the photo under the pointer is highlighted meanwhile.
TEST_F(ClipboardDrop, DropEventsOnTheEditingArea)
{
    const QString a = Image(QStringLiteral("a.png")), b = Image(QStringLiteral("b.png"));
    const QPoint empty = FindPoint(nullptr);
    ASSERT_GE(empty.x(), 0) << "no empty place on the page";
    const QByteArray before = Tags();
    const int steps = Steps();
    const size_t count = Shown().size();
    Drop({a, b, TextFile(QStringLiteral("x.JP"), "x")}, empty);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(Shown().size(), count + 2);
    const QPoint at = TZelFileDrop::PagePoint(Page(), empty);
    const TFloatRect first = Shown()[count]->Location();
    EXPECT_NEAR(first.Center().X, at.x(), 1);
    EXPECT_NEAR(first.Center().Y, at.y(), 1);
    EXPECT_TRUE(Messages.isEmpty());
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);

    TGR32_PictureLayer* photo = Photo();
    const QPoint on = FindPoint(photo);
    ASSERT_GE(on.x(), 0);
    // While dragging over it the photo shows its four corners; leaving takes them away again.
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(a)});
        const int handles = photo->Handles();
        QDragEnterEvent enter(on, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window->ProjectView().viewport(), &enter);
        EXPECT_EQ(photo->Handles(), clhTLCorner | clhTRCorner | clhBLCorner | clhBRCorner);
        QDragLeaveEvent leave;
        QApplication::sendEvent(Window->ProjectView().viewport(), &leave);
        EXPECT_EQ(photo->Handles(), handles);
        EXPECT_EQ(Tags(), before);
    }
    Drop({b, a}, on);
    EXPECT_EQ(photo->Picture().Name(), b);
    EXPECT_EQ(Shown().size(), count);
    Window->DoUndo();
    EXPECT_EQ(Tags(), before);
}

// Broken and hostile images of the shared test data dropped at once: reported by name, nothing added for them.
TEST_F(ClipboardDrop, BrokenImagesAreReported)
{
    PLIMSOR_REQUIRE_TESTDATA("broken");
    const QDir dir(TestDataDir() + QStringLiteral("/broken"));
    QStringList files;
    for (const char* sub : {"pillow", "gdk-pixbuf-fail", "libpng-crashers"})
        for (const QFileInfo& info : QDir(dir.filePath(QString::fromLatin1(sub))).entryInfoList(QDir::Files))
            files << info.absoluteFilePath();
    ASSERT_FALSE(files.isEmpty());
    const TZelFileDrop::TPlan plan = TZelFileDrop::Plan(files, nullptr);
    EXPECT_FALSE(plan.Unreadable.isEmpty());
    EXPECT_FALSE(TZelFileDrop::Report(plan).isEmpty());
    // Whatever reads far enough to be taken is added in one step that undo takes back exactly; those whose pixels
    // then do not decode are named too.
    const QByteArray before = Tags();
    const int steps = Steps();
    Window->AddPhotos(files);
    EXPECT_EQ(Steps(), steps + (plan.Files.isEmpty() ? 0 : 1));
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_TRUE(Messages[0].contains(QFileInfo(plan.Unreadable[0]).fileName()));
    // A long list is cut after ten names.
    QStringList undecodable;
    for (const QString& file : plan.Files)
        if (!TZelImageCodec::Decode(file).Error.isEmpty())
            undecodable << file;
    if (!undecodable.isEmpty()) {
        ASSERT_EQ(Messages.size(), 2);
        EXPECT_TRUE(Messages[1].contains(QFileInfo(undecodable[0]).fileName()));
        EXPECT_EQ(Messages[1].contains(QStringLiteral("(+%1)").arg(undecodable.size() - 10)), undecodable.size() > 10);
    }
    if (!plan.Files.isEmpty())
        Window->DoUndo();
    EXPECT_EQ(Tags(), before);
}

} // namespace
