#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// One option of a command: its name, whether it takes the next argument as its value, and what to do when it is
// given: check and store the value (empty for an option without one) and return an error text, or empty.
struct TCliOption {
    QString Name;
    bool TakesValue = false;
    std::function<QString(const QString& AValue)> Take;

    // An option without a value that sets AFlag.
    static TCliOption Flag(const QString& AName, bool& AFlag)
    {
        return {AName, false, [&AFlag](const QString&) {
                    AFlag = true;
                    return QString();
                }};
    }
    // An option whose value is stored as it is (the last one given wins).
    static TCliOption Text(const QString& AName, QString& AValue)
    {
        return {AName, true, [&AValue](const QString& AText) {
                    AValue = AText;
                    return QString();
                }};
    }
    // "--size WIDTHxHEIGHT" with each side from 1 to AMaxSide.
    static TCliOption Size(QSize& ASize, int AMaxSide);
    // An option taking a finite number from AMin to AMax, handed to AStore (or stored in AValue).
    static TCliOption Number(const QString& AName, double AMin, double AMax, std::function<void(double)> AStore);
    static TCliOption Number(const QString& AName, double AMin, double AMax, double& AValue)
    {
        return Number(AName, AMin, AMax, [&AValue](double AGiven) { AValue = AGiven; });
    }
};

// The option reader every command uses. Arguments are read in order and the first wrong one stops the reading, so
// that a command names the first mistake: an option without its value, a value its handler refuses, or an unknown
// option. Everything else is a positional argument.
struct TCliOptions {
    // Messages ("%1" is the option) and the rules that differ between commands.
    QString NeedsValue = QStringLiteral("%1 needs a value");
    QString Unknown = QStringLiteral("unknown option \"%1\"");
    // Whether a lone "--" is a positional argument (rather than an unknown option).
    bool DashesArePositional = false;
    // Whether the command takes positional arguments at all (otherwise each is an unknown one).
    bool TakesPositional = true;

    // Reads AArgs by AOptions into APositional; the first error, or empty.
    QString Read(const QStringList& AArgs, const std::vector<TCliOption>& AOptions, QStringList& APositional) const;

    // Whether AArgs ask for help anywhere ("--help" or "-h").
    static bool WantsHelp(const QStringList& AArgs)
    {
        return AArgs.contains(QLatin1String("--help")) || AArgs.contains(QLatin1String("-h"));
    }
};
