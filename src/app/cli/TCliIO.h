#pragma once

#include <QString>

#include <cstdio>

// Exit codes of plimsor-cli, the same for every command.
enum TCliExit : int {
    cliDone = 0,        // done
    cliUsage = 1,       // wrong usage
    cliBadInput = 2,    // bad or unreadable input
    cliCannotWrite = 3, // could not write the output
};

// Output of the command-line tool, always UTF-8 whatever the process locale. Results go to stdout; messages and
// progress to stderr.
struct TCliIO {
    static void Out(const QString& AText)
    {
        const QByteArray b = AText.toUtf8();
        std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    }
    static void Err(const QString& AText)
    {
        const QByteArray b = AText.toUtf8();
        std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
    }
    // "plimsor-cli: <message>\n" on stderr, and the code back for `return Fail(...)`.
    static int Fail(TCliExit ACode, const QString& AMessage)
    {
        Err(QStringLiteral("plimsor-cli: ") + AMessage + QStringLiteral("\n"));
        return ACode;
    }
};
