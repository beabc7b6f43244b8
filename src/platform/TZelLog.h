#pragma once

#include <QString>

// The program's optional log. Nothing is written unless a file "log.txt" exists in the log folder
// (the user data folder): then each line goes to "_log_" + day "." month "." year + ".txt" there
// (decimal, no leading zeros), as "<date time>_:<message>". Thread-safe; never throws.
class TZelLog
{
public:
    // The folder that holds "log.txt" and the day files; by default the user data folder
    // (QStandardPaths generic data location + "/Vorlane/Plimsor").
    static void SetFolder(const QString& AFolder);
    static QString Folder();
    static QString DefaultFolder();

    // Appends one line when logging is switched on (see above). Also used for errors that must not be silent
    // but cannot be shown, such as exceptions caught from history handlers.
    static void Write(const QString& AMessage);

    // The file the next line would go to (for tests and diagnostics); empty when logging is off.
    static QString CurrentFile();
};
