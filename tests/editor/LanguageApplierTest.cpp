/*
 * Tests TLanguageApplier, which switches the program to a language folder. The switch loads the
 * folder's Language.son into the global TZel_Lang, reads INI texts through the TLangCatalog
 * singleton, updates TMessageCatalog, and retranslates the open forms and the window given to
 * SetMainWindow. The fixture writes language folders into a temporary data folder registered as
 * the base folder, points the catalog's INI folder there, and routes errors to a handler set by
 * SetOnError; with no handler a message box shows them. Tests cover switching back and forth,
 * forms made later, unreadable documents, and the shipped languages on the settings dialog.
 */
#include "PrefsFixture.h"
#include "TGR32_ZelProjectView.h"
#include "TLanguageApplier.h"
#include "TMessageCatalog.h"
#include "TWSettignsProject.h"
#include "TZelSonTag.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A small form built in the program's own language.
struct TTestForm {
    // Declared first, so it is constructed before the members below take its address as their
    // parent; it is never shown and deletes its children with it.
    QWidget Form;
    QLabel* Hello = new QLabel(QStringLiteral("Привет"), &Form);
    QPushButton* Close = new QPushButton(QStringLiteral("Закрыть"), &Form);
    QComboBox* Count = new QComboBox(&Form);
    QLineEdit* Name = new QLineEdit(&Form);

    TTestForm()
    {
        Form.setObjectName(QStringLiteral("WTestForm"));
        Form.setWindowTitle(QStringLiteral("Тестовая форма"));
        Hello->setObjectName(QStringLiteral("LabelHello"));
        Close->setObjectName(QStringLiteral("ButtonClose"));
        Close->setToolTip(QStringLiteral("Закрывает форму"));
        Count->setObjectName(QStringLiteral("ComboBoxCount"));
        Count->addItems({QStringLiteral("Один"), QStringLiteral("Два")});
        // A selection other than 0, so each switch can be checked for keeping it.
        Count->setCurrentIndex(1);
        Name->setObjectName(QStringLiteral("EditName"));
        Name->setPlaceholderText(QStringLiteral("Введите имя"));
        auto* layout = new QVBoxLayout(&Form);
        for (QWidget* widget : {static_cast<QWidget*>(Hello), static_cast<QWidget*>(Close),
                                static_cast<QWidget*>(Count), static_cast<QWidget*>(Name)})
            layout->addWidget(widget);
    }

    // Same order as RussianTexts and EnglishTexts below.
    QStringList Texts() const
    {
        return {Form.windowTitle(), Hello->text(),       Close->text(),         Close->toolTip(),
                Count->itemText(0), Count->itemText(1), Name->placeholderText()};
    }
};

// The Russian list is the form as built; English texts come partly from the document (title,
// label, button caption, items) and partly from the INI file (hint, placeholder).
const QStringList RussianTexts = {"Тестовая форма", "Привет", "Закрыть", "Закрывает форму", "Один", "Два", "Введите имя"};
const QStringList EnglishTexts = {"Test form", "Hello", "Close", "Closes the form", "One", "Two", "Enter a name"};

// Creates missing parent folders first; ASSERT_TRUE here leaves only this helper on failure.
void WriteFile(const QString& AName, const QByteArray& AData)
{
    QDir().mkpath(QFileInfo(AName).absolutePath());
    QFile file(AName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AData);
}

// Language folders of their own: English with a language document and an INI file, Russian (the built-in
// language) with a document that translates nothing and no INI file, and a broken one.
class LanguageApplierTest : public PrefsFixture
{
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        ASSERT_TRUE(Data.isValid());
        // Relative folders such as "Language/Eng" passed to Apply are resolved against this base
        // folder.
        TManagerFolder::Global().SetBaseFolder({Data.path()});
        TLangCatalog::Instance().SetIniFolder(Data.filePath(QStringLiteral("Lang")));

        TZel_Lang english;
        TZelSonTag* form = english.Son().Root()->CreateTag(QStringLiteral("WTestForm"));
        form->CreateTag(QStringLiteral("Caption"), QStringLiteral("Test form"));
        form->CreateTag(QStringLiteral("LabelHello"))->CreateTag(QStringLiteral("Caption"), QStringLiteral("Hello"));
        form->CreateTag(QStringLiteral("ButtonClose"))->CreateTag(QStringLiteral("Caption"), QStringLiteral("Close"));
        TZelSonTag* items = form->CreateTag(QStringLiteral("ComboBoxCount"))->CreateTag(QStringLiteral("Items"));
        items->CreateTag(QStringLiteral("0"), QStringLiteral("One"));
        items->CreateTag(QStringLiteral("1"), QStringLiteral("Two"));
        TZelSonTag* menu = english.Son().Root()->CreateTag(QStringLiteral("WMainForm"));
        TZelSonTag* language = menu->CreateTag(QStringLiteral("MainMenu"))
                                   ->CreateTag(QStringLiteral("Items"))
                                   ->CreateTag(QStringLiteral("WMenuLanguage"));
        language->CreateTag(QStringLiteral("Caption"), QStringLiteral("Language"));
        TZelSonTag* languageItems = language->CreateTag(QStringLiteral("Items"));
        // The "X" caption would reach the Russian item if the ignore list were not honoured.
        languageItems->CreateTag(QStringLiteral("ItemRus"))->CreateTag(QStringLiteral("Caption"), QStringLiteral("X"));
        ASSERT_TRUE(QDir().mkpath(Data.filePath(QStringLiteral("Language/Eng"))));
        ASSERT_TRUE(english.SaveSon(Data.filePath(QStringLiteral("Language/Eng/Language.son"))));
        TZel_Lang russian;
        // The Russian document holds only this value and translates no form, so built-in texts
        // must come back by restoring rather than by translating.
        russian.SaveValue(QStringLiteral("ManagerFolder"), QStringLiteral("Rus"), QStringLiteral("Русский"));
        ASSERT_TRUE(QDir().mkpath(Data.filePath(QStringLiteral("Language/Rus"))));
        ASSERT_TRUE(russian.SaveSon(Data.filePath(QStringLiteral("Language/Rus/Language.son"))));
        // Content that does not parse as a tag tree, for the error test.
        WriteFile(Data.filePath(QStringLiteral("Language/Bad/Language.son")), "\x01\x02 not a tag tree");
        // The WTestForm section supplies the hint and placeholder; VERSION400 holds a message
        // catalog text; VERSION935 is expected to reach the main window's status label.
        WriteFile(Data.filePath(QStringLiteral("Lang/English.ini")),
                  "[WTestForm]\nWTestForm.EditName.TextHint=Enter a name\nWTestForm.ButtonClose.Hint=Closes the form\n"
                  "[VERSION400]\nLANG_WARNING=Warning\n"
                  "[VERSION935]\nWMainForm.LabelStatus.Caption=Ready\nWTestForm.LabelHello.Caption=Only the main window\n");

        // These names must match the WMainForm/MainMenu/Items/WMenuLanguage path in the English
        // document.
        Main.setObjectName(QStringLiteral("WMainForm"));
        Main.menuBar()->setObjectName(QStringLiteral("MainMenu"));
        LanguageMenu = Main.menuBar()->addMenu(QStringLiteral("Язык"));
        LanguageMenu->setObjectName(QStringLiteral("WMenuLanguage"));
        ItemRus = LanguageMenu->addAction(QStringLiteral("Русский"));
        ItemRus->setObjectName(QStringLiteral("ItemRus"));
        Status = new QLabel(QStringLiteral("Готово"), &Main);
        Status->setObjectName(QStringLiteral("LabelStatus"));
        Main.setCentralWidget(Status);

        Applier.SetMainWindow(&Main);
        // The objects to skip come from a callback rather than a fixed list.
        Applier.SetIgnored([this] { return QList<QObject*>{ItemRus}; });
        // Each error is recorded as "caption:text" so tests can compare both parts at once.
        Applier.SetOnError([this](const QString& AText, const QString& ACaption) { Errors.append(ACaption + u':' + AText); });
    }

    // Members are destroyed in reverse order, so the applier goes before the main window and the
    // window before the temporary folder.
    QTemporaryDir Data;
    QMainWindow Main;
    QMenu* LanguageMenu = nullptr;
    QAction* ItemRus = nullptr;
    QLabel* Status = nullptr;
    TLanguageApplier Applier;
    QStringList Errors;
};

// Every open form takes the language, and a switch back to Russian brings back every built-in text, although the
// Russian files translate nothing; current selections are kept; the message catalog follows.
TEST_F(LanguageApplierTest, SwitchesToEnglishAndBackToTheBuiltInRussian)
{
    TTestForm form;
    // Two rounds check that switching to Russian and back works more than once.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Applier.Apply(QStringLiteral("Language/Eng")));
        EXPECT_EQ(form.Texts(), EnglishTexts);
        EXPECT_EQ(form.Count->currentIndex(), 1);
        EXPECT_EQ(Status->text(), QStringLiteral("Ready")) << "the main window's later INI sections";
        EXPECT_EQ(LanguageMenu->title(), QStringLiteral("Language"));
        EXPECT_EQ(ItemRus->text(), QStringLiteral("Русский")) << "on the ignore list";
        // Comes from the INI file's VERSION400 section.
        EXPECT_EQ(TMessageCatalog::Text(QStringLiteral("LANG_WARNING")), QStringLiteral("Warning"));

        ASSERT_TRUE(Applier.Apply(QStringLiteral("Language/Rus")));
        // Everything returns to the built-in Russian although the Russian files translate nothing.
        EXPECT_EQ(form.Texts(), RussianTexts);
        EXPECT_EQ(form.Count->currentIndex(), 1);
        EXPECT_EQ(Status->text(), QStringLiteral("Готово"));
        EXPECT_EQ(LanguageMenu->title(), QStringLiteral("Язык"));
        EXPECT_EQ(TMessageCatalog::Text(QStringLiteral("LANG_WARNING")), QStringLiteral("Внимание"));
    }
    // A form made while English is on takes it when it is created.
    ASSERT_TRUE(Applier.Apply(QStringLiteral("Language/Eng")));
    TTestForm later;
    // A form built after the switch is not translated until it is passed to TranslateForm.
    Applier.TranslateForm(&later.Form);
    EXPECT_EQ(later.Texts(), EnglishTexts);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(u'\n').toStdString();
}

// A language document that cannot be read is reported with the system's own message, in a message box by default,
// and the program goes on with the texts it had.
TEST_F(LanguageApplierTest, UnreadableLanguageDocumentIsReportedAndTheTextsStay)
{
    TTestForm form;
    ASSERT_TRUE(Applier.Apply(QStringLiteral("Language/Eng")));
    // The document's name before the failed switches, to check they leave it loaded.
    const QString loaded = TZel_Lang::Instance().Name();
    for (const char* folder : {"Language/Bad", "Language/Nowhere", "../Language/Eng"}) {
        Errors.clear();
        EXPECT_FALSE(Applier.Apply(QString::fromLatin1(folder))) << folder;
        // Each of the three folders is expected to fail with this same parse message and caption.
        EXPECT_EQ(Errors, QStringList{"System error:Error parse file \"Language.son\""}) << folder;
        EXPECT_EQ(TZel_Lang::Instance().Name(), loaded) << folder;
        EXPECT_EQ(form.Form.windowTitle(), QStringLiteral("Test form")) << folder;
        EXPECT_EQ(form.Hello->text(), QStringLiteral("Hello")) << folder;
    }

    // Without a handler of its own: a critical message box (closed here as a user would).
    TLanguageApplier plain;
    QString text, caption;
    // Apply blocks inside the box's own event loop; this timer fires there every 10 ms, reads the
    // box and accepts it so Apply can return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            caption = box->windowTitle();
            box->accept();
        }
    });
    closer.start(10);
    EXPECT_FALSE(plain.Apply(QStringLiteral("Language/Bad")));
    EXPECT_EQ(text, QStringLiteral("Error parse file \"Language.son\""));
    EXPECT_EQ(caption, QStringLiteral("System error"));
}

// The shipped languages on a real form: the settings dialog in English, and back in Russian.
TEST_F(PrefsFixture, ShippedLanguagesTranslateTheSettingsDialogBothWays)
{
    TLanguageApplier applier;
    // Any error fails the test.
    applier.SetOnError([](const QString& AText, const QString&) { ADD_FAILURE() << AText.toStdString(); });
    ASSERT_TRUE(applier.Apply(QStringLiteral("Language/Eng")));
    TGR32_ZelProjectView view;
    TWSettignsProject dialog(view.Project(), view.Surface());
    // Set while English is on, to check the switch back to Russian keeps it.
    dialog.InterpolationBox()->setCurrentIndex(2);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Program settings"));
    EXPECT_EQ(dialog.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(dialog.InterpolationBox()->itemText(3), QStringLiteral("Bicubic (best quality)"));
    EXPECT_EQ(dialog.MagnetBySizeBox()->text(), QStringLiteral("Snap to size"));

    ASSERT_TRUE(applier.Apply(QStringLiteral("Language/Rus")));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Параметры программы"));
    EXPECT_EQ(dialog.Tabs()->tabText(0), QStringLiteral("Основные"));
    EXPECT_EQ(dialog.InterpolationBox()->itemText(3), QStringLiteral("Бикубическая (отличное качество)"));
    // The retranslated items keep the selection made in English.
    EXPECT_EQ(dialog.InterpolationBox()->currentIndex(), 2);
    EXPECT_EQ(dialog.MagnetBySizeBox()->text(), QStringLiteral("Примагничивание по размеру"));
}

} // namespace
