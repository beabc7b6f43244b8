// The project container's folder form (TGR32_CoreProject::PackFolder and UnpackFolder): the rules of what a
// container holds, kept with the class that saves and loads containers.
#include "TGR32_CoreProject.h"

#include "TZelArchive.h"
#include "TZelSon.h"
#include "TZelSonTag.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

TGR32_CoreProject::TFolderFault TGR32_CoreProject::PackFolder(const QString& AFolder, const QString& AName,
                                                              QString& AError)
{
    const QString folder = QDir(AFolder).absolutePath();
    const QString son = folder + QStringLiteral("/Project.son");
    TZelSon tags;
    QString error;
    // Nothing is taken through a link: a link in the folder could put any file of the machine into the archive.
    if (QFileInfo(son).isSymLink()) {
        AError = QStringLiteral("\"%1\" is a link; pack takes no file through a link").arg(son);
        return ffInput;
    }
    if (!QFileInfo(son).isFile()) {
        AError = QStringLiteral("\"%1\" holds no \"Project.son\"").arg(AFolder);
        return ffInput;
    }
    if (!tags.LoadFrom(son, &error)) {
        AError = QStringLiteral("cannot read \"%1\": %2").arg(son, error);
        return ffInput;
    }
    if (tags.Root()->Name() != QLatin1String("TGR32_ZelProjectView")) {
        AError = QStringLiteral("\"%1\" is no project document (its root is \"%2\")").arg(son, tags.Root()->Name());
        return ffInput;
    }
    TZelArchive archive;
    archive.AddFile(son, QStringLiteral("Project.son"));
    QTemporaryDir scratch;
    const QString list = folder + QStringLiteral("/dublicates.txt");
    if (QFileInfo(list).isFile() && !QFileInfo(list).isSymLink()) {
        archive.AddFile(list, QStringLiteral("dublicates.txt"));
    } else {
        // The container always has the list, possibly empty.
        const QString empty = scratch.filePath(QStringLiteral("dublicates.txt"));
        if (!WriteDuplicates(empty, {})) {
            AError = QStringLiteral("cannot write \"%1\"").arg(empty);
            return ffOutput;
        }
        archive.AddFile(empty, QStringLiteral("dublicates.txt"));
    }
    // Every other file below the folder, by its relative name; links are not followed.
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (name != QLatin1String("Project.son") && name != QLatin1String("dublicates.txt"))
            names << name;
    }
    names.sort();
    for (const QString& name : names)
        archive.AddFile(folder + QLatin1Char('/') + name, name);
    if (!archive.Compress(AName)) {
        AError = archive.ErrorString();
        return archive.WriteFailed() ? ffOutput : ffInput;
    }
    return ffNone;
}

TGR32_CoreProject::TFolderFault TGR32_CoreProject::UnpackFolder(const QString& AName, const QString& AFolder,
                                                                QStringList& ASkipped, QString& AError)
{
    ASkipped.clear();
    if (!QFileInfo(AName).isFile()) {
        AError = QStringLiteral("no such file \"%1\"").arg(AName);
        return ffInput;
    }
    const QDir target(AFolder);
    if (target.exists() && !target.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        AError = QStringLiteral("the folder \"%1\" is not empty").arg(AFolder);
        return ffOutput;
    }
    TZelArchive archive;
    if (!archive.Decompress(AName, AFolder)) {
        AError = archive.ErrorString();
        return archive.WriteFailed() ? ffOutput : ffInput;
    }
    ASkipped = archive.Skipped();
    if (!QFileInfo(target.filePath(QStringLiteral("Project.son"))).isFile()) {
        AError = QStringLiteral("\"%1\" holds no \"Project.son\"").arg(AName);
        return ffInput;
    }
    return ffNone;
}
