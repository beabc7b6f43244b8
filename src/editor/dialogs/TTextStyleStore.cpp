#include "TTextStyleStore.h"

#include "TGR32_CoreProject.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TGR32_TextCollection.h"
#include "TGR32_TextLayer.h"
#include "TManagerFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString StyleFolder = QStringLiteral("Text");
const QString StyleFileName = QStringLiteral("Text.son");

// Reads one file into a collection of its own, so that a file failing half-way adds nothing.
bool ReadFile(const QString& AFile, TGR32_TextCollection& AInto)
{
    TGR32_TextCollection part;
    if (!part.LoadSon(AFile, true))
        return false;
    for (int i = 0; i < part.GetCount(); ++i)
        AInto.Add(part.Item(i));
    return true;
}

// The user's file read into ACollection: true when it does not exist yet or reads; false when it exists but is
// damaged, so that it is never written over.
bool ReadUserFile(const QString& AFile, TGR32_TextCollection& ACollection)
{
    ACollection.Clear();
    return !QFileInfo::exists(AFile) || ReadFile(AFile, ACollection);
}

bool WriteUserFile(const QString& AFile, const TGR32_TextCollection& ACollection)
{
    if (AFile.isEmpty())
        return false;
    const QFileInfo info(AFile);
    // A file the user made read-only stays as it is (the atomic write would replace it all the same).
    if (info.exists() && !info.isWritable())
        return false;
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    return ACollection.SaveSon(AFile);
}

} // namespace

QStringList TTextStyleStore::StyleFiles()
{
    QStringList files;
    const TManagerFolder& folders = TManagerFolder::Global();
    for (const TManagerFolderFlag roots : {TManagerFolderFlag(mffBase), TManagerFolderFlag(mffAdvance)}) {
        QStringList dirs;
        folders.EnumPath(dirs, StyleFolder, roots | mffRootFolder | mffSubFolder | mffRecursive);
        for (const QString& dir : dirs) {
            const QString file = QDir(dir).filePath(StyleFileName);
            if (QFileInfo(file).isFile() && !files.contains(file))
                files << file;
        }
    }
    return files;
}

QString TTextStyleStore::UserFile()
{
    const QString file =
        TManagerFolder::Global().PathCollapse(StyleFolder + QLatin1Char('/') + StyleFileName, mffAdvance | mffOverride);
    // Without a user root the name comes back relative: there is nowhere to write.
    return QFileInfo(file).isAbsolute() ? file : QString();
}

bool TTextStyleStore::IsBaseFile(const QString& AFile)
{
    const TManagerFolder& folders = TManagerFolder::Global();
    return folders.CheckPath(AFile, mffBase) && !folders.CheckPath(AFile, mffAdvance);
}

std::vector<TTextStyleStore::TEntry> TTextStyleStore::Load(TGR32_TextCollection& ACollection, QStringList* AFailed)
{
    ACollection.Clear();
    std::vector<TEntry> entries;
    for (const QString& file : StyleFiles()) {
        const int first = ACollection.GetCount();
        if (!ReadFile(file, ACollection)) {
            if (AFailed)
                *AFailed << file;
            continue;
        }
        const bool base = IsBaseFile(file);
        for (int i = first; i < ACollection.GetCount(); ++i)
            entries.push_back({ACollection.Item(i), file, base});
    }
    return entries;
}

int TTextStyleStore::FindSame(const std::vector<TEntry>& AEntries, const TGR32_Text& AText,
                              const TGR32_SoftShadow* AShadow)
{
    for (size_t i = 0; i < AEntries.size(); ++i)
        if (AText.isSameStyle(AEntries[i].Style, AShadow))
            return int(i);
    return -1;
}

const TGR32_SoftShadow* TTextStyleStore::VisibleShadow(const TGR32_TextLayer& ALayer)
{
    const TGR32_SoftShadow* shadow = ALayer.GetShadow();
    return shadow && shadow->Enable() ? shadow : nullptr;
}

bool TTextStyleStore::Apply(TGR32_TextLayer& ALayer, const TGR32_Text& AStyle)
{
    if (ALayer.Lock() || ALayer.Deleted())
        return false;
    TGR32_CoreProject* project = ALayer.Project();
    if (project)
        project->BeginUpdate();
    {
        TGR32_HistoryChange change(ALayer.History());
        if (const TGR32_SoftShadow* shadow = AStyle.Shadow())
            ALayer.Shadow().Assign(shadow);
        else
            ALayer.Shadow().SetEnable(false);
        // The style as the text takes it: its shadow object stays as it was (none, or one that follows the layer's).
        TGR32_Text style;
        style.AssignStyle(&AStyle);
        TGR32_Text& text = ALayer.Text();
        if (text.Shadow())
            style.CreateShadow()->Assign(&ALayer.Shadow());
        else
            style.FreeShadow();
        text.AssignStyle(&style);
        change.Commit();
    }
    if (project)
        project->EndUpdate(false);
    return true;
}

bool TTextStyleStore::SaveStyle(const TGR32_TextLayer& ALayer)
{
    const QString file = UserFile();
    TGR32_TextCollection collection;
    if (file.isEmpty() || !ReadUserFile(file, collection))
        return false;
    // A copy carries the layer's shadow into the file: the layer's own text is never touched. A shadow that is off
    // is stored as none, as applying a style without one switches the layer's off, so the style is found again.
    TGR32_Text style;
    style.Assign(&ALayer.Text());
    if (const TGR32_SoftShadow* shadow = VisibleShadow(ALayer))
        style.CreateShadow()->Assign(shadow);
    else
        style.FreeShadow();
    collection.Add(&style);
    return WriteUserFile(file, collection);
}

bool TTextStyleStore::DeleteStyle(const std::vector<TEntry>& AEntries, int AExcept)
{
    if (AExcept < 0 || AExcept >= int(AEntries.size()) || AEntries[size_t(AExcept)].Base)
        return false;
    const QString file = UserFile();
    TGR32_TextCollection check;
    if (file.isEmpty() || !ReadUserFile(file, check))
        return false;
    TGR32_TextCollection kept;
    QStringList merged;
    for (size_t i = 0; i < AEntries.size(); ++i) {
        const TEntry& entry = AEntries[i];
        if (entry.Base)
            continue;
        if (!merged.contains(entry.File))
            merged << entry.File;
        if (int(i) != AExcept)
            kept.Add(entry.Style);
    }
    if (!WriteUserFile(file, kept))
        return false;
    // The other user files are in the user's file now: read again they would show their styles twice.
    const QString written = QFileInfo(file).absoluteFilePath();
    for (const QString& other : merged) {
        if (QFileInfo(other).absoluteFilePath() == written)
            continue;
        const QString backup = other + QStringLiteral(".bak");
        QFile::remove(backup);
        QFile::rename(other, backup);
    }
    return true;
}
