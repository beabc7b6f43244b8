/*
 * Registers a program run from its build folder with the user's desktop: a desktop entry whose
 * Exec line names the program's full path, a MIME package and an icon tree, all copied under the
 * user's data folder. RegisterForUser reads the templates and builds the entry through
 * DesktopEntry and ExecQuote. It writes each file through Update only when its bytes differ, then
 * starts the cache tools only for the parts that changed. RegisterAtStart supplies the folders and
 * the running executable.
 */
#include "TDesktopIntegration.h"

#include "TZelLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A missing or unreadable file gives empty bytes, which RegisterForUser treats as a missing
// template.
QByteArray ReadAll(const QString& AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Writes ABytes to ATarget unless it holds them already. False when the write failed.
bool Update(const QString& ATarget, const QByteArray& ABytes, QStringList& AWritten)
{
    const QFileInfo info(ATarget);
    // The size is compared first so that a differing file is not read. An unchanged file is not
    // added to AWritten, and that keeps the cache tools from running needlessly.
    if (info.isFile() && info.size() == ABytes.size() && ReadAll(ATarget) == ABytes)
        return true;
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile file(ATarget);
    if (!file.open(QIODevice::WriteOnly) || file.write(ABytes) != ABytes.size() || !file.commit())
        return false;
    AWritten.append(ATarget);
    return true;
}

void RunTool(const QString& ATool, const QStringList& AArguments)
{
    // A tool that is not on the search path is skipped without a log entry.
    const QString program = QStandardPaths::findExecutable(ATool);
    if (program.isEmpty())
        return;
    // Detached: the caches catch up in the background while the editor starts.
    if (!QProcess::startDetached(program, AArguments))
        TZelLog::Write(QStringLiteral("TDesktopIntegration: %1 could not be started").arg(ATool));
}

} // namespace

QString TDesktopIntegration::ExecQuote(const QString& AProgram)
{
    // Inside double quotes the characters '"', '`', '$' and '\' are escaped with a backslash; '%' is doubled
    // because a single one starts a field code. The string rules of the file then escape every backslash again.
    QString quoted;
    // For example, /a$b%c becomes /a\$b%%c inside the quotes, and the final step doubles the
    // backslash, giving "/a\\$b%%c".
    for (const QChar c : AProgram) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    quoted = u'"' + quoted + u'"';
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    return quoted;
}

std::optional<QString> TDesktopIntegration::DesktopEntry(const QString& ATemplate, const QString& AProgram)
{
    // A control character such as a newline would split the entry's lines, so such a path is
    // refused.
    for (const QChar c : AProgram)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return std::nullopt;
    // The Exec line names the program by its full path, so relative paths are refused.
    if (!QDir::isAbsolutePath(AProgram))
        return std::nullopt;
    QStringList lines;
    for (const QString& line : ATemplate.split(u'\n')) {
        if (line.startsWith(QStringLiteral("TryExec=")))
            continue; // the program is named by its full path below
        if (line.startsWith(QStringLiteral("Exec=")))
            lines.append(QStringLiteral("Exec=") + ExecQuote(AProgram) + QStringLiteral(" %f"));
        else
            lines.append(line);
    }
    return lines.join(u'\n');
}

std::optional<QStringList> TDesktopIntegration::RegisterForUser(const QString& ADesktopFolder, const QString& ADataHome,
                                                                const QString& AProgram, bool ARefreshCaches)
{
    const QString entryTemplate = QString::fromUtf8(ReadAll(ADesktopFolder + QStringLiteral("/plimsor.desktop")));
    const QByteArray mime = ReadAll(ADesktopFolder + QStringLiteral("/plimsor-mime.xml"));
    if (entryTemplate.isEmpty() || mime.isEmpty())
        return std::nullopt;
    const std::optional<QString> entry = DesktopEntry(entryTemplate, AProgram);
    if (!entry) {
        TZelLog::Write(QStringLiteral("TDesktopIntegration: the program path cannot be put in a desktop entry"));
        return std::nullopt;
    }

    QStringList written;
    const QString applications = ADataHome + QStringLiteral("/applications");
    const QString mimeFolder = ADataHome + QStringLiteral("/mime");
    // Each Update runs even after an earlier one failed, with ok gathering the results.
    // entryWrites is 1 only when the entry changed.
    bool ok = Update(applications + QStringLiteral("/plimsor.desktop"), entry->toUtf8(), written);
    const qsizetype entryWrites = written.size();
    ok = Update(mimeFolder + QStringLiteral("/packages/plimsor.xml"), mime, written) && ok;
    // This counts only the package write, taken before the icons add theirs to the same list.
    const qsizetype mimeWrites = written.size() - entryWrites;
    // The icon tree is copied as it is: "icons/hicolor/NxN/{apps,mimetypes}/*.png".
    const QString icons = ADesktopFolder + QStringLiteral("/icons");
    QDirIterator it(icons, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Symbolic links in the icon tree are not copied.
        if (QFileInfo(source).isSymLink())
            continue;
        const QString relative = QDir(icons).relativeFilePath(source);
        // The relative path is kept, so icons/hicolor/48x48/apps/x.png lands at
        // icons/hicolor/48x48/apps/x.png below the data home.
        ok = Update(ADataHome + QStringLiteral("/icons/") + relative, ReadAll(source), written) && ok;
    }
    // Any failed write gives nullopt, and no cache tool runs, though files already written stay.
    if (!ok) {
        TZelLog::Write(QStringLiteral("TDesktopIntegration: not every file could be written below %1").arg(ADataHome));
        return std::nullopt;
    }
    if (ARefreshCaches) {
        if (mimeWrites > 0)
            RunTool(QStringLiteral("update-mime-database"), {mimeFolder});
        if (entryWrites > 0)
            RunTool(QStringLiteral("update-desktop-database"), {applications});
    }
    return written;
}

void TDesktopIntegration::RegisterAtStart()
{
    // Only a program run from its build folder: an installed one has the system's copies.
    const QString desktop = QCoreApplication::applicationDirPath() + QStringLiteral("/Data/desktop");
    if (!QFileInfo(desktop).isDir())
        return;
    // An empty or relative XDG_DATA_HOME falls back to ~/.local/share, as the XDG base-directory
    // rules give.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    // The returned list of written files is not used here.
    RegisterForUser(desktop, dataHome, QCoreApplication::applicationFilePath());
}
