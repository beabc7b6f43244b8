/*
 * Tests how TLangWidgets moves the texts of a Qt form to and from a language document (TZel_Lang)
 * and an INI catalog. TLangForm builds a Russian form of named widgets, menus and actions. Each
 * test fills a document from text through TZelSonText or tag by tag, or loads INI data. It then
 * runs LoadControl, SaveControl, ApplyIniTexts, TranslateForm or RestoreBuiltInTexts and compares
 * single texts or the whole list from Texts(). Document tags follow object names, with menu
 * contents under MainMenu/Items and list entries under Items by index, and the ignore list kept by
 * TZel_Lang decides which objects are skipped.
 */
#include "TLangWidgets.h"
#include "TZelSonText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print QString values in failed expectations as quoted UTF-8 text; gtest finds it by
// the argument's type, so it sits at global scope beside QString rather than in the anonymous
// namespace.
static void PrintTo(const QString& AText, std::ostream* AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}

namespace {

// A small form in the program's own language: a main window with a menu, a label, a button, a combo box, a list,
// tabs and an edit, most of them inside an unnamed central widget.
struct TLangForm {
    // The window owns everything below through Qt parent chains (menu bar, menus, central widget,
    // layout children), so the pointers that follow never own their objects and are deleted with
    // the window.
    QMainWindow Window;
    QMenuBar* Bar = nullptr;
    QMenu* File = nullptr;
    QAction* Open = nullptr;
    // Created by addSection, so it is a separator although it has its own text and name; saving is
    // expected to leave it out.
    QAction* Separator = nullptr;
    // Never given an object name, so no tag can address it: loading leaves its text alone and
    // saving skips it.
    QAction* Unnamed = nullptr;
    // Its menuAction(), not the menu itself, is what one test puts on the ignore list.
    QMenu* Recent = nullptr;
    QAction* RecentClear = nullptr;
    QMenu* Language = nullptr;
    QAction* LanguageEng = nullptr;
    QLabel* Label = nullptr;
    QPushButton* Button = nullptr;
    QComboBox* Combo = nullptr;
    QListWidget* List = nullptr;
    QTabWidget* Tabs = nullptr;
    QWidget* PageGeneral = nullptr;
    QWidget* PageExtra = nullptr;
    QCheckBox* Shadow = nullptr;
    QLineEdit* Edit = nullptr;
    // Named but holding no text, so the tag saving creates for it ends up empty and is removed.
    QWidget* EmptyPanel = nullptr;

    TLangForm()
    {
        // The object name is the key of the form's top-level tag in the document and of its INI
        // section.
        Window.setObjectName(QStringLiteral("WForm"));
        Window.setWindowTitle(QStringLiteral("Форма"));

        Bar = Window.menuBar();
        Bar->setObjectName(QStringLiteral("MainMenu"));
        File = Bar->addMenu(QStringLiteral("Файл"));
        File->setObjectName(QStringLiteral("WMenuFile"));
        Open = File->addAction(QStringLiteral("Открыть"));
        Open->setObjectName(QStringLiteral("WMenuFileOpen"));
        Open->setToolTip(QStringLiteral("Открыть проект"));
        Separator = File->addSection(QStringLiteral("Раздел")); // a separator, even with a text of its own
        Separator->setObjectName(QStringLiteral("WMenuFileSeparator"));
        Unnamed = File->addAction(QStringLiteral("Без имени"));
        Recent = File->addMenu(QStringLiteral("Недавние"));
        Recent->setObjectName(QStringLiteral("WMenuRecent"));
        RecentClear = Recent->addAction(QStringLiteral("Очистить список"));
        RecentClear->setObjectName(QStringLiteral("WMenuRecentClear"));
        Language = Bar->addMenu(QStringLiteral("Язык"));
        Language->setObjectName(QStringLiteral("WMenuSettingLanguage"));
        LanguageEng = Language->addAction(QStringLiteral("Английский"));
        LanguageEng->setObjectName(QStringLiteral("WMenuLanguageEng"));

        auto* central = new QWidget; // unnamed: its controls belong to the window's tag
        // The layout reparents each added widget to the central widget, which in turn passes to
        // the window when it is set as central widget.
        auto* layout = new QVBoxLayout(central);
        Label = new QLabel(QStringLiteral("Заголовок"));
        Label->setObjectName(QStringLiteral("LabelTitle"));
        Button = new QPushButton(QStringLiteral("Далее"));
        Button->setObjectName(QStringLiteral("ButtonNext"));
        Button->setToolTip(QStringLiteral("Следующий шаг"));
        Combo = new QComboBox;
        Combo->setObjectName(QStringLiteral("ComboUnits"));
        Combo->addItems({QStringLiteral("мм"), QStringLiteral("дюймы"), QStringLiteral("пиксели")});
        // A selection other than 0, so tests can see that translating the item texts leaves it in
        // place.
        Combo->setCurrentIndex(1);
        // No row is selected here (currentRow is -1), which is why saving writes no ItemIndex for
        // this list.
        List = new QListWidget;
        List->setObjectName(QStringLiteral("ListKinds"));
        List->addItems({QStringLiteral("Сетка"), QStringLiteral("Маска"), QStringLiteral("Текст")});
        Tabs = new QTabWidget;
        Tabs->setObjectName(QStringLiteral("TabsMain"));
        PageGeneral = new QWidget;
        PageGeneral->setObjectName(QStringLiteral("PageGeneral"));
        PageExtra = new QWidget;
        PageExtra->setObjectName(QStringLiteral("PageExtra"));
        // Parented to the page, so its tag is expected nested under TabsMain/PageExtra rather than
        // under the form.
        Shadow = new QCheckBox(QStringLiteral("Тень"), PageExtra);
        Shadow->setObjectName(QStringLiteral("CheckShadow"));
        // Tab texts are stored in the document under the page's own name as a Caption; the INI
        // form addresses them by index as items[n].
        Tabs->addTab(PageGeneral, QStringLiteral("Основные"));
        Tabs->addTab(PageExtra, QStringLiteral("Дополнительно"));
        Edit = new QLineEdit;
        Edit->setObjectName(QStringLiteral("EditName"));
        EmptyPanel = new QWidget;
        EmptyPanel->setObjectName(QStringLiteral("PanelEmpty"));
        // Each pointer is cast to QWidget* because a braced list needs one common element type.
        for (QWidget* widget :
             {static_cast<QWidget*>(Label), static_cast<QWidget*>(Button), static_cast<QWidget*>(Combo),
              static_cast<QWidget*>(List), static_cast<QWidget*>(Tabs), static_cast<QWidget*>(Edit), EmptyPanel})
            layout->addWidget(widget);
        Window.setCentralWidget(central);
    }

    // Every text of the form, in a fixed order, to compare whole states.
    QStringList Texts() const
    {
        // Positions are relied on by the tests: 7 is the language menu title, 8 its English item.
        // With three combo items and three list items the list has 15 + 3 + 3 + 2 = 23 entries, so
        // size()-2 is the combo index and last() the list row.
        QStringList texts{Window.windowTitle(), File->title(),    Open->text(),        Open->toolTip(),
                          Unnamed->text(),      Recent->title(),  RecentClear->text(), Language->title(),
                          LanguageEng->text(),  Label->text(),    Button->text(),      Button->toolTip(),
                          Tabs->tabText(0),     Tabs->tabText(1), Shadow->text()};
        for (int i = 0; i < Combo->count(); ++i)
            texts.append(Combo->itemText(i));
        for (int i = 0; i < List->count(); ++i)
            texts.append(List->item(i)->text());
        // Selections go last so tests can overwrite just them when only the texts should match.
        texts.append(QString::number(Combo->currentIndex()));
        texts.append(QString::number(List->currentRow()));
        return texts;
    }
};

// ASSERT_TRUE inside this void helper returns only from Fill, so a parse failure is reported but
// the calling test keeps running.
void Fill(TZel_Lang& ALang, const char* AText)
{
    QString error;
    // FromText fills the error string only on failure; it is streamed into the assertion message.
    ASSERT_TRUE(TZelSonText::FromText(QString::fromUtf8(AText), ALang.Son(), &error)) << error.toStdString();
}

// Two spaces of indent nest a tag under the one above; "name = value" gives a tag a value.
// Deliberate cases: the ListKinds entry "1" has no value, entry 7 is past the end of a three-item
// list, ItemIndex 2 picks a row, and PageGeneral and the unnamed action have no tag at all.
const char* const EnglishForm = "TZel_Lang\n"
                                "  WForm\n"
                                "    Caption = Form\n"
                                "    MainMenu\n"
                                "      Items\n"
                                "        WMenuFile\n"
                                "          Caption = &File\n"
                                "          Items\n"
                                "            WMenuFileOpen\n"
                                "              Caption = Open\n"
                                "              Hint = Open a project\n"
                                "            WMenuRecent\n"
                                "              Caption = Recent\n"
                                "              Items\n"
                                "                WMenuRecentClear\n"
                                "                  Caption = Clear the list\n"
                                "        WMenuSettingLanguage\n"
                                "          Caption = Language\n"
                                "          Items\n"
                                "            WMenuLanguageEng\n"
                                "              Caption = English\n"
                                "    LabelTitle\n"
                                "      Caption = Title\n"
                                "    ButtonNext\n"
                                "      Caption = Next\n"
                                "      Hint = Next step\n"
                                "    ComboUnits\n"
                                "      Items\n"
                                "        0 = mm\n"
                                "        1 = inches\n"
                                "        2 = pixels\n"
                                "    ListKinds\n"
                                "      ItemIndex = 2\n"
                                "      Items\n"
                                "        0 = Grid\n"
                                "        1\n"
                                "        2 = Text\n"
                                "        7 = beyond the list\n"
                                "    TabsMain\n"
                                "      PageExtra\n"
                                "        Caption = More\n"
                                "        CheckShadow\n"
                                "          Caption = Shadow\n";

} // namespace

TEST(LangWidgets, LoadControlTranslatesTitlesTextsHintsItemsAndMenus)
{
    TLangForm form;
    TZel_Lang lang;
    Fill(lang, EnglishForm);
    // LoadControl reports true when it finds the form's tag at the document root.
    ASSERT_TRUE(TLangWidgets(lang).LoadControl(&form.Window));

    EXPECT_EQ(form.Window.windowTitle(), QStringLiteral("Form"));
    EXPECT_EQ(form.File->title(), QStringLiteral("&File"));
    EXPECT_EQ(form.Open->text(), QStringLiteral("Open"));
    EXPECT_EQ(form.Open->toolTip(), QStringLiteral("Open a project"));
    // The unnamed action keeps its built-in text because no tag can name it.
    EXPECT_EQ(form.Unnamed->text(), QStringLiteral("Без имени"));
    EXPECT_EQ(form.Recent->title(), QStringLiteral("Recent"));
    EXPECT_EQ(form.RecentClear->text(), QStringLiteral("Clear the list"));
    EXPECT_EQ(form.Language->title(), QStringLiteral("Language"));
    EXPECT_EQ(form.Label->text(), QStringLiteral("Title"));
    EXPECT_EQ(form.Button->text(), QStringLiteral("Next"));
    EXPECT_EQ(form.Button->toolTip(), QStringLiteral("Next step"));
    // No PageGeneral tag exists, so the first tab keeps its Russian text.
    EXPECT_EQ(form.Tabs->tabText(0), QStringLiteral("Основные"));
    EXPECT_EQ(form.Tabs->tabText(1), QStringLiteral("More"));
    EXPECT_EQ(form.Shadow->text(), QStringLiteral("Shadow"));

    // Translated items keep the chosen entry; an ItemIndex tag picks one after the items are in place.
    EXPECT_EQ(form.Combo->itemText(2), QStringLiteral("pixels"));
    // Replacing all three item texts must not reset the selection made at construction.
    EXPECT_EQ(form.Combo->currentIndex(), 1);
    EXPECT_EQ(form.Combo->currentText(), QStringLiteral("inches"));
    EXPECT_EQ(form.List->item(0)->text(), QStringLiteral("Grid"));
    EXPECT_EQ(form.List->item(1)->text(), QStringLiteral("Маска")) << "an empty line changes nothing";
    EXPECT_EQ(form.List->item(2)->text(), QStringLiteral("Text"));
    // Entry 7 is past the last index (2), so it is dropped instead of adding items.
    EXPECT_EQ(form.List->count(), 3);
    // ItemIndex 2 is applied after the items, so row 2 exists when it is chosen.
    EXPECT_EQ(form.List->currentRow(), 2);
}

TEST(LangWidgets, ItemIndexIsSetOnlyToAnEntryThatExists)
{
    const struct {
        const char* Value;
        int Expected;
    } cases[] = {{"0", 0}, {"2", 2}, {"-1", -1}, {"3", 1}, {"-2", 1}, {"two", 1}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        TLangForm form;
        TZel_Lang lang;
        // Gives the document a WForm tag for FindControlTag to return; its empty Caption must
        // leave the title untouched, as the last check of each case shows.
        lang.SaveValue(QStringLiteral("WForm"), QStringLiteral("Caption"), QString()); // empty: no change
        lang.FindControlTag(QString(), QStringLiteral("WForm"))
            ->CreateTag(QStringLiteral("ComboUnits"))
            ->CreateTag(QStringLiteral("ItemIndex"), QString::fromLatin1(c.Value));
        // The return value is not checked here, only the effect on the combo and title.
        TLangWidgets(lang).LoadControl(&form.Window);
        EXPECT_EQ(form.Combo->currentIndex(), c.Expected);
        EXPECT_EQ(form.Window.windowTitle(), QStringLiteral("Форма"));
    }
}

TEST(LangWidgets, IgnoredObjectsAreLeftAlone)
{
    TLangForm form;
    TZel_Lang lang;
    Fill(lang, EnglishForm);
    // Ignoring a menu also skips the actions inside it, so the English item keeps its Russian text
    // too.
    lang.AddIgnore(form.Language);
    lang.AddIgnore(form.Button);
    // Ignoring a submenu's menuAction keeps both its title and the actions under it untranslated.
    lang.AddIgnore(form.Recent->menuAction());
    TLangWidgets(lang).LoadControl(&form.Window);

    EXPECT_EQ(form.Language->title(), QStringLiteral("Язык"));
    EXPECT_EQ(form.LanguageEng->text(), QStringLiteral("Английский"));
    EXPECT_EQ(form.Button->text(), QStringLiteral("Далее"));
    EXPECT_EQ(form.Button->toolTip(), QStringLiteral("Следующий шаг"));
    EXPECT_EQ(form.Recent->title(), QStringLiteral("Недавние"));
    EXPECT_EQ(form.RecentClear->text(), QStringLiteral("Очистить список"));
    EXPECT_EQ(form.Open->text(), QStringLiteral("Open")) << "the rest is translated";
    EXPECT_EQ(form.Label->text(), QStringLiteral("Title"));

    // Nothing at all for a form that is ignored, or one the document does not know.
    lang.AddIgnore(&form.Window);
    // An ignored form is not touched at all, and LoadControl reports false.
    EXPECT_FALSE(TLangWidgets(lang).LoadControl(&form.Window));
    QMainWindow stranger;
    stranger.setObjectName(QStringLiteral("WStranger"));
    // A form whose name has no tag in the document yields false as well.
    EXPECT_FALSE(TLangWidgets(lang).LoadControl(&stranger));
}

TEST(LangWidgets, SavedFormLoadsBackAndHoldsOnlyWhatCanBeTranslated)
{
    TLangForm form;
    // Captured before saving so the round trip can be compared to the built-in state.
    const QStringList original = form.Texts();
    TZel_Lang lang;
    // The ignored language menu must not appear among the saved tags.
    lang.AddIgnore(form.Language);
    TLangWidgets widgets(lang);
    ASSERT_TRUE(widgets.SaveControl(&form.Window));

    // An empty first argument looks the form's tag up at the document root.
    const TZelSonTag* window = lang.FindControlTag(QString(), QStringLiteral("WForm"));
    ASSERT_NE(window, nullptr);
    const TZelSonTag* file = window->FindTag(QStringLiteral("MainMenu"))
                                 ->FindTag(QStringLiteral("Items"))
                                 ->FindTag(QStringLiteral("WMenuFile"));
    ASSERT_NE(file, nullptr);
    const TZelSonTag* fileItems = file->FindTag(QStringLiteral("Items"));
    QStringList itemNames;
    // Walks the children with FirstTag/Next to check both which tags exist and their order.
    for (const TZelSonTag* item = fileItems->FirstTag(); item; item = item->Next())
        itemNames.append(item->Name());
    EXPECT_EQ(itemNames, (QStringList{QStringLiteral("WMenuFileOpen"), QStringLiteral("WMenuRecent")}))
        << "separators and unnamed items are not saved";
    // A tool tip set explicitly is saved as Hint beside the Caption.
    EXPECT_EQ(fileItems->FindTag(QStringLiteral("WMenuFileOpen"))->FindValue(QStringLiteral("Hint")),
              QStringLiteral("Открыть проект"));
    EXPECT_EQ(fileItems->FindTag(QStringLiteral("WMenuRecent"))
                  ->FindTag(QStringLiteral("Items"))
                  ->FindTag(QStringLiteral("WMenuRecentClear"))
                  ->FindTag(QStringLiteral("Hint")),
              nullptr)
        << "a tool tip Qt derives from the text is not a text of its own";
    EXPECT_EQ(window->FindTag(QStringLiteral("MainMenu"))
                  ->FindTag(QStringLiteral("Items"))
                  ->FindTag(QStringLiteral("WMenuSettingLanguage")),
              nullptr);
    EXPECT_EQ(window->FindTag(QStringLiteral("PanelEmpty")), nullptr) << "empty tags are deleted";
    EXPECT_EQ(window->FindTag(QStringLiteral("EditName")), nullptr);
    // The list's current row is -1, and no ItemIndex is written for it.
    EXPECT_EQ(window->FindTag(QStringLiteral("ListKinds"))->FindTag(QStringLiteral("ItemIndex")), nullptr)
        << "no current row, nothing to restore";
    // The combo's index is written as a decimal string.
    EXPECT_EQ(window->FindTag(QStringLiteral("ComboUnits"))->FindValue(QStringLiteral("ItemIndex")),
              QStringLiteral("1"));
    // The tab text is stored under the page's object name, not under the tab widget.
    EXPECT_EQ(window->FindTag(QStringLiteral("TabsMain"))
                  ->FindTag(QStringLiteral("PageExtra"))
                  ->FindValue(QStringLiteral("Caption")),
              QStringLiteral("Дополнительно"));

    // Change every text, then load the saved document back: the original texts return.
    TLangForm changed;
    // Loads the English texts onto a second form; the saved state is rebuilt below in a fresh
    // document because lang now holds the English ones.
    Fill(lang, EnglishForm);
    ASSERT_TRUE(TLangWidgets(lang).LoadControl(&changed.Window));
    // Moves the combo off index 1 so restoring the saved ItemIndex "1" is visible.
    changed.Combo->setCurrentIndex(0);
    const QStringList english = changed.Texts();
    EXPECT_NE(english, original);

    // The same ignore entry as before, so the saved document matches the first one.
    TZel_Lang saved;
    saved.AddIgnore(form.Language);
    TLangWidgets(saved).SaveControl(&form.Window);
    ASSERT_TRUE(TLangWidgets(saved).LoadControl(&changed.Window));
    QStringList expected = original;
    // The ignored language menu was not saved, so it keeps its English texts; the list had no current row to give.
    expected[7] = QStringLiteral("Language");
    expected[8] = QStringLiteral("English");
    expected.last() = QStringLiteral("2");
    EXPECT_EQ(changed.Texts(), expected);

    // Saving again rebuilds the tag in place with the same content.
    TZel_Lang twice;
    twice.AddIgnore(form.Language);
    TLangWidgets(twice).SaveControl(&form.Window);
    TLangWidgets(twice).SaveControl(&form.Window);
    EXPECT_TRUE(twice.Son().Root()->IsEqual(*saved.Son().Root()));
}

TEST(LangWidgets, GroupsHoldComponentsAndEmptyOnesAreNotKept)
{
    TLangForm form;
    TZel_Lang lang;
    TLangWidgets widgets(lang);
    // With a group name the widget is saved under a root tag of that name; true means something
    // was stored.
    EXPECT_TRUE(widgets.SaveControl(QStringLiteral("Panels"), form.Tabs));
    // An empty panel stores nothing, returns false and leaves no group tag behind.
    EXPECT_FALSE(widgets.SaveControl(QStringLiteral("Empty"), form.EmptyPanel));
    EXPECT_EQ(lang.Son().Root()->FindTag(QStringLiteral("Empty")), nullptr);

    form.Tabs->setTabText(1, QStringLiteral("x"));
    form.Shadow->setText(QStringLiteral("y"));
    // Without the group name the lookup is at the root, where TabsMain does not exist.
    EXPECT_FALSE(widgets.LoadControl(form.Tabs)) << "not at the root";
    // The group holds the tab texts and the check box inside the tab page, so both come back.
    EXPECT_TRUE(widgets.LoadControl(QStringLiteral("Panels"), form.Tabs));
    EXPECT_EQ(form.Tabs->tabText(1), QStringLiteral("Дополнительно"));
    EXPECT_EQ(form.Shadow->text(), QStringLiteral("Тень"));

    // A popup menu or an action outside the widget tree is a component of its own.
    QMenu popup;
    popup.setObjectName(QStringLiteral("WPopupLayer"));
    QAction* remove = popup.addAction(QStringLiteral("Удалить"));
    remove->setObjectName(QStringLiteral("WPopupLayerDelete"));
    // The popup has no parent widget on the form, so it is saved as a component of its own at the
    // root.
    ASSERT_TRUE(widgets.SaveComponent(&popup));
    remove->setText(QStringLiteral("Delete"));
    EXPECT_TRUE(widgets.LoadComponent(&popup));
    EXPECT_EQ(remove->text(), QStringLiteral("Удалить"));
}

TEST(LangWidgets, IniFormTextsApplyToTheFormAndItsComponents)
{
    TLangIni ini;
    // Keys are Form.Object.Property; matching ignores case, "||" becomes a line break, items[n]
    // sets entry n, and menu items are named directly under the form. Caption2 is a property
    // QPushButton lacks. A key with a blank value, one for another form, or one for an unknown
    // object changes nothing, and the VERSION500 section is not read here.
    ini.LoadFromData("[WForm]\n"
                     "WForm.Caption=Form from INI\n"
                     "wform.labeltitle.caption=Line one||Line two\n"
                     "WForm.ButtonNext.Hint=Go on\n"
                     "WForm.ButtonNext.Caption2=Second state\n"
                     "WForm.ComboUnits.items[2]=px\n"
                     "WForm.ComboUnits.items[9]=beyond the list\n"
                     "WForm.EditName.TextHint=Your name\n"
                     "WForm.EditName.Text=  \n"
                     "WForm.WMenuFileOpen.Caption=Open...\n"
                     "WForm.WMenuRecent.Caption=Recent projects\n"
                     "WForm.TabsMain.items[0]=General\n"
                     "OtherForm.LabelTitle.Caption=not this form's\n"
                     "WForm.NoSuchThing.Caption=nobody\n"
                     "[VERSION500]\n"
                     "WForm.ListKinds.items[0]=Grid\n"
                     "WForm.ButtonNext.Caption=Next (INI)\n");
    TLangCatalog catalog;
    catalog.SetIni(ini);
    TLangForm form;
    TZel_Lang lang;
    TLangWidgets widgets(lang, catalog);

    // Nine keys take effect: the title, label, hint, Caption2, items[2], TextHint, two menu
    // captions and tab 0. Not counted: items[9] past the end, the blank Text, OtherForm,
    // NoSuchThing and both VERSION500 keys.
    EXPECT_EQ(widgets.ApplyIniTexts(&form.Window), 9);
    EXPECT_EQ(form.Window.windowTitle(), QStringLiteral("Form from INI"));
    EXPECT_EQ(form.Label->text(), QStringLiteral("Line one\nLine two"));
    EXPECT_EQ(form.Button->toolTip(), QStringLiteral("Go on"));
    EXPECT_EQ(form.Button->property("Caption2").toString(), QStringLiteral("Second state"));
    EXPECT_EQ(form.Combo->itemText(2), QStringLiteral("px"));
    // Setting an item text does not move the selection away from index 1.
    EXPECT_EQ(form.Combo->currentIndex(), 1);
    EXPECT_EQ(form.Edit->placeholderText(), QStringLiteral("Your name"));
    EXPECT_EQ(form.Edit->text(), QString()) << "an empty value changes nothing";
    EXPECT_EQ(form.Open->text(), QStringLiteral("Open..."));
    EXPECT_EQ(form.Recent->title(), QStringLiteral("Recent projects"));
    EXPECT_EQ(form.Tabs->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.List->item(0)->text(), QStringLiteral("Сетка")) << "another section";

    // A form's start: its own section, then "VERSION500", then the language document, which has the last word;
    // the ignore list of an earlier form does not carry over.
    TLangForm started;
    // Put on the ignore list before the form is started, to check TranslateForm does not keep it.
    lang.AddIgnore(started.Button);
    Fill(lang, "TZel_Lang\n"
               "  WForm\n"
               "    ButtonNext\n"
               "      Caption = Next (document)\n");
    // Order: the WForm section, then VERSION500, then the document. The title has only the INI
    // value; list item 0 comes from VERSION500; the button caption is set by VERSION500 and then
    // overwritten by the document.
    widgets.TranslateForm(&started.Window);
    EXPECT_EQ(started.Window.windowTitle(), QStringLiteral("Form from INI"));
    EXPECT_EQ(started.List->item(0)->text(), QStringLiteral("Grid"));
    EXPECT_EQ(started.Button->text(), QStringLiteral("Next (document)"));
    // The button was translated despite the earlier AddIgnore, and the entry is gone afterwards.
    EXPECT_FALSE(lang.IsIgnored(started.Button));
}

// Whatever a language replaced, from the document or the INI file and however often, goes back to the text the form
// was built with; selections made meanwhile stay, and second texts the form never had are gone again.
TEST(LangWidgets, RestoreBuiltInTextsUndoesEveryLanguage)
{
    TLangIni ini;
    ini.LoadFromData("[WForm]\n"
                     "WForm.ButtonNext.Caption2=Second state\n"
                     "WForm.ComboUnits.items[2]=px\n"
                     "WForm.EditName.TextHint=Your name\n"
                     "WForm.EditName.Text=Typed\n"
                     "WForm.TabsMain.items[0]=General\n"
                     "WForm.LabelTitle.Caption=Title (INI)\n");
    TLangCatalog catalog;
    catalog.SetIni(ini);
    TLangForm form;
    // Taken before any language is applied; these are the texts RestoreBuiltInTexts must return
    // to.
    QStringList builtIn = form.Texts();
    TZel_Lang lang;
    Fill(lang, EnglishForm);
    TLangWidgets widgets(lang, catalog);
    // Two rounds check that restoring reaches the built-in texts and not just the texts from
    // before the last round.
    for (int i = 0; i < 2; ++i) {
        widgets.ApplyIniTexts(&form.Window);
        widgets.LoadControl(&form.Window);
    }
    // The document's Caption is applied after the INI one, so the document wins.
    ASSERT_EQ(form.Label->text(), QStringLiteral("Title"));
    // Row 2 comes from the document's ItemIndex.
    ASSERT_EQ(form.List->currentRow(), 2);
    // A selection made by the user after the languages were applied.
    form.Combo->setCurrentIndex(2);

    // Static, working only from the widgets; the return value counts what it put back, so any
    // change gives more than zero.
    EXPECT_GT(TLangWidgets::RestoreBuiltInTexts(&form.Window), 0);
    // Combo index at size()-2 is the user's 2; list row at size()-1 is the 2 set by the document.
    builtIn[builtIn.size() - 2] = QStringLiteral("2"); // the selections are the user's, not texts
    builtIn[builtIn.size() - 1] = QStringLiteral("2");
    EXPECT_EQ(form.Texts(), builtIn);
    // Texts first set by the INI file on a widget that had none go back to empty.
    EXPECT_EQ(form.Edit->placeholderText(), QString());
    EXPECT_EQ(form.Edit->text(), QString());
    // The dynamic property added from the INI file is removed, not just cleared.
    EXPECT_FALSE(form.Button->property("Caption2").isValid());
    // After one restore nothing is left to undo, so two further calls must return the same count.
    EXPECT_EQ(TLangWidgets::RestoreBuiltInTexts(&form.Window), TLangWidgets::RestoreBuiltInTexts(&form.Window))
        << "restoring twice is the same";
}
