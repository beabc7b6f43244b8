/*
 * Converts tag trees between their stored form and an editable text. "dump" loads FILE with
 * TZelSon and prints TZelSonText::ToText of its root on stdout. "build" reads a UTF-8 text file,
 * parses it with TZelSonText::FromText into a TZelSon and saves that to OUT. Run makes all the
 * argument checks: a wrong argument count gives cliUsage, unreadable or malformed input gives
 * cliBadInput, and a failed save gives cliCannotWrite.
 */
#include "TCliSonCommand.h"

#include "TCliIO.h"
#include "TZelSon.h"
#include "TZelSonText.h"

#include <QFile>
#include <QStringDecoder>

QString TCliSonCommand::Usage()
{
    return QStringLiteral(
        "Usage: plimsor-cli son dump FILE\n"
        "       plimsor-cli son build TEXTFILE OUT\n"
        "\n"
        "dump prints the tag tree in FILE as text: one tag per line, \"Name = value\", children indented by two\n"
        "spaces. build reads such a text (UTF-8) and writes the tag tree to OUT.\n"
        "\n"
        "In the text, a name or value stands as it is unless it is empty, starts with a quote, has spaces at\n"
        "either end or holds control characters; then it is written in double quotes with the escapes\n"
        "\\\\ \\\" \\n \\r \\t and \\uXXXX. A tag without \"=\" has an empty value. Lines starting with '#' and blank\n"
        "lines are ignored. A text made by dump builds back into exactly the same tree.\n");
}

int TCliSonCommand::Run(const QStringList& AArgs)
{
    if (AArgs.isEmpty()) {
        TCliIO::Err(Usage());
        return cliUsage;
    }
    const QString& sub = AArgs.first();
    // -h is recognised only as the first word, while --help counts anywhere. "son dump -h" is
    // therefore a two-word dump that tries to load a file named "-h".
    if (sub == QLatin1String("--help") || sub == QLatin1String("-h") || AArgs.contains(QLatin1String("--help"))) {
        TCliIO::Out(Usage());
        return cliDone;
    }
    if (sub == QLatin1String("dump")) {
        // Exactly one FILE must follow "dump"; "son dump a b" is refused rather than ignoring b.
        if (AArgs.size() != 2)
            return TCliIO::Fail(cliUsage, QStringLiteral("son dump takes one FILE (see 'plimsor-cli son --help')"));
        TZelSon son;
        QString error;
        if (!son.LoadFrom(AArgs[1], &error))
            return TCliIO::Fail(cliBadInput, QStringLiteral("cannot read the tag tree: ") + error);
        TCliIO::Out(TZelSonText::ToText(*son.Root()));
        return cliDone;
    }
    if (sub == QLatin1String("build")) {
        if (AArgs.size() != 3)
            return TCliIO::Fail(cliUsage,
                                QStringLiteral("son build takes TEXTFILE and OUT (see 'plimsor-cli son --help')"));
        QFile in(AArgs[1]);
        if (!in.open(QIODevice::ReadOnly))
            return TCliIO::Fail(cliBadInput, QStringLiteral("cannot read \"%1\": %2").arg(AArgs[1], in.errorString()));
        const QByteArray bytes = in.readAll();
        // A stateless decoder runs over the whole buffer, so any invalid byte sequence sets
        // hasError. A non-UTF-8 file is refused instead of being built from replacement
        // characters.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(bytes);
        if (utf8.hasError())
            return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\" is not UTF-8 text").arg(AArgs[1]));
        TZelSon son;
        QString error;
        // OUT is only written after the whole text has parsed without error.
        if (!TZelSonText::FromText(text, son, &error))
            return TCliIO::Fail(cliBadInput, QStringLiteral("\"%1\", %2").arg(AArgs[1], error));
        if (!son.SaveTo(AArgs[2], &error))
            return TCliIO::Fail(cliCannotWrite, error);
        return cliDone;
    }
    return TCliIO::Fail(cliUsage, QStringLiteral("unknown son command \"%1\" (see 'plimsor-cli son --help')").arg(sub));
}
