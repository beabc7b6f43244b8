/*
 * Keeps the program's built-in messages and answers lookups by key. A constant table of C strings
 * is turned once, on first use, into a vector of QString entries. A hash from key to position in
 * that vector is built once on top of it. Text finds the entry there and passes its section, key
 * and built-in text to a TLangCatalog, the global one unless another is given. A missing key is
 * logged and handed back as its own text, and a key listed under more than one section resolves to
 * its last listing.
 */
#include "TMessageCatalog.h"

#include "TLangCatalog.h"

#include <QDebug>
#include <QHash>

#include <iterator>

namespace {

// One row of the table as written in source: plain C strings, so the array holds only pointers to
// string literals and is converted into QString only once, inside Entries.
struct TRawEntry {
    // The language-file section the key belongs to, such as VERSION400 or Filters. It is ASCII,
    // which is why Entries reads it with fromLatin1. It is passed to the language catalog with the
    // key, but plays no part in Find.
    const char* Section;
    // The message name that callers pass to Text; keys are ASCII and compared case-sensitively by
    // the hash in Find. The same key may stand in several sections (LANG_NEXT in VERSION500 and
    // VERSION700), and only the last of them is reachable through Find.
    const char* Key;
    // The program's own text for the key, handed to the language catalog with every lookup. It
    // holds non-ASCII letters, so it must be read with fromUtf8, as Entries does; fromLatin1 would
    // turn each multi-byte letter into several wrong characters. Placeholders such as $Count$ or
    // $File$ are kept as written, and nothing in this file replaces them.
    const char* BuiltIn; // UTF-8
};

// Sections in the order the language files list them. Texts are the program's own and used exactly as written.
const TRawEntry RawEntries[] = {
    // VERSION237
    {"VERSION237", "CAPTION_NEW_PROJECT", "Новый проект"},
    // VERSION400
    {"VERSION400", "LANG_EMPTY", "Пусто"},
    {"VERSION400", "LANG_CLOSE", "Закрыть"},
    {"VERSION400", "LANG_CONTINE", "Продолжить"},
    {"VERSION400", "LANG_WARNING", "Внимание"},
    {"VERSION400", "LANG_PLEASE_WAIT", "Пожалуйста, подождите"},
    {"VERSION400", "LANG_FILE_NOT_FOUND", "Файлы не найдены: "},
    {"VERSION400", "LANG_IMAGE_SAVE", "Сохранение изображения"},
    {"VERSION400", "LANG_IMAGE_BUILD", "Формирование изображения"},
    {"VERSION400", "LANG_PROJECT_SAVE", "Сохранение проекта"},
    {"VERSION400", "LANG_PROJECT_LOAD", "Загрузка проекта"},
    {"VERSION400", "LANG_TEMPLATE_SAVE", "Сохранение шаблона"},
    {"VERSION400", "LANG_TEMPLATE_LOAD", "Загрузка шаблона"},
    {"VERSION400", "LANG_TEMPLATE_DELETE", "Удалить шаблон"},
    {"VERSION400", "LANG_TEMPLATE_APPLY", "Применить шаблон"},
    {"VERSION400", "LANG_PROJECT_SAVE_BAD", "Проект не может быть сохранен"},
    {"VERSION400", "LANG_PROJECT_LOAD_BAD", "Проект не может быть загружен"},
    {"VERSION400", "LANG_TEMPLATE_SAVE_BAD", "Шаблон не может быть сохранен"},
    {"VERSION400", "LANG_TEMPLATE_LOAD_BAD", "Шаблон не может быть загружен"},
    {"VERSION400", "LANG_PROGRAM_CAPTION", "Plimsor"},
    {"VERSION400", "LANG_PROGRAM_CAPTION_LONG", "Plimsor — коллажи, открытки и фотокниги из ваших фотографий"},
    {"VERSION400", "LANG_PROJECT_NAME", "Проект: "},
    {"VERSION400", "LANG_PROJECT_SIZE", "Размер: "},
    {"VERSION400", "LANG_PROJECT_LAYER", "Слоев: "},
    {"VERSION400", "LANG_PROJECT_HELP", "Для вызова справки нажмите F1."},
    {"VERSION400", "LANG_PROJECT_SAVEQUERY", "Проект был изменен. Сохранить изменения?"},
    {"VERSION400", "LANG_OVERRIDE_FILES_QUERY", "Некоторые файлы уже существуют. Перезаписать?"},
    {"VERSION400", "LANG_OVERRIDE_ONE_FILE_QUERY", "Файл уже существует. Заменить?"},
    {"VERSION400", "LANG_SETASWALPAPPERQUERY",
     "Вы собираетесь использовать текущую страницу в качестве фона для рабочего стола. Продолжить?"},
    {"VERSION400", "LANG_WACTIVE_LAYER_LOCK_DOLOCK", "Заблокировать слой"},
    {"VERSION400", "LANG_WACTIVE_LAYER_LOCK_DOUNLOCK", "Разблокировать слой"},
    {"VERSION400", "LANG_INPUT_NAME", "Введите имя"},
    {"VERSION400", "LANG_BAD_VALUE", "Недопустимое значение"},
    {"VERSION400", "LANG_DEFAULT_PAGE_FORMAT_NAME", "Новый формат"},
    {"VERSION400", "LANG_CUSTOM_PAGE_FORMAT", "Пользовательский"},
    {"VERSION400", "LANG_CREATE_PROJECT", "Создание нового проекта"},
    {"VERSION400", "LANG_SELECT_GROUP", "Выбрать группу"},
    {"VERSION400", "LANG_SELECT_TEMPLATE", "Выбрать шаблон"},
    {"VERSION400", "LANG_DELETE_FILES", "Удалить файлы?"},
    {"VERSION400", "LANG_DELETE_STYLE", "Удалить стиль?"},
    {"VERSION400", "LANG_FILE_USES_FROM_PROJECT", "Невозможно удалить файлы, так как они используются в проекте"},
    {"VERSION400", "LANG_CHARSET_ALL", "Все шрифты"},
    {"VERSION400", "LANG_CHARSET_RUS", "Кириллические шрифты"},
    {"VERSION400", "LANG_SAVE", "Сохранение"},
    {"VERSION400", "LANG_SAVE_FROM_FILE", "Сохранение в файл..."},
    {"VERSION400", "LANG_PRINT", "Печать"},
    {"VERSION400", "LANG_PRINT_PAGES", "Печать страниц..."},
    {"VERSION400", "LANG_PRINTER_NOT_FOUNT", "Принтеры не найдены. Печать невозможна."},
    {"VERSION400", "LANG_PAGE_COUNT", "из"},
    {"VERSION400", "LANG_DO_GENERATE", "Идет генерация..."},
    {"VERSION400", "LANG_DO_APPLY", "Идет применение параметров..."},
    {"VERSION400", "LANG_WIZARD_ADDED_LESS", "Рекомендуется добавить $Count$ фотографий."},
    {"VERSION400", "LANG_WIZARD_ADDED_EQUAL", "Вы добавили рекомендуемое количество фотографий: $Count$."},
    {"VERSION400", "LANG_WIZARD_ADDED_MORE",
     "Вы добавили больше фотографий, чем нужно. Рекомендуется $Count$ фотографий."},
    {"VERSION400", "LANG_STYLE_SAVED", "Новый стиль успешно сохранен."},
    {"VERSION400", "LANG_FILTER_SETUP", "Настройки фильтра"},
    {"VERSION400", "LANG_SIZE", "Размер"},
    {"VERSION400", "LANG_KB", "Кб"},
    {"VERSION400", "LANG_DELETE_PAGE", "Удалить страницу?"},
    {"VERSION400", "LANG_TEMPLATE_SIZE_MISMATCH", "Пропорции шаблона и проекта не совпадают. Продолжить?"},
    {"VERSION400", "LANG_SAVE_NO_PAGES", "Сохранение невозможно, выбранных страниц не существует."},
    {"VERSION400", "WCP_PROJECTTYPEPAGE", "Выберите тип проекта"},
    {"VERSION400", "WCP_CHOOSEPROJECTPAGES", "Укажите параметры страницы"},
    {"VERSION400", "WCP_DIALOGCAPTION", "Новая страница"},
    {"VERSION400", "LANG_PAGE", "Страница"},
    {"VERSION400", "GR32_DefaultProjectName", "Новый проект"},
    {"VERSION400", "GR32_DefaultPageCaption", "Страница"},
    {"VERSION400", "GR32_DefaultLayerCaption", "Слой"},
    {"VERSION400", "GR32_DefaultFilterCaption", "Фильтр"},
    {"VERSION400", "GR32_LayerLockHint", "Слой заблокирован"},
    {"VERSION400", "GR32_LayersLockHint", "Некоторые слои заблокированы"},
    {"VERSION400", "PRESET_DELETE_QUERY", "Вы действительно хотите безвозвратно удалить этот формат?"},
    {"VERSION400", "REG_NAME_SHELL_0", "Видео"},
    {"VERSION400", "REG_NAME_SHELL_1", "Документы"},
    {"VERSION400", "REG_NAME_SHELL_2", "Изображения"},
    {"VERSION400", "REG_NAME_SHELL_3", "Музыка"},
    // VERSION500
    {"VERSION500", "PHOTOBOOK_COVER_TITLE", "Title Заголовок"},
    {"VERSION500", "PHOTOBOOK_COVER_SUBTITLE", "Subtitle Подзаголовок"},
    {"VERSION500", "CAPTION_SELECT_DIRECTORY", "Добавление папки с изображениями"},
    {"VERSION500", "LANG_PHOTOSTATUSBAR_PANEL_0", "Добавлено изображений: "},
    {"VERSION500", "LANG_PHOTOSTATUSBAR_PANEL_1", "Выбрано изображений: "},
    {"VERSION500", "LANG_IMAGE_NOT_CHOOSED_CONTINUE", "Изображение не выбрано. Продолжить?"},
    {"VERSION500", "LANG_CHOOSE_FILENAME", "Пожалуйста, введите имя файла"},
    {"VERSION500", "LANG_PAGE_2", "страниц"},
    {"VERSION500", "LANG_PAGES_2", "страницы"},
    {"VERSION500", "LANG_SIZE_VALUES_CORRECTED", "Размеры страниц были автоматически исправлены. Продолжить?"},
    {"VERSION500", "LANG_PROCESSED", "Обработано"},
    {"VERSION500", "LANG_PLEASE_ADD_PHOTO", "Чтобы продолжить, выберите важные или обычные фотографии."},
    {"VERSION500", "LANG_HINT_SHOW_PAGE_LIST", "Показать список страниц"},
    {"VERSION500", "LANG_HINT_HIDE_PAGE_LIST", "Скрыть список страниц"},
    {"VERSION500", "CAPTION_NEW_PHOTOBOOK", "Новая фотокнига"},
    {"VERSION500", "LANG_COMPLETE", "Готово"},
    {"VERSION500", "LANG_ERROR_ON_UPLOAD", "Ошибка при отправке файлов"},
    {"VERSION500", "CAPTION_CHOOSE_TEXT_AND_PHOTO_FOR_COVER", "Выберите текст и фото для обложки"},
    {"VERSION500", "CAPTION_CHOOSE_TEXT_FOR_COVER", "Выберите текст для обложки"},
    {"VERSION500", "LANG_TEXTURES", "Текстуры"},
    {"VERSION500", "CAPTION_ACS_ColorDlgAdd", "Добавить в набор"},
    {"VERSION500", "CAPTION_ACS_ColorDlgDefine", "Определить цвет >>"},
    {"VERSION500", "CAPTION_ACS_ColorDlgMainPal", "Основная палитра"},
    {"VERSION500", "CAPTION_ACS_ColorDlgAddPal", "Дополнительные цвета"},
    {"VERSION500", "CAPTION_ACS_ColorDlgTitle", "Выбор цвета"},
    {"VERSION500", "CAPTION_ACS_ColorDlgRed", "Красный"},
    {"VERSION500", "CAPTION_ACS_ColorDlgGreen", "Зеленый"},
    {"VERSION500", "CAPTION_ACS_ColorDlgBlue", "Синий"},
    {"VERSION500", "CAPTION_ACS_ColorDlgDecimal", "Десятичный"},
    {"VERSION500", "CAPTION_ACS_ColorDlgHex", "Шестнадцатеричный"},
    {"VERSION500", "CAPTION_ACS_MsgDlgOK", "ОК"},
    {"VERSION500", "CAPTION_ACS_MsgDlgCancel", "Отмена"},
    {"VERSION500", "CAPTION_DLG_YES", "Да"},
    {"VERSION500", "CAPTION_DLG_NO", "Нет"},
    {"VERSION500", "CAPTION_DLG_OK", "ОК"},
    {"VERSION500", "CAPTION_DLG_CANCEL", "Отмена"},
    {"VERSION500", "CAPTION_DLG_ABORT", "Прервать"},
    {"VERSION500", "CAPTION_DLG_RETRY", "Повторить"},
    {"VERSION500", "CAPTION_DLG_IGNORE", "Пропустить"},
    {"VERSION500", "CAPTION_DLG_ALL", "Все"},
    {"VERSION500", "CAPTION_DLG_NOTOALL", "Нет для всех"},
    {"VERSION500", "CAPTION_DLG_YESTOALL", "Да для всех"},
    {"VERSION500", "CAPTION_DLG_HELP", "Справка"},
    {"VERSION500", "CAPTION_DLG_CLOSE", "Закрыть"},
    {"VERSION500", "CAPTION_DLG_WARNING", "Внимание"},
    {"VERSION500", "CAPTION_DLG_ERROR", "Ошибка"},
    {"VERSION500", "CAPTION_DLG_INFORMATION", "Информация"},
    {"VERSION500", "CAPTION_DLG_CONFIRM", "Подтверждение"},
    {"VERSION500", "CAPTION_SEC", "сек"},
    {"VERSION500", "CAPTION_MT_MM", "мм"},
    {"VERSION500", "CAPTION_MT_SIZE", "Размер"},
    {"VERSION500", "CAPTION_TIME_STAMP", "Дата съемки"},
    {"VERSION500", "LANG_NEXT", "Далее"},
    // VERSION700
    {"VERSION700", "LANG_CHECKBOX_BOOK_MODE_CLICK",
     "В режиме печати книжкой на каждый лист печатается по четыре страницы, по две с каждой стороны. Количество "
     "страниц будет дополнено пустыми до кратного четырем."},
    {"VERSION700", "LANG_DUPLEX_PRINT_TURN_PAGES",
     "Пожалуйста, дождитесь окончания печати, переверните страницы, положите их обратно в лоток и нажмите ОК"},
    {"VERSION700", "LANG_FILE_BUSY",
     "Не удается открыть файл. Пожалуйста, закройте все программы которые его используют, либо выберите другой файл."},
    {"VERSION700", "CAPTION_BROWSER_TEXTURE_ALL_BACKGROUNDS", "Все фоны"},
    {"VERSION700", "LANG_OTHERS", "Другие"},
    {"VERSION700", "CAPTION_DLGFIGURECUT_DELETE_BACKGROUND", "Скрыть фон"},
    {"VERSION700", "CAPTION_DLGFIGURECUT_CLEAR_SELECTION", "Показать фон"},
    {"VERSION700", "LANG_NEXT", "Далее"},
    {"VERSION700", "FIGURE_CUT_HINT_RECT",
     "Установите курсор над областью выделения и, удерживая левую кнопку мыши, нарисуйте прямоугольник или квадрат."},
    {"VERSION700", "FIGURE_CUT_HINT_ELLIPSE",
     "Установите курсор над областью выделения и, удерживая левую кнопку мыши, нарисуйте овал или круг."},
    {"VERSION700", "FIGURE_CUT_HINT_MAGICWAND",
     "Кликните на объект, который вы хотите вырезать. Выделился не весь объект? Зажмите Shift и выделите оставшиеся "
     "участки."},
    {"VERSION700", "FIGURE_CUT_HINT_POLYGON",
     "Обведите объект по контуру, зажав левую кнопку мыши. Чтобы завершить выделение, соедините контур и дважды "
     "кликните."},
    // VERSION900
    {"VERSION900", "CAPTION_CANCEL", "Отмена"},
    {"VERSION900", "CAPTION_TEXT_DEF", "ТЕКСТ"},
    {"VERSION900", "MSG_MASK_FILL_1", "Очистить маску чёрным цветом?"},
    {"VERSION900", "MSG_MASK_FILL_2", "Очистить маску белым цветом?"},
    {"VERSION900", "MSG_CLEAR_ALL_PHOTOS", "Очистить весь список фотографий?"},
    {"VERSION900", "CAPTION_NEW_COLLAGE", "Новый коллаж"},
    {"VERSION900", "CAPTION_SAVE_MASK", "Сохранение нового шаблона"},
    {"VERSION900", "CAPTION_LBL_CHOOSE_TEXT_COVER_1", "Введите текст для обложки"},
    {"VERSION900", "CAPTION_LBL_CHOOSE_TEXT_COVER_NOT_1", "Введите тексты для обложки"},
    {"VERSION900", "CAPTION_0_OF_COUNT_PHOTO", "Рекомендуется добавить $Count$ фото."},
    {"VERSION900", "CAPTION_0_OF_COUNT_PHOTO_1", "Рекомендуется добавить $Count$ фото."},
    {"VERSION900", "CAPTION_NO_MORE_OF_COUNT_PHOTO", "Рекомендуется добавить ещё $IntPhoto$ фото."},
    {"VERSION900", "CAPTION_NO_MORE_OF_COUNT_PHOTO_1", "Рекомендуется добавить ещё $IntPhoto$ фото."},
    {"VERSION900", "CAPTION_COUNT_OF_COUNT_PHOTO", "Вы добавили $Count$ фото (рекомендовано $Count$)."},
    {"VERSION900", "CAPTION_COUNT_OF_COUNT_PHOTO_1", "Вы добавили $Count$ фото (рекомендовано $Count$)."},
    {"VERSION900", "CAPTION_MORE_OF_COUNT_PHOTO",
     "Вы добавили $IntPhoto$ фото (рекомендовано $Count$). Пожалуйста, удалите лишние фотографии."},
    {"VERSION900", "CAPTION_MORE_OF_COUNT_PHOTO_1",
     "Вы добавили $IntPhoto$ фото (рекомендовано $Count$). Пожалуйста, удалите лишние фотографии."},
    {"VERSION900", "CAPTION_HINT_AUTO_GRID_1", "Шаг 1. Выберите шаблон сетки для коллажа."},
    {"VERSION900", "CAPTION_HINT_AUTO_GRID_2", "Шаг 2. Настройте сетку: размер, отступы и фон."},
    {"VERSION900", "CAPTION_HINT_AUTO_GRID_3", "Шаг 3. Добавьте фотографии для коллажа."},
    {"VERSION900", "CAPTION_HINT_AUTO_MASK_1", "Шаг 1. Выберите форму коллажа."},
    {"VERSION900", "CAPTION_HINT_AUTO_MASK_2", "Шаг 2. Измените форму в редакторе, если нужно."},
    {"VERSION900", "CAPTION_HINT_AUTO_MASK_3", "Шаг 3. Добавьте фотографии для коллажа."},
    {"VERSION900", "CAPTION_HINT_AUTO_TEXT_1", "Шаг 1. Напишите текст, из букв которого будет составлен коллаж."},
    {"VERSION900", "CAPTION_HINT_AUTO_TEXT_2", "Шаг 2. Выберите шрифт и размер букв."},
    {"VERSION900", "CAPTION_HINT_AUTO_TEXT_3", "Шаг 3. Добавьте фотографии для коллажа."},
    {"VERSION900", "CAPTION_PHOTOBOOK_NEW_1", "Создайте фотокнигу из ваших фотографий"},
    {"VERSION900", "CAPTION_POPUP_PROPERTY_PICTURE", "Свойства изображения"},
    {"VERSION900", "CAPTION_POPUP_PROPERTY_CLIPART", "Свойства рисунка"},
    {"VERSION900", "CAPTION_POPUP_PROPERTY_TEXT", "Свойства текста"},
    {"VERSION900", "CAPTION_POPUP_PROPERTY_SHAPE", "Свойства фигуры"},
    {"VERSION900", "CAPTION_POPUP_PROPERTY_FRAME", "Свойства рамки"},
    {"VERSION900", "CAPTION_POPUP_PROPERTY_MASK", "Свойства маски"},
    {"VERSION900", "CAPTION_POPUP_PROPERTY_PHOTO_REPLACE", "Заменить фото"},
    {"VERSION900", "CAPTION_POPUP_PROPERTY_PHOTO_ADD", "Добавить фото"},
    {"VERSION900", "CAPTION_SCALE_PROGRESS", "Масштабирование..."},
    {"VERSION900", "CAPTION_CLEAR", "Очистить"},
    // VERSION935
    {"VERSION935", "CAPTION_POPUP_PROPERTY_PICTURE", "Свойства изображения"},
    {"VERSION935", "CAPTION_POPUP_PROPERTY_CLIPART", "Свойства рисунка"},
    {"VERSION935", "CAPTION_POPUP_PROPERTY_TEXT", "Свойства текста"},
    {"VERSION935", "CAPTION_POPUP_PROPERTY_SHAPE", "Свойства фигуры"},
    {"VERSION935", "CAPTION_POPUP_PROPERTY_FRAME", "Свойства рамки"},
    {"VERSION935", "CAPTION_POPUP_PROPERTY_MASK", "Свойства маски"},
    {"VERSION935", "CAPTION_POPUP_PROPERTY_PHOTO_REPLACE", "Заменить фото"},
    {"VERSION935", "CAPTION_POPUP_PROPERTY_PHOTO_ADD", "Добавить фото"},
    {"VERSION935", "CAPTION_SCALE_PROGRESS", "Масштабирование..."},
    {"VERSION935", "CAPTION_CLEAR", "Очистить"},
    {"VERSION935", "CAPTION_NEW_TEXT", "Новый текст"},
    {"VERSION935", "TEMPLATE_INDEXATION", "Идет индексация шаблонов для новой версии..."},
    {"VERSION935", "TEMPLATE_NO_INDEXED", "Шаблоны еще не проиндексированы"},
    {"VERSION935", "LAYERS_IN_TEMPLATE", "Фото в шаблоне: "},
    {"VERSION935", "CAPTION_RES_TEG_LAYER_COUNT", "Количество фото"},
    {"VERSION935", "CAPTION_ANY_QUANTITY", "Любое количество"},
    {"VERSION935", "CAPTION_TEPMLATES_INDEXED_OF", "$Int$ из $Count$ шаблонов проиндексировано"},
    {"VERSION935", "CAPTION_SEARCH_NOT_FOUND", "По вашему запросу ничего не нашлось"},
    {"VERSION935", "CAPTION_SEARCH_RECOMENDED", "Рекомендуем"},
    {"VERSION935", "CAPTION_EMPTY_LAYER", "(пусто)"},
    {"VERSION935", "CAPTION_EMPTY_LAYER_SEARCH", "По вашему запросу ничего не нашлось..."},
    {"VERSION935", "LANG_RAW_NOT_SUPPORTED", "Открытие файлов RAW пока не поддерживается, они не добавлены: $Files$"},
    {"VERSION935", "LANG_IMAGES_UNREADABLE", "Эти файлы не удалось прочитать как изображения, они не добавлены: $Files$"},
    {"VERSION935", "LANG_IMAGES_TOO_MANY", "За один раз добавляется не больше $Count$ фотографий; не добавлено: $Rest$."},
    {"VERSION935", "LANG_CLIPBOARD_IMAGE_BAD", "Не удалось сохранить изображение для вставки."},
    {"VERSION935", "CAPTION_PAGE", "Страница"},
    {"VERSION935", "LANG_PAGE_LIST_HIDE", "Скрыть список страниц"},
    {"VERSION935", "LANG_PAGE_LIST_SHOW", "Показать список страниц"},
    {"VERSION935", "LANG_LAYER_LOCK", "Заблокировать слой"},
    {"VERSION935", "LANG_LAYER_UNLOCK", "Разблокировать слой"},
    {"VERSION935", "LANG_FILTER_PRESET_NAME_USED", "Набор настроек с таким именем уже есть."},
    {"VERSION935", "LANG_FILTER_PRESET_BAD_NAME", "Имя набора настроек не может содержать знаки, недопустимые в именах файлов."},
    {"VERSION935", "LANG_FILTER_PRESET_NOT_SAVED", "Не удалось сохранить наборы настроек фильтра."},
    {"VERSION935", "LANG_PRESETS_DAMAGED", "Файл форматов «$File$» не удалось прочитать; показаны форматы, установленные с программой. Файл оставлен как есть."},
    {"VERSION935", "LANG_PRESETS_NOT_SAVED", "Не удалось сохранить форматы в файл «$File$». Изменения действуют до закрытия программы."},
    {"VERSION935", "LANG_PRESET_NAME_USED", "Формат с таким именем уже есть"},
    {"VERSION935", "LANG_PRESET_NAME_CHARACTERS", "Имя не может содержать символы / : * ? < > | и обратную косую черту"},
    {"VERSION935", "LANG_PAGE_SIZE_RANGE", "Сторона страницы: от 100 до 10000 пикселей при выбранном разрешении"},
    {"VERSION935", "LANG_PROPERTY_PICTURE", "Свойства изображения"},
    {"VERSION935", "LANG_PROPERTY_CLIPART", "Свойства рисунка"},
    {"VERSION935", "LANG_PROPERTY_TEXT", "Свойства текста"},
    {"VERSION935", "LANG_PROPERTY_SHAPE", "Свойства фигуры"},
    // shape and clipart dialogs
    {"VERSION935", "LANG_SHAPE_SAVE_FAILED", "Не удалось сохранить фигуру: нельзя записать «$File$»."},
    {"VERSION935", "LANG_SHAPE_FILL_UNREADABLE", "Не удалось прочитать файл «$File$»."},
    // Filters
    {"Filters", "TGR32_AutoContrastFilter", "Автоконтраст"},
    {"Filters", "TGR32_NegativeFilter", "Негатив"},
    {"Filters", "TGR32_HSLCorrectFilter", "Оттенки"},
    {"Filters", "TGR32_BCSCorrectFilter", "Яркость..."},
    {"Filters", "TGR32_GammaFilter", "Гамма"},
    {"Filters", "TGR32_ColorizeFilter", "Колоризация"},
    {"Filters", "TGR32_SharpenFilter", "Sharpen"},
    {"Filters", "TGR32_AncientPhotoFilter", "Старинное фото"},
    {"Filters", "TGR32_ContrastFilter", "Контраст"},
    {"Filters", "TGR32_SaturationFilter", "Насыщенность"},
    {"Filters", "TGR32_LightnessFilter", "Осветлить"},
    {"Filters", "TGR32_DarknessFilter", "Затемнить"},
    {"Filters", "TGR32_GrayScaleFilter", "Обесцветить"},
    {"Filters", "TGR32_MonochromeFilter", "Монохромный"},
    {"Filters", "TGR32_FishEyeFilter", "Рыбий глаз"},
    {"Filters", "TGR32_BloatFilter", "Раздуть"},
    {"Filters", "TGR32_DisturbanceFilter", "Волнение"},
    {"Filters", "TGR32_TwirlFilter", "Закручивание"},
    {"Filters", "TGR32_GausianBlurFilter", "Размытие"},
};

} // namespace

// Gives the table as QString entries in the same order as RawEntries, one entry per row,
// duplicates included. The vector is a function-local static, so it is built on the first call and
// lives until the program ends; the language makes that construction happen once even when several
// threads call at once. The reference, and any pointer into the vector, stay valid because nothing
// changes it afterwards.
const std::vector<TMessageCatalog::TEntry>& TMessageCatalog::Entries()
{
    // The lambda runs only during that first call. Building inside a function rather than at
    // namespace scope means a caller from another file's static initializer still gets the full
    // list instead of an empty vector.
    static const std::vector<TEntry> entries = [] {
        std::vector<TEntry> list;
        // Reserving the row count up front lets the vector allocate once, so push_back never
        // reallocates and the loop never moves entries already built.
        list.reserve(std::size(RawEntries));
        // Rows are converted in array order, so an entry's position in the vector equals its row's
        // position in RawEntries; that position is what the index in Find stores.
        for (const TRawEntry& raw : RawEntries)
            list.push_back(
                TEntry{QString::fromLatin1(raw.Section), QString::fromLatin1(raw.Key), QString::fromUtf8(raw.BuiltIn)});
        // The finished vector is returned from the lambda and becomes the static's value; as a
        // returned local it is moved or elided, not copied.
        return list;
    }();
    // Every call after the first only returns this reference and takes no lock. That is sound
    // because the vector is never written after construction.
    return entries;
}

// Returns the entry whose key equals AKey exactly, or nullptr. The pointer points into the static
// vector of Entries, so it stays valid for the program's life and must not be freed.
const TMessageCatalog::TEntry* TMessageCatalog::Find(const QString& AKey)
{
    // The key-to-position index is another function-local static, built once on the first call. It
    // stores positions rather than copies of entries, so each text exists only once, in the
    // vector.
    static const QHash<QString, size_t> index = [] {
        QHash<QString, size_t> byKey;
        // Calling Entries here makes sure the vector exists before an index that refers to its
        // positions is built.
        const std::vector<TEntry>& entries = Entries();
        // Rows are inserted in table order, and QHash::insert overwrites the value of a key
        // already present, so the last row with a key wins. For example, CAPTION_CLEAR appears
        // under VERSION900 and again under VERSION935; the index keeps the VERSION935 position, so
        // Find returns that entry.
        for (size_t i = 0; i < entries.size(); ++i)
            byKey.insert(entries[i].Key, i); // a later section replaces an earlier one
        // The map is filled in a local and then returned, so the static is complete before any
        // other call can see it.
        return byKey;
    }();
    // constFind only reads the index, so a missing key leaves it unchanged and several threads can
    // look up at the same time.
    const auto found = index.constFind(AKey);
    // A found value is the row's position, and indexing Entries() with it turns it into a pointer
    // to that element; a key absent from the table gives nullptr, which Text checks.
    return found == index.constEnd() ? nullptr : &Entries()[*found];
}

// Looks the key up in the program's global language catalog. The two-argument overload does the
// work, so both overloads give the same result for the same catalog.
QString TMessageCatalog::Text(const QString& AKey)
{
    // The catalog is fetched on each call rather than held, so this function keeps no state of its
    // own.
    return Text(AKey, TLangCatalog::Instance());
}

// Gives the text for AKey from ACatalog, passing along the section and built-in text from the
// table's entry. Taking the catalog as an argument lets a caller look texts up in a catalog other
// than the global one.
QString TMessageCatalog::Text(const QString& AKey, const TLangCatalog& ACatalog)
{
    // Only the exact key is searched. The section used is that of the key's last row, so a key
    // repeated under several sections always reaches the catalog with the later section name.
    const TEntry* entry = Find(AKey);
    // Unknown keys never reach the catalog, since there is no section or built-in text to pass for
    // them.
    if (!entry) {
        // noquote prints the message without the quotes qDebug puts around a QString by default,
        // so the log line reads as plain text. Debug output can be switched off with
        // QT_NO_DEBUG_OUTPUT, and then the miss goes unlogged.
        qDebug().noquote() << QStringLiteral("Unknown message key: %1").arg(AKey);
        // Returning the key rather than an empty string keeps something visible in the interface,
        // so a misspelled key such as LANG_NEX shows up on screen instead of a blank label.
        return AKey;
    }
    // The entry's section, key and built-in text are passed together; the key is the entry's own,
    // which equals AKey because the hash matched it exactly. The result is whatever Message
    // returns.
    return ACatalog.Message(entry->Section, entry->Key, entry->BuiltIn);
}
