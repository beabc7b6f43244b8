#include "TCliApp.h"

#include "TCliFilterCommand.h"
#include "TCliIO.h"
#include "TCliImageCommand.h"
#include "TCliPresetsCommand.h"
#include "TCliProjectCommand.h"
#include "TCliShapeCommand.h"
#include "TCliSonCommand.h"
#include "TCliTextCommand.h"

#include <new>

QString TCliApp::Usage()
{
    return QStringLiteral(
        "Usage: plimsor-cli COMMAND [ARGUMENTS]\n"
        "\n"
        "Headless commands of Plimsor, the designer of photo collages, greeting cards and photo books.\n"
        "\n"
        "Commands:\n"
        "  son dump FILE            print a tag tree (.son) as indented readable text\n"
        "  son build TEXTFILE OUT   write a tag tree from that text (see 'son --help')\n"
        "  presets [OPTIONS]        list the page, book or print presets (see 'presets --help')\n"
        "  image convert IN OUT     convert and resize an image file (see 'image --help')\n"
        "  filter IN OUT --filter CLASS[:Prop=Value,...] ...\n"
        "                           run a filter list over an image file (see 'filter --help')\n"
        "  shape render FILE OUT    draw a shape file (.son) into a PNG picture (see 'shape --help')\n"
        "  text render STYLE OUT    draw a text style (.son) into a PNG picture (see 'text --help')\n"
        "  info PROJECT [--json]    list the pages, layers and missing files of a project\n"
        "  render PROJECT --page N|all --out FILE|FOLDER [--dpi D | --width W] [--quality Q]\n"
        "                           paint pages of a project into image files (see 'render --help')\n"
        "  pack FOLDER OUT.zpj      make a project file from a folder of Project.son and pictures\n"
        "  unpack PROJECT FOLDER    write the members of a project file into a folder\n"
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
        return RunCommand(AArgs);
    } catch (const std::bad_alloc&) {
        return TCliIO::Fail(cliBadInput, QStringLiteral("the input is damaged or too large: out of memory"));
    }
}

int TCliApp::RunCommand(const QStringList& AArgs)
{
    if (AArgs.isEmpty()) {
        TCliIO::Err(Usage());
        return cliUsage;
    }
    const QString& command = AArgs.first();
    if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
        TCliIO::Out(Usage());
        return cliDone;
    }
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        TCliIO::Out(QStringLiteral("plimsor-cli %1\n").arg(QStringLiteral(PLIMSOR_VERSION)));
        return cliDone;
    }
    if (command == QLatin1String("son"))
        return TCliSonCommand().Run(AArgs.mid(1));
    if (command == QLatin1String("presets"))
        return TCliPresetsCommand().Run(AArgs.mid(1));
    if (command == QLatin1String("image"))
        return TCliImageCommand().Run(AArgs.mid(1));
    if (command == QLatin1String("shape"))
        return TCliShapeCommand().Run(AArgs.mid(1));
    if (command == QLatin1String("text"))
        return TCliTextCommand().Run(AArgs.mid(1));
    if (command == QLatin1String("info") || command == QLatin1String("render") || command == QLatin1String("pack") ||
        command == QLatin1String("unpack"))
        return TCliProjectCommand().Run(command, AArgs.mid(1));
    if (command == QLatin1String("filter"))
        return TCliFilterCommand().Run(AArgs.mid(1));
    TCliIO::Err(QStringLiteral("plimsor-cli: unknown command \"%1\"\n\n").arg(command) + Usage());
    return cliUsage;
}
