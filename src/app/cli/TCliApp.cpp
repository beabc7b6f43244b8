/*
 * Holds the table of plimsor-cli subcommands, builds the help text from it, and sends the
 * arguments to the matching entry. Run wraps Dispatch so that running out of memory and
 * EGR32_ZelTooLarge both end as a bad-input exit instead of a crash. Dispatch first handles an
 * empty argument list, help and version, then looks up the first argument by name. It shows
 * per-command help only for entries that carry a usage function, and registers the shipped fonts
 * before running an entry that asks for them.
 */
#include "TCliApp.h"

#include "EGR32_ZelTooLarge.h"
#include "TCliCollageCommand.h"
#include "TCliFilterCommand.h"
#include "TCliIO.h"
#include "TCliImageCommand.h"
#include "TCliOptions.h"
#include "TCliPresetsCommand.h"
#include "TCliProjectCommand.h"
#include "TCliShapeCommand.h"
#include "TCliSonCommand.h"
#include "TCliTextCommand.h"
#include "TGR32_TextFonts.h"

#include <new>

namespace {

// Adapts a command class to the function pointer of a table entry: each call constructs a fresh
// command and runs it, so no state carries over between runs.
template <class TCommand>
int RunCommand(const QStringList& AArgs)
{
    return TCommand().Run(AArgs);
}

} // namespace

const std::vector<TCliCommand>& TCliApp::Commands()
{
    // Built once on the first call as a function-local static; its order is the order of the
    // summaries in the help text. Entries with a null usage function get no "--help" handling
    // here: the flag reaches the command itself.
    static const std::vector<TCliCommand> commands = {
        {QStringLiteral("son"),
         QStringLiteral("  son dump FILE            print a tag tree (.son) as indented readable text\n"
                        "  son build TEXTFILE OUT   write a tag tree from that text (see 'son --help')\n"),
         &RunCommand<TCliSonCommand>, nullptr, false},
        {QStringLiteral("presets"),
         QStringLiteral("  presets [OPTIONS]        list the page, book or print presets (see 'presets --help')\n"),
         &RunCommand<TCliPresetsCommand>, nullptr, false},
        {QStringLiteral("image"),
         QStringLiteral("  image convert IN OUT     convert and resize an image file (see 'image --help')\n"),
         &RunCommand<TCliImageCommand>, nullptr, false},
        {QStringLiteral("filter"),
         QStringLiteral("  filter IN OUT --filter CLASS[:Prop=Value,...] ...\n"
                        "                           run a filter list over an image file (see 'filter --help')\n"),
         &RunCommand<TCliFilterCommand>, nullptr, false},
        {QStringLiteral("shape"),
         QStringLiteral(
             "  shape render FILE OUT    draw a shape file (.son) into a PNG picture (see 'shape --help')\n"),
         &RunCommand<TCliShapeCommand>},
        {QStringLiteral("text"),
         QStringLiteral("  text render STYLE OUT    draw a text style (.son) into a PNG picture (see 'text --help')\n"),
         &RunCommand<TCliTextCommand>},
        {QStringLiteral("info"),
         QStringLiteral("  info PROJECT [--json]    list the pages, layers and missing files of a project\n"),
         &TCliProjectCommand::Info, &TCliProjectCommand::InfoUsage},
        {QStringLiteral("render"),
         QStringLiteral(
             "  render PROJECT --pages LIST --out FILE [--dpi D | --width W] [--quality Q]\n"
             "                           paint pages of a project into image files or a PDF (see 'render --help')\n"),
         &TCliProjectCommand::Render, &TCliProjectCommand::RenderUsage},
        {QStringLiteral("collage"),
         QStringLiteral("  collage PHOTOS... --out OUT.zpj [--grid CxR | --mask FILE | --text WORD] [--render OUT]\n"
                        "                           make a collage of photos (see 'collage --help')\n"),
         &RunCommand<TCliCollageCommand>},
        {QStringLiteral("pack"),
         QStringLiteral("  pack FOLDER OUT.zpj      make a project file from a folder of Project.son and pictures\n"),
         &TCliProjectCommand::Pack, &TCliProjectCommand::PackUsage, false},
        {QStringLiteral("unpack"),
         QStringLiteral("  unpack PROJECT FOLDER    write the members of a project file into a folder\n"),
         &TCliProjectCommand::Unpack, &TCliProjectCommand::UnpackUsage, false},
    };
    return commands;
}

QString TCliApp::Usage()
{
    // The header comes first, then each command's summary in table order, then the common options
    // and the exit codes.
    QString usage =
        QStringLiteral("Usage: plimsor-cli COMMAND [ARGUMENTS]\n"
                       "\n"
                       "Headless commands of Plimsor, the designer of photo collages, greeting cards and photo books.\n"
                       "\n"
                       "Commands:\n");
    for (const TCliCommand& command : Commands())
        usage += command.Summary;
    return usage + QStringLiteral(
                       "\n"
                       "Options:\n"
                       "  -h, --help               show this help (also 'COMMAND --help')\n"
                       "  -v, --version            show the version\n"
                       "\n"
                       "Exit codes: 0 done, 1 wrong usage, 2 bad or unreadable input, 3 could not write the output.\n");
}

int TCliApp::Run(const QStringList& AArgs)
{
    // Every size a file gives is bounded before it drives an allocation; running out of memory all the same (a
    // small machine) is an input too large for it, never a crash.
    try {
        // Only the two exception types below are caught; any other exception leaves Run unchanged.
        return Dispatch(AArgs);
    } catch (const std::bad_alloc&) {
        // A failed allocation is reported as bad input, the same result as an input that is
        // damaged.
        return TCliIO::Fail(cliBadInput, QStringLiteral("the input is damaged or too large: out of memory"));
    } catch (const EGR32_ZelTooLarge& e) {
        // The exception's message completes the sentence, giving for example "the input is "
        // followed by what was too large.
        return TCliIO::Fail(cliBadInput, QStringLiteral("the input is ") + e.Message());
    }
}

int TCliApp::Dispatch(const QStringList& AArgs)
{
    // With no command at all, the usage goes to the error stream and the exit is a usage error,
    // not a success.
    if (AArgs.isEmpty()) {
        TCliIO::Err(Usage());
        return cliUsage;
    }
    const QString& command = AArgs.first();
    // Help is recognised here only as the first argument; "info --help" is handled below per
    // command.
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        TCliIO::Out(Usage());
        return cliDone;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        TCliIO::Out(QStringLiteral("plimsor-cli %1\n").arg(QStringLiteral(PLIMSOR_VERSION)));
        return cliDone;
    }
    // The lookup is a linear, exact and case-sensitive match on the name, and the first matching
    // entry wins.
    for (const TCliCommand& entry : Commands()) {
        if (entry.Name != command)
            continue;
        // The command name is dropped, so each command sees only its own arguments.
        const QStringList args = AArgs.mid(1);
        // For example "info --help" prints InfoUsage and returns without calling Info, while "son
        // --help" goes on to TCliSonCommand because that entry has no usage function.
        if (entry.Usage && TCliOptions::WantsHelp(args)) {
            TCliIO::Out(entry.Usage());
            return cliDone;
        }
        // Texts of projects and styles draw with the fonts shipped in "Data/Fonts".
        if (entry.Fonts)
            TGR32_TextFonts::RegisterDataFonts();
        return entry.Run(args);
    }
    // An unknown command prints its name and then the full usage to the error stream.
    TCliIO::Err(QStringLiteral("plimsor-cli: unknown command \"%1\"\n\n").arg(command) + Usage());
    return cliUsage;
}
