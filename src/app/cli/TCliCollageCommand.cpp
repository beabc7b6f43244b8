/*
 * Builds a one-page collage project from photos and command-line options, and can also paint that
 * page into an image file. Run reads the options through ParseArgs and checks the border, shadow,
 * grid and centre values before any project exists. It then sets the page format with SetUpFormat,
 * gathers photos with CollectPhotos and fills the page background. The layout is generated on a
 * separate preview project of the same page size and copied onto the real page with ApplyCollage.
 * Finally the project is saved, and with --render it is also exported. Unreadable photos do not
 * stop the run, but they turn the exit code into cliBadInput.
 */
#include "TCliCollageCommand.h"

#include "GR32_ZelCollage.h"
#include "GR32_ZelCollageApply.h"
#include "GR32_ZelCollageTemplate.h"
#include "GR32_ZelCollageTextMask.h"
#include "TCliIO.h"
#include "TCliOptions.h"
#include "TCollageMask.h"
#include "TCollagePhotoProxies.h"
#include "TCollageWizardSettings.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_PageExport.h"
#include "TGR32_PageFormat.h"
#include "TManagerFolder.h"
#include "TManagerPagePreset.h"
#include "TManagerPreset.h"
#include "TZelImageCodec.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// Most photos a collage takes: every cell of the largest layout twice over is more than any page shows.
constexpr int KMaxPhotos = 10000;

// Every option of the collage command as read from the command line; empty strings and zero
// numbers mean "not given", and the defaults are applied later in Run and SetUpFormat.
struct TCollageOptions {
    QStringList Inputs;
    QString Out;
    QString Grid;
    QString Center;
    QString Template;
    QString Mask;
    QString Text;
    // Kept apart from Text so that "--text" with an empty value still counts as a text collage and
    // can be refused by the "needs a word" check.
    bool TextGiven = false;
    QString Font = QStringLiteral("Modern");
    QString Preset;
    QString Size;
    // Zero keeps the preset's resolution, or 300 when no preset is given; ParseArgs limits a given
    // value to 10 to 1200.
    double Dpi = 0;
    double Margin = 0;
    double Spacing = 0;
    QString Border;
    bool Shadow = false;
    double Rotate = 0;
    // Zero means the cell size follows the kind of collage: 2.5 per cent of the page for text, 6
    // for a mask.
    double Cell = 0;
    // Held as text so that ParseArgs can check that it is a whole number before Run converts it
    // with toULongLong.
    QString Seed;
    QString Background;
    QString Render;
    int Quality = 90;
    bool Fit = false;
    bool Landscape = false;
};

// "#RRGGBB", "#AARRGGBB" or a colour name; false when it is none.
bool ParseColour(const QString& AText, TColor32& AColor)
{
    // QColor::fromString also accepts SVG colour names such as "white"; any invalid result is
    // refused without touching AColor.
    const QColor color = QColor::fromString(AText);
    if (!color.isValid())
        return false;
    AColor = TColor32(color.rgba());
    return true;
}

// "AxB" of two numbers; false when it is not.
bool ParsePair(const QString& AText, double& AA, double& AB)
{
    // Two unsigned decimals joined by "x" or "X", with no spaces or signs: "3x3" and "12.5x40"
    // match, while "-2x3" and "3 x 3" do not.
    static const QRegularExpression pair(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)[xX]([0-9]+(?:\\.[0-9]+)?)$"));
    const QRegularExpressionMatch m = pair.match(AText);
    if (!m.hasMatch())
        return false;
    AA = m.captured(1).toDouble();
    AB = m.captured(2).toDouble();
    // A very long run of digits can convert to infinity, so the values are checked to be finite as
    // well as well-formed.
    return std::isfinite(AA) && std::isfinite(AB);
}

// The page format from --preset or --size/--dpi (default: A4 landscape at 300 dpi); an error text or empty.
QString SetUpFormat(const TCollageOptions& AOptions, TGR32_PageFormat& AFormat)
{
    // A4 landscape at 300 dpi is set first; a preset or --size then replaces the size, and --dpi
    // replaces the quality.
    AFormat.SetUnits(pfuMm);
    AFormat.SetWidth(297);
    AFormat.SetHeight(210);
    AFormat.SetQuality(300);
    if (!AOptions.Preset.isEmpty()) {
        TManagerPreset presets;
        // The preset list is always read from the English preset file under the base root.
        const QString file = TManagerFolder::DefaultBaseRoot() + QStringLiteral("Language/Eng/Preset.son");
        QString error;
        if (!presets.LoadSon(file, &error))
            return QStringLiteral("cannot read the page presets \"%1\": %2").arg(file, error);
        const TManagerPagePreset* found = nullptr;
        QStringList names;
        for (const auto& preset : presets.Page()) {
            const QString caption = preset->Caption();
            // A caption "Name (details)" can also be matched by just "Name"; the short names are
            // gathered as well, for the error text.
            const QString shortName = caption.section(QStringLiteral(" ("), 0, 0);
            names << shortName;
            // The comparisons ignore case, and the first preset that matches wins, so a later
            // preset with the same name is never used.
            if (!found && (caption.compare(AOptions.Preset, Qt::CaseInsensitive) == 0 ||
                           shortName.compare(AOptions.Preset, Qt::CaseInsensitive) == 0))
                found = preset.get();
        }
        if (!found)
            return QStringLiteral("no page preset \"%1\" (there are: %2)")
                .arg(AOptions.Preset, names.join(QStringLiteral(", ")));
        found->ReadPageFormat(AFormat);
    } else if (!AOptions.Size.isEmpty()) {
        static const QRegularExpression size(
            QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)[xX]([0-9]+(?:\\.[0-9]+)?)(mm|cm|in|px)?$"));
        const QRegularExpressionMatch m = size.match(AOptions.Size);
        // A failed match gives empty captures that convert to 0, and the hasMatch test below
        // rejects that case first anyway.
        const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
        if (!m.hasMatch() || !(w > 0) || !(h > 0) || w > 100000 || h > 100000)
            return QStringLiteral("--size takes WIDTHxHEIGHT with mm (default), cm, in or px, not \"%1\"")
                .arg(AOptions.Size);
        const QString unit = m.captured(3);
        // With no unit the size is read in millimetres: "4800x3200px" is taken in pixels, while
        // "210x297" is taken as 210 by 297 mm.
        AFormat.SetUnits(unit == QLatin1String("px")   ? pfuPx
                         : unit == QLatin1String("cm") ? pfuCm
                         : unit == QLatin1String("in") ? pfuInch
                                                       : pfuMm);
        AFormat.SetWidth(float(w));
        AFormat.SetHeight(float(h));
    }
    if (AOptions.Dpi > 0)
        AFormat.SetQuality(float(AOptions.Dpi));
    // The swap runs after the preset or size and after --dpi, and only when the page is taller
    // than it is wide, so a page that is already landscape stays as it is.
    if (AOptions.Landscape && AFormat.Width() < AFormat.Height()) {
        const float w = AFormat.Width();
        AFormat.SetWidth(AFormat.Height());
        AFormat.SetHeight(w);
    }
    int pw = 0, ph = 0;
    // The page size in pixels comes from the size, the unit and the quality together; a page of
    // zero size, or one over MaxPixelSize on either side, is refused here rather than at save
    // time.
    AFormat.OriginalSize(pw, ph);
    if (pw <= 0 || ph <= 0 || pw > TGR32_PageFormat::MaxPixelSize || ph > TGR32_PageFormat::MaxPixelSize)
        return QStringLiteral("the page of %1 x %2 pixels cannot be made").arg(pw).arg(ph);
    return QString();
}

// The photos named on the command line: files as given, folders by their picture files. Unreadable photos stay in
// the list (their places show the "not found" placeholder) and are named on stderr.
QString CollectPhotos(const QStringList& AInputs, QStringList& APhotos, int& AUnreadable)
{
    for (const QString& input : AInputs) {
        const QFileInfo info(input);
        if (info.isDir()) {
            QStringList found;
            // Only readable files directly in the folder are listed, in name order; subfolders are
            // not searched, and extensions are compared in lower case.
            const QFileInfoList entries = QDir(input).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
            for (const QFileInfo& entry : entries)
                if (CollagePhotoExtensions().contains(entry.suffix().toLower()))
                    found << entry.absoluteFilePath();
            if (found.isEmpty())
                return QStringLiteral("the folder \"%1\" holds no photos (%2)")
                    .arg(input, CollagePhotoExtensions().join(QStringLiteral(", ")));
            APhotos << found;
        } else if (info.isFile()) {
            APhotos << info.absoluteFilePath();
        } else {
            return QStringLiteral("no such photo or folder \"%1\"").arg(input);
        }
        // The count is checked after each input, so a large folder goes over the limit at once,
        // before any later input is read.
        if (APhotos.size() > KMaxPhotos)
            return QStringLiteral("more than %1 photos").arg(KMaxPhotos);
    }
    for (const QString& photo : APhotos) {
        QString error;
        // A photo whose size cannot be read is counted and reported here but stays in the list;
        // Run later returns cliBadInput because of this count.
        if (TZelImageCodec::ReadSize(photo, &error).isEmpty()) {
            ++AUnreadable;
            TCliIO::Err(QStringLiteral("plimsor-cli: cannot read \"%1\" (%2); its places show a placeholder\n")
                            .arg(photo, error.isEmpty() ? QStringLiteral("not a picture") : error));
        }
    }
    return QString();
}

// Reads the options into AOptions and the remaining arguments into Inputs, and checks how the
// options combine; it returns an error text, or an empty string when all is well.
QString ParseArgs(const QStringList& AArgs, TCollageOptions& AOptions)
{
    const QString error = TCliOptions().Read(
        AArgs,
        {TCliOption::Text(QStringLiteral("--out"), AOptions.Out),
         TCliOption::Text(QStringLiteral("--grid"), AOptions.Grid),
         TCliOption::Text(QStringLiteral("--center"), AOptions.Center),
         TCliOption::Text(QStringLiteral("--template"), AOptions.Template),
         TCliOption::Text(QStringLiteral("--mask"), AOptions.Mask),
         {QStringLiteral("--text"), true,
          [&AOptions](const QString& AValue) {
              // Each option lambda returns an empty string to accept its value, or an error text
              // to refuse it.
              AOptions.Text = AValue;
              AOptions.TextGiven = true;
              return QString();
          }},
         TCliOption::Text(QStringLiteral("--font"), AOptions.Font),
         TCliOption::Text(QStringLiteral("--preset"), AOptions.Preset),
         TCliOption::Text(QStringLiteral("--size"), AOptions.Size),
         TCliOption::Number(QStringLiteral("--dpi"), 10, 1200, AOptions.Dpi),
         TCliOption::Number(QStringLiteral("--margin"), 0, 40, AOptions.Margin),
         TCliOption::Number(QStringLiteral("--spacing"), 0, 20, AOptions.Spacing),
         TCliOption::Text(QStringLiteral("--border"), AOptions.Border),
         TCliOption::Flag(QStringLiteral("--shadow"), AOptions.Shadow),
         TCliOption::Number(QStringLiteral("--rotate"), 0, 180, AOptions.Rotate),
         TCliOption::Number(QStringLiteral("--cell"), 2, 15, AOptions.Cell),
         TCliOption::Text(QStringLiteral("--seed"), AOptions.Seed),
         TCliOption::Text(QStringLiteral("--background"), AOptions.Background),
         TCliOption::Text(QStringLiteral("--render"), AOptions.Render),
         {QStringLiteral("--quality"), true,
          [&AOptions](const QString& AValue) {
              // Values such as "0", "101" or "high" are refused, and Quality keeps its default of
              // 90.
              bool ok = false;
              const int q = AValue.toInt(&ok);
              if (!ok || q < 1 || q > 100)
                  return QStringLiteral("--quality takes a number from 1 to 100, not \"%1\"").arg(AValue);
              AOptions.Quality = q;
              return QString();
          }},
         TCliOption::Flag(QStringLiteral("--fit"), AOptions.Fit),
         TCliOption::Flag(QStringLiteral("--landscape"), AOptions.Landscape)},
        AOptions.Inputs);
    if (!error.isEmpty())
        return error;
    if (AOptions.Out.isEmpty())
        return QStringLiteral("collage needs --out OUT.zpj");
    if (QFileInfo(AOptions.Out).suffix().toLower() != QLatin1String("zpj"))
        return QStringLiteral("--out must name a project file (.zpj), not \"%1\"").arg(AOptions.Out);
    // --grid and --template count as one kind between them, so they may be given together. For
    // example, "--grid 4x4 --text Hi" adds up to 2 and is refused.
    const int kinds = int(!AOptions.Grid.isEmpty() || !AOptions.Template.isEmpty()) + int(!AOptions.Mask.isEmpty()) +
                      int(AOptions.TextGiven);
    if (kinds > 1)
        return QStringLiteral("--grid or --template, --mask and --text exclude each other");
    if (AOptions.TextGiven && AOptions.Text.trimmed().isEmpty())
        return QStringLiteral("--text needs a word");
    // Text is empty unless --text was given, so this check only limits the length of a given word.
    if (AOptions.Text.size() > 100)
        return QStringLiteral("--text takes at most 100 characters (a longer text has letters too thin for photos)");
    // --center is refused beside a mask or text. With no kind given at all, kinds is 0, the
    // default grid is used, and --center is allowed.
    if (!AOptions.Center.isEmpty() && AOptions.Grid.isEmpty() && AOptions.Template.isEmpty() && kinds > 0)
        return QStringLiteral("--center goes with a grid");
    if (!AOptions.Preset.isEmpty() && !AOptions.Size.isEmpty())
        return QStringLiteral("--preset and --size exclude each other");
    if (!AOptions.Render.isEmpty() && !TZelImageCodec::CanEncode(AOptions.Render))
        return QStringLiteral("--render must name an image file (jpg, png, bmp, tif, webp, gif), not \"%1\"")
            .arg(AOptions.Render);
    if (!AOptions.Seed.isEmpty()) {
        bool ok = false;
        // This only checks the value; Run converts it again when it sets the mask's seed.
        AOptions.Seed.toULongLong(&ok);
        if (!ok)
            return QStringLiteral("--seed takes a whole number from 0, not \"%1\"").arg(AOptions.Seed);
    }
    return QString();
}

// Turns an export result into the text that is printed; statuses not named in the switch use the
// exporter's own error text, or "cannot write" when that text is empty.
QString WriteFailure(const QString& AFile, const TGR32_PageExport::TResult& AResult)
{
    switch (AResult.Status) {
    case TGR32_PageExport::pesNoSize: return QStringLiteral("the page has no size");
    case TGR32_PageExport::pesTooLarge:
        return QStringLiteral("%1 x %2 pixels are too many").arg(AResult.Size.width()).arg(AResult.Size.height());
    case TGR32_PageExport::pesPaintFailed:
        return QStringLiteral("the page could not be painted: %1").arg(AResult.Error);
    default: return AResult.Error.isEmpty() ? QStringLiteral("cannot write \"%1\"").arg(AFile) : AResult.Error;
    }
}

} // namespace

int TCliCollageCommand::Run(const QStringList& AArgs)
{
    // A help request anywhere among the arguments wins over every other option, and nothing else
    // is checked.
    if (TCliOptions::WantsHelp(AArgs)) {
        TCliIO::Out(Usage());
        return cliDone;
    }
    TCollageOptions options;
    const QString usage = ParseArgs(AArgs, options);
    if (!usage.isEmpty())
        return TCliIO::Fail(cliUsage, usage + QStringLiteral(" (see 'plimsor-cli collage --help')"));

    // Every check of the settings before any work.
    TGR32_CollageEffect effect;
    // The grid and effect start from their own defaults; a template then overwrites both, and the
    // options checked below override single values.
    TGR32_CollageGridGenerate grid;
    if (!options.Template.isEmpty() && !LoadCollageGridTemplate(grid, effect, options.Template))
        // The template's own values, with its border and shadow; the options given still override them.
        return TCliIO::Fail(cliBadInput, QStringLiteral("the grid template \"%1\" is refused: it is missing, "
                                                        "damaged or not a grid template")
                                             .arg(options.Template));
    if (!options.Border.isEmpty()) {
        // "3" gives width 3 and keeps the current colour, and "3:#FF0000" also sets red. Width 0
        // turns the border off.
        const QString width = options.Border.section(QLatin1Char(':'), 0, 0);
        const QString colour = options.Border.section(QLatin1Char(':'), 1);
        bool ok = false;
        const int w = width.toInt(&ok);
        if (!ok || w < 0 || w > 10 || (!colour.isEmpty() && !ParseColour(colour, effect.Conture.Color)))
            return TCliIO::Fail(
                cliUsage, QStringLiteral("--border takes WIDTH (0 to 10)[:COLOUR], not \"%1\"").arg(options.Border));
        effect.Conture.Enable = w > 0;
        effect.SetContureWidth(w);
    }
    const bool maskKind = !options.Mask.isEmpty() || options.TextGiven;
    // These defaults apply only when --border is absent, so an explicit "--border 0" still removes
    // the border of a mask or text collage.
    if (options.Border.isEmpty() && maskKind) {
        // Mask and text collages start with the dialog's border: on, width 7, white for a mask, black for text
        // (stored as Windows colours, $BBGGRR).
        const TCollageWizardSettings defaults;
        const int colour = options.TextGiven ? defaults.ParamContureColorText : defaults.ParamContureColorMask;
        effect.Conture.Enable = options.TextGiven ? defaults.ParamContureEnabledText : defaults.ParamContureEnabledMask;
        effect.SetContureWidth(options.TextGiven ? defaults.ParamContureSizeText : defaults.ParamContureSizeMask);
        effect.Conture.Color = TCollageWizardSettings::ToColor32(colour);
    }
    if (options.Shadow) {
        if (maskKind)
            return TCliIO::Fail(cliUsage, QStringLiteral("--shadow goes with a grid (mask and text collages get "
                                                         "the border only)"));
        effect.Shadow.Enable = true;
        // --shadow always uses these fixed values, and they replace any shadow that came from a
        // template.
        effect.Shadow.Length = 0.7f;
        effect.Shadow.Smooth = 2;
    }
    if (!maskKind) {
        // Without a template the grid starts at 3 x 3; with a template it starts from the
        // template's counts, which --grid can then replace.
        double columns = grid.Layer.Count.x(), rows = grid.Layer.Count.y();
        if (options.Template.isEmpty())
            columns = rows = 3;
        // ParsePair accepts decimals, so the floor tests refuse values such as "3.5x2"; each count
        // must also lie between the minimum and maximum grid counts.
        if (!options.Grid.isEmpty() &&
            (!ParsePair(options.Grid, columns, rows) || columns != std::floor(columns) || rows != std::floor(rows) ||
             columns < CollageGridCountMin || rows < CollageGridCountMin || columns > CollageGridCountMax ||
             rows > CollageGridCountMax))
            return TCliIO::Fail(cliUsage, QStringLiteral("--grid takes COLUMNSxROWS, each from %1 to %2, not \"%3\"")
                                              .arg(CollageGridCountMin)
                                              .arg(CollageGridCountMax)
                                              .arg(options.Grid));
        grid.Layer.Count = {int(columns), int(rows)};
        if (!options.Center.isEmpty()) {
            double w = 0, h = 0;
            if (!ParsePair(options.Center, w, h) || !(w > 0) || !(h > 0) || w > 100 || h > 100)
                return TCliIO::Fail(cliUsage, QStringLiteral("--center takes WIDTHxHEIGHT in per cent of the page, "
                                                             "not \"%1\"")
                                                  .arg(options.Center));
            // The per cent values are stored as fractions of the page: "30x40" becomes 0.3 by 0.4.
            grid.Layer.Center = {true, {float(w / 100), float(h / 100)}};
            // An unusable centre only gives a warning: the grid is still made, just without a
            // central photo.
            if (!CollageGridCenterUsed(grid))
                TCliIO::Err(QStringLiteral("plimsor-cli: a central photo needs 4 columns or 4 rows; none is made\n"));
        }
        const float margin = float(options.Margin / 100), spacing = float(options.Spacing / 100);
        // With a template, a margin or spacing of 0 keeps the template's own value, so a
        // template's margin cannot be set to zero from the command line.
        if (options.Template.isEmpty() || options.Margin > 0)
            grid.Page.Margin = {margin, margin, margin, margin};
        if (options.Template.isEmpty() || options.Spacing > 0)
            grid.Layer.Offset = {spacing, spacing};
    } else if (options.Margin > 0 || options.Spacing > 0 || !options.Center.isEmpty()) {
        return TCliIO::Fail(cliUsage, QStringLiteral("--margin, --spacing and --center go with a grid"));
    }

    // The project and its page.
    TGR32_CoreProject project;
    // The project gets its own temporary-folder suffix and restricted page previews, and it starts
    // out as not designed.
    project.prefixTempFolder = QStringLiteral("-cli");
    project.IsRenderPagesPreviewRestricted = true;
    project.SetDesigned(false);
    // The page is created as a child of the project's page list.
    auto* page = new TGR32_CorePage(&project.Pages());
    {
        // While the pause object is alive, the format changes are meant to stay out of the
        // project's history; it ends with this block, before the page becomes active.
        TGR32_HistoryPause pause(&project.History());
        const QString error = SetUpFormat(options, page->PageFormat());
        if (!error.isEmpty())
            return TCliIO::Fail(cliUsage, error);
    }
    project.SetActivePage(page);
    // The layers are resized only after the final page format is set, so they take its size.
    page->ResizeLayers();

    QStringList photos;
    int unreadable = 0;
    if (const QString error = CollectPhotos(options.Inputs, photos, unreadable); !error.isEmpty())
        return TCliIO::Fail(cliBadInput, error);
    if (photos.isEmpty())
        TCliIO::Err(QStringLiteral("plimsor-cli: no photos given: the places stay empty frames\n"));

    // Background: a colour or a picture; mask and text collages default to the shipped "Rim.jpg".
    {
        TGR32_HistoryPause pause(&project.History());
        QString background = options.Background;
        if (background.isEmpty() && maskKind) {
            // When the shipped picture cannot be found, background stays empty and the page falls
            // back to the plain white fill below.
            const QString rim = TManagerFolder::Global().ResolveResourceName(QStringLiteral("Background/Rim.jpg"),
                                                                             mffBase | mffAdvance);
            if (!rim.isEmpty())
                background = rim;
        }
        TColor32 colour = 0;
        if (background.isEmpty()) {
            page->SetFillType(pftSolid);
            page->SetFillSolidColor(0xFFFFFFFF);
        } else if (QFileInfo(background).isFile()) {
            if (TZelImageCodec::ReadSize(background).isEmpty())
                return TCliIO::Fail(cliBadInput, QStringLiteral("cannot read the background \"%1\"").arg(background));
            page->SetFillType(pftPictureFromFile);
            page->SetFillPictureFromFileType(pfptStretch);
            page->FillPictureFromFile().SetName(QFileInfo(background).absoluteFilePath());
        } else if (ParseColour(background, colour)) {
            page->SetFillType(pftSolid);
            page->SetFillSolidColor(colour);
        } else {
            return TCliIO::Fail(
                cliBadInput,
                QStringLiteral("--background \"%1\" is neither a colour nor a picture file").arg(background));
        }
    }

    // The layout, on a preview project of the same page size, then applied as a user would.
    TGR32_CoreProject preview;
    // The preview project has its history off and the same page format as the real page, so the
    // layout is worked out for the same pixel size.
    preview.prefixTempFolder = QStringLiteral("-cli");
    preview.SetDesigned(false);
    preview.History().SetEnable(false);
    auto* previewPage = new TGR32_CorePage(&preview.Pages());
    previewPage->PageFormat().Assign(&page->PageFormat());
    preview.SetActivePage(previewPage);
    previewPage->ResizeLayers();
    // This size is used for the mask area and for the summary line.
    const QSize pagePixels = previewPage->GetSize();

    QElapsedTimer timer;
    timer.start();
    int made = 0;
    QString kind;
    if (!maskKind) {
        made = GenerateCollageGrid(preview, photos, grid, effect, {options.Fit});
        kind = QStringLiteral("grid %1 x %2").arg(grid.Layer.Count.x()).arg(grid.Layer.Count.y());
    } else {
        TGR32_CollageMaskGenerate mask;
        // The cell is given in per cent of the page: the default 6 becomes a cell of 0.06 by 0.06
        // of the page.
        const double cell = (options.Cell > 0 ? options.Cell : options.TextGiven ? 2.5 : 6) / 100;
        mask.Layer.Size = {float(cell), float(cell)};
        mask.Layer.Random.Enable = true;
        mask.Layer.Random.Angle.Add = 0;
        // The photos get no fixed turn; each is turned at random by up to --rotate degrees.
        mask.Layer.Random.Angle.Noise = float(options.Rotate);
        TCollageMask picture;
        const QSize area(pagePixels.width(), pagePixels.height());
        if (options.TextGiven) {
            TCollageTextMask text;
            text.Text = options.Text;
            text.FontName = options.Font;
            // The canvas call below takes true only when Orientation() is 0, which is the opposite
            // of Portrait.
            text.Portrait = page->PageFormat().Orientation() != 0;
            const TGR32_PageFormat& format = page->PageFormat();
            const QSize canvas = CollageMaskCanvasSize(format.Width(), format.Height(), format.Orientation() == 0);
            picture.SetImage(DrawCollageTextMask(text, canvas), area);
            kind = QStringLiteral("text \"%1\"").arg(options.Text);
        } else {
            // picture.Error() supplies the reason, for example when the file is missing or cannot
            // be decoded.
            if (!picture.Load(options.Mask, area))
                return TCliIO::Fail(
                    cliBadInput, QStringLiteral("cannot use the mask \"%1\": %2").arg(options.Mask, picture.Error()));
            kind = QStringLiteral("mask \"%1\"").arg(QFileInfo(options.Mask).fileName());
        }
        TCollageMaskOptions maskOptions;
        maskOptions.Mask = &picture;
        if (!options.Seed.isEmpty())
            maskOptions.Seed = options.Seed.toULongLong();
        made = GenerateCollageMask(preview, photos, mask, effect, maskOptions);
        const QPoint cells = CollageMaskCells(mask);
        // Zero places and a full page only give warnings; the project is still saved.
        if (made == 0)
            TCliIO::Err(QStringLiteral("plimsor-cli: the %1 has no dark part: the collage has no photos\n").arg(kind));
        else if (made >= TGR32_CorePage::MaxLayers)
            TCliIO::Err(QStringLiteral("plimsor-cli: a page holds at most %1 layers; the other cells stay empty\n")
                            .arg(TGR32_CorePage::MaxLayers));
        kind += QStringLiteral(", %1 x %2 cells").arg(cells.x()).arg(cells.y());
    }
    // The existing page is not cleared and the preview's background is not copied, so the
    // background set above stays.
    ApplyCollage(*previewPage, *page, {.ClearPrevious = false, .CopyBackground = false, .PictureName = {}});
    TCliIO::Err(QStringLiteral("%1: %2 photo places from %3 photos on a page of %4 x %5 pixels\n")
                    .arg(kind)
                    .arg(made)
                    .arg(photos.size())
                    .arg(pagePixels.width())
                    .arg(pagePixels.height()));

    // The timer starts again here, so the time printed covers only the save.
    timer.restart();
    if (!project.Save(options.Out, pstNormal, -1, false))
        return TCliIO::Fail(cliCannotWrite,
                            QStringLiteral("cannot write \"%1\": %2").arg(options.Out, project.LastError()));
    TCliIO::Err(QStringLiteral("wrote %1 in %2 s\n").arg(options.Out).arg(timer.elapsed() / 1000.0, 0, 'f', 2));

    if (!options.Render.isEmpty()) {
        TGR32_ExportOptions exportOptions;
        // Only the JPEG compression is set here; the other export settings keep their defaults.
        exportOptions.Save.JPEG.Compress = options.Quality;
        // Called by the exporter with the pixel size, which is printed; it returns true on every
        // call.
        const auto progress = [](int, int, int, QSize ASize) {
            TCliIO::Err(QStringLiteral("rendering %1 x %2 pixels…\n").arg(ASize.width()).arg(ASize.height()));
            return true;
        };
        timer.restart();
        // The project is saved: its photos shared by several places may now be decoded once for the paint.
        QTemporaryDir proxies(QDir::tempPath() + QStringLiteral("/plimsor-collage-XXXXXX"));
        // When no temporary folder can be made, the photos get no proxies and the export still
        // runs; QTemporaryDir deletes the folder when this block ends.
        if (proxies.isValid())
            TCollagePhotoProxies::Prepare(*page, TGR32_PageExport::PixelSize(page->PageFormat(), exportOptions),
                                          proxies.path());
        // Only page 0 is exported, and every page index is mapped to the --render file name.
        const TGR32_PageExport::TResult result = TGR32_PageExport::Export(
            project.Pages(), {0}, [&options](int) { return options.Render; }, exportOptions, progress);
        // Only a failed write gives cliCannotWrite; every other failed status gives cliBadInput.
        if (result.Status != TGR32_PageExport::pesDone)
            return TCliIO::Fail(result.Status == TGR32_PageExport::pesCannotWrite ? cliCannotWrite : cliBadInput,
                                WriteFailure(options.Render, result));
        TCliIO::Err(QStringLiteral("wrote %1 in %2 s\n").arg(options.Render).arg(timer.elapsed() / 1000.0, 0, 'f', 2));
    }
    // Even when every file is written, an unreadable photo makes the exit code cliBadInput, as the
    // help text says.
    return unreadable > 0 ? cliBadInput : cliDone;
}

QString TCliCollageCommand::Usage()
{
    // The help text is printed as it stands, and its defaults and limits repeat the checks in
    // ParseArgs and Run, so both must change together.
    return QStringLiteral(
        "Usage: plimsor-cli collage [PHOTO_OR_FOLDER...] --out OUT.zpj [--grid CxR [--center WxH] | --template FILE]\n"
        "                           [--mask FILE | --text WORD [--font NAME]] [--preset NAME | --size WxH]\n"
        "                           [--dpi D] [--margin M] [--spacing S] [--border W[:COLOUR]] [--shadow]\n"
        "                           [--rotate MAXDEG] [--cell P] [--seed N] [--background COLOUR|FILE] [--fit]\n"
        "                           [--render OUT.jpg [--quality Q]]\n\n"
        "Makes a one-page project with an automatic collage of the photos (files, and the pictures of folders in\n"
        "name order; they repeat when the layout has more places). Without photos the places are empty frames.\n"
        "  --grid CxR        a grid of C columns and R rows, 1 to 20 each (the default: 3x3)\n"
        "  --center WxH      with 4 or more columns or rows: a central photo of W x H per cent of the page\n"
        "  --template FILE   a grid template (.son of \"Collage/Grid\"): its counts, margins, gaps, central photo,\n"
        "                    border and shadow; --grid, --margin, --spacing, --border and --shadow override them\n"
        "  --mask FILE       photos in the cells whose middle falls on a dark part of the picture\n"
        "  --text WORD       photos in the letters of WORD (at most 100 characters), drawn in --font NAME, bold\n"
        "  --cell P          mask and text: cell size in per cent of the page, 2 to 15 (6 for a mask, 2.5 for text)\n"
        "  --rotate MAXDEG   mask and text: each photo turned by a random angle of up to MAXDEG degrees\n"
        "  --seed N          the same random angles every run\n"
        "  --preset NAME     a page preset ('plimsor-cli presets'), e.g. A4; --landscape turns it\n"
        "  --size WxH        the page size in mm, or with a unit: 4800x3200px, 20x30cm, 8x10in (default A4\n"
        "                    landscape)\n"
        "  --dpi D           the page's resolution (default 300, or the preset's)\n"
        "  --margin M        grid: the page margin in per cent of the page side\n"
        "  --spacing S       grid: the gap between photos in per cent of the page side\n"
        "  --border W[:C]    a border of width W (0 to 10) in colour C (default white) around each photo; mask\n"
        "                    and text collages have one of width 7 unless told (white for a mask, black for text)\n"
        "  --shadow          grid: a soft shadow under each photo\n"
        "  --fit             grid: landscape photos to wide places, portrait ones to tall places\n"
        "  --background B    a colour (#RRGGBB, a name) or a picture file; mask and text collages default to the\n"
        "                    shipped Background/Rim.jpg\n"
        "  --render FILE     also paint the page into an image file (by its extension); --quality Q for JPEG\n"
        "Progress goes to stderr. Exit codes: 0 done, 1 wrong usage, 2 bad input (also when a photo could not be\n"
        "read: its places show a placeholder and it is named), 3 could not write.\n");
}
