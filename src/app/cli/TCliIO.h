#pragma once

#include <QRegularExpression>
#include <QSize>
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
    // A "--size" value, WIDTHxHEIGHT in pixels (up to five digits each); (0, 0) when it is not one. Each command
    // checks the limits of its own output.
    static QSize ParseSize(const QString& AValue)
    {
        static const QRegularExpression size(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
        const QRegularExpressionMatch m = size.match(AValue);
        return m.hasMatch() ? QSize(m.captured(1).toInt(), m.captured(2).toInt()) : QSize(0, 0);
    }
    // "plimsor-cli: <message>\n" on stderr, and the code back for `return Fail(...)`.
    static int Fail(TCliExit ACode, const QString& AMessage)
    {
        Err(QStringLiteral("plimsor-cli: ") + AMessage + QStringLiteral("\n"));
        return ACode;
    }
};
