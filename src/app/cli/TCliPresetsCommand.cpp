/*
 * Runs the "presets" command: it reads the options, picks a preset file (a language folder plus a
 * kind, or a file given with --file), loads it into a TManagerPreset and prints the file's page
 * presets followed by its units, resolutions and orientations, as text or as one JSON document.
 * Every page format is read into a list of rows before anything goes to standard output, so a page
 * that cannot be read fails the whole command with no partial listing. A page whose units,
 * resolution or orientation caption is not in the file's lists only draws a warning on stderr.
 * Option faults exit with cliUsage and file faults with cliBadInput.
 */
#include "TCliPresetsCommand.h"

#include "EGR32_ZelException.h"
#include "TCliIO.h"
#include "TCliOptions.h"
#include "TGR32_PageFormat.h"
#include "TManagerFolder.h"
#include "TManagerOrientationPreset.h"
#include "TManagerPagePreset.h"
#include "TManagerPreset.h"
#include "TManagerQualityPreset.h"
#include "TManagerUnitsPreset.h"
#include "ZelValues.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Gives the short key shown beside a units caption. A value outside the four named cases falls out
// of the switch and is shown as its number (7 gives "7"), so the key is never empty.
QString UnitsKey(TGR32_PageFormatUnits AUnits)
{
    switch (AUnits) {
    case pfuPx: return QStringLiteral("px");
    case pfuMm: return QStringLiteral("mm");
    case pfuCm: return QStringLiteral("cm");
    case pfuInch: return QStringLiteral("in");
    }
    return QString::number(int(AUnits));
}

// Gives the key shown beside an orientation caption. As with units, an unnamed value is printed as
// its number.
QString OrientationKey(TGR32_PageFormatOrientation AOrientation)
{
    switch (AOrientation) {
    case pfoLandscape: return QStringLiteral("landscape");
    case pfoPortrait: return QStringLiteral("portrait");
    }
    return QString::number(int(AOrientation));
}

// Compares each item's Caption() with ACaption for exact, case-sensitive equality and returns true
// at the first match. An empty list gives false. Any container of pointer-like items that have
// Caption() works here.
template <class TList>
bool HasCaption(const TList& AList, const QString& ACaption)
{
    for (const auto& item : AList)
        if (item->Caption() == ACaption)
            return true;
    return false;
}

// A page preset as listed: its texts and the pixel size it gives a page.
struct TPageRow {
    // Points into the manager's page list, so a row is only valid while that TManagerPreset lives;
    // Run keeps both in the same scope.
    const TManagerPagePreset* Preset;
    // Filled by TGR32_PageFormat::OriginalSize once the page's format has been read.
    int PixelWidth;
    int PixelHeight;
};

} // namespace

// Returned rather than printed; Run prints it for --help or -h.
QString TCliPresetsCommand::Usage()
{
    return QStringLiteral(
        "Usage: plimsor-cli presets [--language LANG] [--book | --print] [--json]\n"
        "       plimsor-cli presets --file FILE [--json]\n"
        "\n"
        "Lists the page presets of a preset file, then its units, resolutions and orientations. The file is\n"
        "Data/Language/LANG/Preset.son beside the program unless told otherwise.\n"
        "\n"
        "  --language LANG   language folder: Eng (the default) or Rus\n"
        "  --book            the photo-book formats (BookPreset.son)\n"
        "  --print           the paper formats of printing (PrintPreset.son)\n"
        "  --file FILE       any preset file instead\n"
        "  --json            one JSON document instead of text\n"
        "\n"
        "A page line reads: group | caption | width × height and units as the file holds them | resolution |\n"
        "orientation | size in pixels. The pixel size is the page at its resolution; a portrait page has its width\n"
        "and height exchanged.\n");
}

// Returns the process exit code. Options are fully read and checked before any file is touched.
int TCliPresetsCommand::Run(const QStringList& AArgs)
{
    QString language;
    QString file;
    QString kind;
    bool json = false;
    bool help = false;
    // Makes one handler per flag. The first of --book or --print sets kind, and repeating the same
    // flag is accepted. Giving the other flag returns an error text, which the reader reports as
    // the failure.
    const auto setKind = [&kind](const QString& AKind) {
        return [&kind, AKind](const QString&) {
            if (!kind.isEmpty() && kind != AKind)
                return QStringLiteral("presets takes --book or --print, not both");
            kind = AKind;
            return QString();
        };
    };
    // Help is asked for in order: a wrong argument before it is reported instead. Its handler stops the reading.
    const auto showHelp = [&help](const QString&) {
        // The non-empty "help" text is what stops the reader, and it comes back as error.
        help = true;
        return QStringLiteral("help");
    };
    TCliOptions reader;
    // presets takes no bare arguments. The two messages get the offending option or argument in
    // %1.
    reader.TakesPositional = false;
    reader.NeedsValue = QStringLiteral("%1 needs a value (see 'plimsor-cli presets --help')");
    reader.Unknown = QStringLiteral("unknown presets argument \"%1\" (see 'plimsor-cli presets --help')");
    QStringList positional;
    const QString error = reader.Read(AArgs,
                                      {{QStringLiteral("--help"), false, showHelp},
                                       {QStringLiteral("-h"), false, showHelp},
                                       TCliOption::Flag(QStringLiteral("--json"), json),
                                       {QStringLiteral("--book"), false, setKind(QStringLiteral("--book"))},
                                       {QStringLiteral("--print"), false, setKind(QStringLiteral("--print"))},
                                       TCliOption::Text(QStringLiteral("--language"), language),
                                       TCliOption::Text(QStringLiteral("--file"), file)},
                                      positional);
    // help is tested before error because showHelp's own "help" text is returned as the error.
    // Once help is set, the usage goes to stdout with cliDone even though reading stopped there.
    if (help) {
        TCliIO::Out(Usage());
        return cliDone;
    }
    if (!error.isEmpty())
        return TCliIO::Fail(cliUsage, error);
    // --file replaces the path built from language and kind, so a call mixing them would silently
    // ignore those options. It is refused instead.
    if (!file.isEmpty() && (!language.isEmpty() || !kind.isEmpty()))
        return TCliIO::Fail(cliUsage, QStringLiteral("--file does not go with --language, --book or --print"));
    if (file.isEmpty()) {
        // With no --file and no --language, the Eng folder is used.
        if (language.isEmpty())
            language = QStringLiteral("Eng");
        // A folder name, never a path: the option must not reach files outside the language folders.
        static const QRegularExpression folderName(QStringLiteral("^[A-Za-z][A-Za-z0-9_-]*$"));
        // "Eng" and "Rus_2" match. "../Eng", "Eng/x" and ".hidden" do not, because only letters,
        // digits, '_' and '-' may follow a leading letter.
        if (!folderName.match(language).hasMatch())
            return TCliIO::Fail(cliUsage, QStringLiteral("\"%1\" is no language folder name").arg(language));
        // With no kind the file is Preset.son. For example, --language Rus --print gives
        // Language/Rus/PrintPreset.son under the default base root.
        const QString name = kind == QLatin1String("--book")    ? QStringLiteral("BookPreset.son")
                             : kind == QLatin1String("--print") ? QStringLiteral("PrintPreset.son")
                                                                : QStringLiteral("Preset.son");
        file = TManagerFolder::DefaultBaseRoot() + QStringLiteral("Language/") + language + QLatin1Char('/') + name;
    }

    // The manager owns the presets that rows point into, so it must stay alive until the output is
    // written.
    TManagerPreset manager;
    std::vector<TPageRow> rows;
    try {
        QString error;
        // LoadSon reports a read failure through the error text. Any EGR32_ZelException it throws
        // is caught by the outer handler instead.
        manager.LoadSon(file, &error);
        if (!error.isEmpty())
            return TCliIO::Fail(cliBadInput, QStringLiteral("cannot read presets from \"%1\": %2").arg(file, error));
        for (const auto& preset : manager.Page()) {
            TGR32_PageFormat format;
            // The inner catch lets the message name both the file and the page caption. Any other
            // EGR32_ZelException in this block reaches the outer catch, which prints only its
            // message.
            try {
                preset->ReadPageFormat(format);
            } catch (const EGR32_ZelException& e) {
                return TCliIO::Fail(
                    cliBadInput, QStringLiteral("\"%1\", page \"%2\": %3").arg(file, preset->Caption(), e.Message()));
            }
            TPageRow row{preset.get(), 0, 0};
            // A row is stored only after its format has been read, so the listing never holds a
            // half-read page.
            format.OriginalSize(row.PixelWidth, row.PixelHeight);
            rows.push_back(row);
            // A caption that names nothing leaves the page at the default of that property: say so.
            const auto warn = [&](const char* AWhat, const QString& ACaption) {
                TCliIO::Err(QStringLiteral("plimsor-cli: warning: \"%1\", page \"%2\": %3 \"%4\" is not in the list\n")
                                .arg(file, preset->Caption(), QLatin1String(AWhat), ACaption));
            };
            // A missing caption only warns. The command still lists the page and exits with
            // cliDone.
            if (!HasCaption(manager.Units(), preset->Units()))
                warn("units", preset->Units());
            if (!HasCaption(manager.Quality(), preset->Quality()))
                warn("resolution", preset->Quality());
            if (!HasCaption(manager.Orientation(), preset->Orientation()))
                warn("orientation", preset->Orientation());
        }
    } catch (const EGR32_ZelException& e) {
        return TCliIO::Fail(cliBadInput, e.Message());
    }

    // The JSON form builds every array, writes one indented document and returns before the text
    // form is built.
    if (json) {
        QJsonArray pages;
        for (const TPageRow& row : rows) {
            const TManagerPagePreset& p = *row.Preset;
            // Width, height, units, quality and orientation go out as the texts the preset holds,
            // while the pixel size is a JSON number.
            pages.append(QJsonObject{
                {QStringLiteral("group"), p.Group()},
                {QStringLiteral("caption"), p.Caption()},
                {QStringLiteral("width"), p.Width()},
                {QStringLiteral("height"), p.Height()},
                {QStringLiteral("units"), p.Units()},
                {QStringLiteral("quality"), p.Quality()},
                {QStringLiteral("orientation"), p.Orientation()},
                {QStringLiteral("pixelWidth"), row.PixelWidth},
                {QStringLiteral("pixelHeight"), row.PixelHeight},
            });
        }
        // Each unit carries its caption, its numeric value and the same key the text form prints.
        QJsonArray units;
        for (const auto& u : manager.Units())
            units.append(QJsonObject{{QStringLiteral("caption"), u->Caption()},
                                     {QStringLiteral("value"), int(u->Value())},
                                     {QStringLiteral("unit"), UnitsKey(u->Value())}});
        // A resolution is written as a double under "dpi"; the text form formats it with
        // FloatToStrSon instead.
        QJsonArray qualities;
        for (const auto& q : manager.Quality())
            qualities.append(
                QJsonObject{{QStringLiteral("caption"), q->Caption()}, {QStringLiteral("dpi"), double(q->Value())}});
        // Orientations carry caption, numeric value and key, in the same way as units.
        QJsonArray orientations;
        for (const auto& o : manager.Orientation())
            orientations.append(QJsonObject{{QStringLiteral("caption"), o->Caption()},
                                            {QStringLiteral("value"), int(o->Value())},
                                            {QStringLiteral("orientation"), OrientationKey(o->Value())}});
        const QJsonObject doc{{QStringLiteral("file"), file},
                              {QStringLiteral("pages"), pages},
                              {QStringLiteral("units"), units},
                              {QStringLiteral("qualities"), qualities},
                              {QStringLiteral("orientations"), orientations}};
        // toJson gives UTF-8 bytes, which are turned back into a QString for TCliIO::Out.
        TCliIO::Out(QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Indented)));
        return cliDone;
    }

    // The text form builds the whole listing in one string and writes it in a single call.
    QString out = QStringLiteral("Presets: %1\n\nPages (group | caption | size | resolution | orientation | pixels):\n")
                      .arg(file);
    for (const TPageRow& row : rows) {
        const TManagerPagePreset& p = *row.Preset;
        // All nine values go through one multi-argument arg call, so a caption holding "%2" is not
        // substituted again. Group is a number and is converted first.
        out += QStringLiteral("  %1 | %2 | %3 × %4 %5 | %6 | %7 | %8 × %9 px\n")
                   .arg(QString::number(p.Group()), p.Caption(), p.Width(), p.Height(), p.Units(), p.Quality(),
                        p.Orientation(), QString::number(row.PixelWidth), QString::number(row.PixelHeight));
    }
    // The units, resolutions and orientations lists are printed in the order the manager holds
    // them.
    out += QStringLiteral("\nUnits:\n");
    for (const auto& u : manager.Units())
        out += QStringLiteral("  %1 (%2)\n").arg(u->Caption(), UnitsKey(u->Value()));
    out += QStringLiteral("\nResolutions:\n");
    for (const auto& q : manager.Quality())
        out += QStringLiteral("  %1 (%2)\n").arg(q->Caption(), FloatToStrSon(q->Value()));
    out += QStringLiteral("\nOrientations:\n");
    for (const auto& o : manager.Orientation())
        out += QStringLiteral("  %1 (%2)\n").arg(o->Caption(), OrientationKey(o->Value()));
    TCliIO::Out(out);
    return cliDone;
}
