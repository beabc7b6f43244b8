// The export dialogs and the export command, driven with simulated keys and clicks, and the files they write
// against plimsor-cli's.
#include "CliRunner.h"
#include "TGR32_CoreProject.h"
#include "TGR32_PageCollection.h"
#include "TRefreshThread.h"
#include "TWDlgChoosePages.h"
#include "TWExportRun.h"
#include "TWJpegProperty.h"
#include "TWSaveAsJpeg.h"
#include "TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString Sample(const char* AName)
{
    return FixtureDir() + QStringLiteral("/projects/") + QString::fromLatin1(AName);
}

// A sample project opened as plimsor-cli opens it.
std::unique_ptr<TGR32_CoreProject> Open(const char* AName)
{
    auto project = std::make_unique<TGR32_CoreProject>();
    project->prefixTempFolder = QStringLiteral("-test");
    if (!project->Load(Sample(AName), false))
        return nullptr;
    return project;
}

QStringList Files(const QString& AFolder)
{
    return QDir(AFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The user's documents folder of Qt's test mode for the time of a test: suggested names never touch the real one.
struct TTestDocuments {
    TTestDocuments() { QStandardPaths::setTestModeEnabled(true); }
    ~TTestDocuments() { QStandardPaths::setTestModeEnabled(false); }
    TTestDocuments(const TTestDocuments&) = delete;
    TTestDocuments& operator=(const TTestDocuments&) = delete;
};

// The user's side of the export command: every dialog answered as the test says, every message kept.
struct TScript {
    QStringList Files; // what the save dialog answers, in turn (then Cancel)
    QList<int> Pages;  // what the page dialog answers
    bool PagesOk = true;
    QList<QMessageBox::StandardButton> Answers; // to the overwrite question, in turn
    int CancelAt = -1;                          // the page number before which Cancel is pressed
    QStringList Messages;                       // information messages and questions shown
    QStringList Suggested;                      // what the save dialog was opened with
    int JpegQualityShown = -1;                  // the quality the JPEG options showed

    TWExportRun::TUi Ui()
    {
        TWExportRun::TUi ui;
        ui.ChooseFile = [this](QWidget*, const QString& ASuggested, bool) {
            Suggested << ASuggested;
            return Files.isEmpty() ? QString() : Files.takeFirst();
        };
        ui.JpegOptions = [this](QWidget*, TGR32_ImageEnSaveProp& AProp) {
            JpegQualityShown = AProp.JPEG.Compress;
            return true;
        };
        ui.ChoosePages = [this](QWidget*, QList<int>& APages, int, int) {
            APages = Pages;
            return PagesOk;
        };
        ui.Ask = [this](QWidget*, const QString& AText) {
            Messages << AText;
            return Answers.isEmpty() ? QMessageBox::Cancel : Answers.takeFirst();
        };
        ui.Inform = [this](QWidget*, const QString& AText) { Messages << AText; };
        ui.Cancelled = [this](int ANumber) { return ANumber == CancelAt; };
        return ui;
    }
};

} // namespace

TEST(ExportDialogs, ChoosePagesReadsAllOrTheTypedList)
{
    // One page: nothing is shown.
    QList<int> pages{7};
    EXPECT_TRUE(TWDlgChoosePages::ExecuteShow(pages, 1, 0));
    EXPECT_EQ(pages, QList<int>{0});

    const struct {
        int Count;
        const char* Typed;
        bool Click; // click into the box instead of typing first
        QList<int> Expected;
    } cases[] = {
        {6, "", false, {0, 1, 2, 3, 4, 5}}, // "Все"
        {6, "1,3,5-7", false, {0, 2, 4, 5}},
        {10, "7-5", false, {6, 5, 4}},
        {6, "1a,b3", false, {0, 2}},       // letters are not taken
        {6, ",-,", false, {}},             // no number: the caller reports the empty list
        {6, "", true, {0, 1, 2, 3, 4, 5}}, // "Только:" with nothing typed: every page
    };
    for (const auto& c : cases) {
        TWDlgChoosePages dialog(c.Count, 0);
        dialog.show();
        EXPECT_TRUE(dialog.AllButton()->isChecked());
        if (c.Click)
            QTest::mouseClick(dialog.PagesEdit(), Qt::LeftButton);
        else if (*c.Typed)
            QTest::keyClicks(dialog.PagesEdit(), QString::fromLatin1(c.Typed));
        EXPECT_EQ(dialog.OnlyButton()->isChecked(), c.Click || *c.Typed) << c.Typed;
        EXPECT_EQ(dialog.ChoosedPages(), c.Expected) << c.Typed;
    }
    // Modal: "Сохранить" gives the list, "Отмена" false.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TWDlgChoosePages*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClicks(dialog->PagesEdit(), QStringLiteral("2"));
        dialog->SaveButton()->click();
    });
    EXPECT_TRUE(TWDlgChoosePages::ExecuteShow(pages, 3, 0));
    EXPECT_EQ(pages, QList<int>{1});
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(TWDlgChoosePages::ExecuteShow(pages, 3, 0));
}

TEST(ExportDialogs, JpegOptionsFollowEachOtherAndChangeOnlyOnSave)
{
    TGR32_ImageEnSaveProp prop;
    prop.JPEG.Compress = 100;
    TWSaveAsJpeg dialog(prop);
    dialog.show();
    EXPECT_EQ(dialog.QualityEdit()->text(), QStringLiteral("100"));
    EXPECT_TRUE(dialog.OptimalBox()->isChecked());
    dialog.QualityBar()->setValue(42);
    EXPECT_EQ(dialog.QualityEdit()->text(), QStringLiteral("42"));
    dialog.SmoothEdit()->selectAll();
    QTest::keyClicks(dialog.SmoothEdit(), QStringLiteral("17"));
    EXPECT_EQ(dialog.SmoothBar()->value(), 17);
    dialog.QualityEdit()->selectAll();
    QTest::keyClicks(dialog.QualityEdit(), QStringLiteral("x")); // not a number: ignored
    EXPECT_EQ(dialog.QualityBar()->value(), 42);
    dialog.QualityEdit()->selectAll();
    QTest::keyClicks(dialog.QualityEdit(), QStringLiteral("999")); // clamped by the bar
    EXPECT_EQ(dialog.QualityBar()->value(), 100);

    // Modal: "Сохранить" writes the values back, "Отмена" leaves them.
    QTimer::singleShot(0, [] {
        auto* modal = qobject_cast<TWSaveAsJpeg*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        modal->QualityBar()->setValue(55);
        modal->OptimalBox()->setChecked(false);
        modal->SaveButton()->click();
    });
    EXPECT_TRUE(TWSaveAsJpeg::ExecuteShow(prop));
    EXPECT_EQ(prop.JPEG.Compress, 55);
    EXPECT_FALSE(prop.JPEG.Optimaze);
    QTimer::singleShot(0, [] {
        auto* modal = qobject_cast<TWSaveAsJpeg*>(QApplication::activeModalWidget());
        modal->QualityBar()->setValue(5);
        modal->close();
    });
    EXPECT_FALSE(TWSaveAsJpeg::ExecuteShow(prop));
    EXPECT_EQ(prop.JPEG.Compress, 55);
}

TEST(ExportDialogs, QualityPreviewComesFromTheWorker)
{
    QImage picture(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, (x * y) % 256, y));
    TWJpegProperty dialog;
    dialog.show();
    EXPECT_EQ(dialog.QualityBar()->value(), 80);
    EXPECT_EQ(dialog.SmoothBar()->value(), 0);
    EXPECT_FALSE(dialog.OptimalBox()->isChecked());
    dialog.LoadImage(picture);
    // 300 x 200 x 3 / 1024 = 175.8
    EXPECT_EQ(dialog.LeftSizeLabel()->text(), QStringLiteral("Размер 176 Кб"));

    QSignalSpy shown(&dialog, &TWJpegProperty::PreviewShown);
    dialog.RequestRefresh();
    ASSERT_TRUE(shown.wait(10000));
    const TRefreshThread::TResult expected = TRefreshThread::Perform({dialog.Picture(), dialog.Prop()});
    EXPECT_EQ(dialog.RightSizeLabel()->text(),
              QStringLiteral("Размер %1 Кб 80%").arg(std::llround(double(expected.Bytes) / 1024)));
    EXPECT_EQ(dialog.Preview(), expected.Preview);

    // A change waits for the timer; only its expiry asks the worker.
    dialog.QualityBar()->setValue(10);
    EXPECT_TRUE(dialog.RefreshTimer()->isActive());
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_TRUE(dialog.RightSizeLabel()->text().endsWith(QStringLiteral(" 10%")));

    // The zoom stays within 10 .. 1600 percent.
    dialog.SetZoom(5);
    EXPECT_EQ(dialog.Zoom(), 10);
    dialog.SetZoom(99999);
    EXPECT_EQ(dialog.Zoom(), 1600);

    // Written with the controls' settings and the resolution given.
    QTemporaryDir dir;
    dialog.SetDpi(300);
    ASSERT_TRUE(dialog.SaveImage(dir.filePath(QStringLiteral("q.jpg"))));
    const QImage back = QImageReader(dir.filePath(QStringLiteral("q.jpg"))).read();
    EXPECT_EQ(back.size(), QSize(300, 200));
    EXPECT_EQ(std::lround(back.dotsPerMeterX() * 0.0254), 300);
}

// A window closed while its worker encodes waits for it; the late result is dropped.
TEST(ExportDialogs, ClosingWhileTheWorkerEncodesIsSafe)
{
    for (int i = 0; i < 5; ++i) {
        auto dialog = std::make_unique<TWJpegProperty>();
        dialog->LoadImage(QImage(1200, 900, QImage::Format_RGB32));
        dialog->RequestRefresh();
        dialog.reset();
        QCoreApplication::processEvents();
    }
    SUCCEED();
}

TEST(ExportDialogs, SuggestedNamesCountUpInTheFolder)
{
    QTemporaryDir dir;
    QString folder = dir.path();
    EXPECT_EQ(TWExportRun::SuggestedFileName(QString(), folder, ".jpg"), dir.filePath("Новый коллаж.jpg"));
    ASSERT_TRUE(WriteAll(dir.filePath("Новый коллаж.jpg"), "x"));
    ASSERT_TRUE(WriteAll(dir.filePath("Новый коллаж2.jpg"), "x"));
    EXPECT_EQ(TWExportRun::SuggestedFileName(TGR32_CoreProject::DefaultProjectName, folder, ".jpg"),
              dir.filePath("Новый коллаж3.jpg"));
    EXPECT_EQ(TWExportRun::SuggestedFileName(QString(), folder, ".pdf"), dir.filePath("Новый коллаж.pdf"));
    EXPECT_EQ(TWExportRun::SuggestedFileName("/a.b/Проект.zpj", folder, ".pdf"), QStringLiteral("/a.b/Проект.pdf"));
    // Without a folder: Documents/Plimsor, which becomes the folder.
    const TTestDocuments documentsForTests;
    QString none;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_TRUE(
        TWExportRun::SuggestedFileName(QString(), none, ".jpg").startsWith(documents + "/Plimsor/Новый коллаж"));
    EXPECT_EQ(none, documents + "/Plimsor");
    for (const char* name : {".jpg", "/d/.pdf"})
        EXPECT_FALSE(TWExportRun::HasNamePart(QString::fromUtf8(name))) << name;
    for (const char* name : {"a.jpg", "/d/a", ".a.jpg"})
        EXPECT_TRUE(TWExportRun::HasNamePart(QString::fromUtf8(name))) << name;
}

// The editor's export and plimsor-cli's render write the same bytes for the same settings.
TEST(ExportDialogs, TheEditorAndTheCliWriteTheSameFiles)
{
    const TTestDocuments documents;
    const auto project = Open("two-pages.zpj");
    ASSERT_NE(project, nullptr);
    QTemporaryDir dir;
    TScript jpeg;
    jpeg.Files = {dir.filePath("gui.jpg")};
    jpeg.Pages = {1, 0};
    QString error;
    EXPECT_EQ(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsImage, jpeg.Ui(), &error),
              dir.filePath("gui_2.jpg"))
        << error.toStdString();
    EXPECT_EQ(jpeg.JpegQualityShown, 100);
    TScript pdf;
    pdf.Files = {dir.filePath("gui.pdf")};
    pdf.Pages = {0, 1};
    EXPECT_EQ(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsPDF, pdf.Ui()), dir.filePath("gui.pdf"));

    // The quality dialog's settings (80, no smoothing, optimal tables off unless ticked) for every page.
    TScript quality;
    quality.Pages = {0, 1};
    TWExportRun::TUi ui = quality.Ui();
    ui.QualityDialog = [&dir](TWJpegProperty& ADialog, const QImage& AImage) {
        ADialog.LoadImage(AImage);
        EXPECT_EQ(AImage.size(), QSize(400, 300));
        ADialog.QualityBar()->setValue(55);
        ADialog.ChooseFile = [&dir](QWidget*, const QString&) { return dir.filePath("quality.jpg"); };
        ADialog.SaveButton()->click();
        return !ADialog.FileName().isEmpty();
    };
    EXPECT_EQ(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsJPEGImage, ui), dir.filePath("quality_1.jpg"));

    // plimsor-cli writes the same names into a folder of its own.
    const QString cli = dir.filePath(QStringLiteral("cli"));
    const QStringList runs[] = {
        {"--pages", "2,1", "--out", cli + "/gui.jpg", "--quality", "100"},
        {"--pages", "1,2", "--out", cli + "/gui.pdf", "--quality", "80"},
        {"--pages", "1-2", "--out", cli + "/quality.jpg", "--quality", "55", "--optimize", "off"},
    };
    for (const QStringList& args : runs) {
        const TCliResult r = RunCli(QStringList{"render", Sample("two-pages.zpj")} + args);
        ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    }
    const QStringList written = Files(cli);
    EXPECT_EQ(written, QStringList({"gui.pdf", "gui_1.jpg", "gui_2.jpg", "quality_1.jpg", "quality_2.jpg"}));
    for (const QString& name : written) {
        const QByteArray fromEditor = ReadAll(dir.filePath(name));
        EXPECT_FALSE(fromEditor.isEmpty()) << name.toStdString();
        EXPECT_TRUE(fromEditor == ReadAll(QDir(cli).filePath(name))) << name.toStdString();
    }
}

// What the command asks and says: no name, no pages, files that exist, Cancel during the export.
TEST(ExportDialogs, TheCommandAsksAndStopsWhereTheUserSays)
{
    const TTestDocuments documents;
    const auto project = Open("two-pages.zpj");
    ASSERT_NE(project, nullptr);
    project->SetPath(TGR32_CoreProject::DefaultProjectName);
    QTemporaryDir dir;
    {
        // A name without a name part is asked for again; "Только:" without a page number ends with the message.
        TScript s;
        s.Files = {dir.filePath(".jpg"), dir.filePath("a.jpg")};
        s.Pages = {};
        EXPECT_TRUE(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsImage, s.Ui()).isEmpty());
        EXPECT_EQ(s.Messages, QStringList({"Пожалуйста, введите имя файла",
                                           "Сохранение невозможно, выбранных страниц не существует."}));
        EXPECT_TRUE(s.Suggested.first().endsWith("Новый коллаж.jpg")) << s.Suggested.first().toStdString();
        EXPECT_TRUE(Files(dir.path()).isEmpty());
    }
    ASSERT_TRUE(WriteAll(dir.filePath("b_2.png"), "old"));
    ASSERT_TRUE(WriteAll(dir.filePath("one.pdf"), "old"));
    {
        // Some of several files exist: No asks for another name, which is free.
        TScript s;
        s.Files = {dir.filePath("b.png"), dir.filePath("c.png")};
        s.Pages = {0, 1};
        s.Answers = {QMessageBox::No};
        EXPECT_EQ(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsImage, s.Ui()), dir.filePath("c_1.png"));
        EXPECT_EQ(s.Messages, QStringList{"Некоторые файлы уже существуют. Перезаписать?"});
        EXPECT_EQ(ReadAll(dir.filePath("b_2.png")), QByteArray("old"));
    }
    {
        // The one PDF exists: Cancel ends with nothing written.
        TScript s;
        s.Files = {dir.filePath("one.pdf")};
        s.Pages = {0, 1};
        EXPECT_TRUE(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsPDF, s.Ui()).isEmpty());
        EXPECT_EQ(s.Messages, QStringList{"Файл уже существует. Заменить?"});
        EXPECT_EQ(ReadAll(dir.filePath("one.pdf")), QByteArray("old"));
        // Yes replaces it; Cancel in the progress window before the second page leaves the old file.
        s.Files = {dir.filePath("one.pdf")};
        s.Answers = {QMessageBox::Yes};
        s.CancelAt = 1;
        EXPECT_TRUE(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsPDF, s.Ui()).isEmpty());
        EXPECT_EQ(ReadAll(dir.filePath("one.pdf")), QByteArray("old"));
        s.Files = {dir.filePath("one.pdf")};
        s.Answers = {QMessageBox::Yes};
        s.CancelAt = -1;
        EXPECT_EQ(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsPDF, s.Ui()), dir.filePath("one.pdf"));
        EXPECT_TRUE(ReadAll(dir.filePath("one.pdf")).startsWith("%PDF"));
    }
    {
        // The extension chosen decides: PNG files from the PDF command, a PDF from the image command (and no JPEG
        // options for either).
        TScript s;
        s.Files = {dir.filePath("d.png")};
        s.Pages = {1};
        EXPECT_EQ(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsPDF, s.Ui()), dir.filePath("d.png"));
        EXPECT_TRUE(s.Suggested.first().endsWith(".pdf")) << s.Suggested.first().toStdString();
        s.Files = {dir.filePath("e.pdf")};
        EXPECT_EQ(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsImage, s.Ui()), dir.filePath("e.pdf"));
        EXPECT_EQ(s.JpegQualityShown, -1);
        EXPECT_TRUE(ReadAll(dir.filePath("d.png")).startsWith("\x89PNG"));
        EXPECT_TRUE(ReadAll(dir.filePath("e.pdf")).startsWith("%PDF"));
    }
    {
        // With the quality preview, No to the overwrite question shows the preview again, with the same page.
        ASSERT_TRUE(WriteAll(dir.filePath("f.jpg"), "old"));
        TScript s;
        s.Pages = {0};
        s.Answers = {QMessageBox::No};
        QStringList answers = {dir.filePath("f.jpg"), dir.filePath("g.jpg")};
        QList<QSize> shown;
        TWExportRun::TUi ui = s.Ui();
        ui.QualityDialog = [&](TWJpegProperty& ADialog, const QImage& AImage) {
            shown << AImage.size();
            ADialog.ChooseFile = [&answers](QWidget*, const QString&) { return answers.takeFirst(); };
            ADialog.SaveButton()->click();
            return !ADialog.FileName().isEmpty();
        };
        EXPECT_EQ(TWExportRun::Execute(nullptr, *project, TWExportRun::ekAsJPEGImage, ui), dir.filePath("g.jpg"));
        EXPECT_EQ(shown, QList<QSize>({QSize(400, 300), QSize(400, 300)}));
        EXPECT_EQ(s.Messages, QStringList{"Файл уже существует. Заменить?"});
        EXPECT_EQ(ReadAll(dir.filePath("f.jpg")), QByteArray("old"));
    }
    EXPECT_EQ(Files(dir.path()),
              QStringList({"b_2.png", "c_1.png", "c_2.png", "d.png", "e.pdf", "f.jpg", "g.jpg", "one.pdf"}));
    // The project's render settings are as they were.
    EXPECT_FALSE(project->RenderPagesInTread);
    EXPECT_FALSE(project->IsRenderPagesPreviewRestricted);
}
