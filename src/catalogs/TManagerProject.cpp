/*
 * Keeps the recent-projects list in memory and reads and writes it as a tag-tree file. Loading
 * clamps the depth first, then feeds each stored entry through AddProject. Saving writes the
 * entries oldest first, so loading them back in that order restores the list.
 */
#include "TManagerProject.h"

#include "TZelFile.h"
#include "TZelSon.h"

#include <QFileInfo>

#include <algorithm>

namespace {
// These names must match between SaveSon and LoadSon; renaming one makes files saved earlier load
// as an empty list.
const QString RootName = QStringLiteral("ManagerProject");
const QString DepthTag = QStringLiteral("Depth");
const QString ProjectTag = QStringLiteral("Project");
} // namespace

void TManagerProject::AddProject(const QString& AName)
{
    if (AName.trimmed().isEmpty())
        return;
    // Removing before prepending keeps each path once: with the list [B, a], adding A gives [A,
    // B].
    FList.removeIf([&](const QString& entry) { return entry.compare(AName, Qt::CaseInsensitive) == 0; });
    FList.prepend(AName);
    Trim();
}

void TManagerProject::Refresh()
{
    FList.removeIf([](const QString& entry) { return !TZelFile::ExistFile(entry); });
}

void TManagerProject::SetDepth(int AValue)
{
    FDepth = std::clamp(AValue, MinDepth, MaxDepth);
    Trim();
}

void TManagerProject::Trim()
{
    while (FList.size() > FDepth)
        FList.removeLast();
}

bool TManagerProject::LoadSon(const QString& AName)
{
    // Cleared first, so a failed or foreign file leaves the list empty.
    FList.clear();
    TZelSon son;
    const bool loaded = son.LoadFrom(AName);
    const TZelSonTag* root = son.Root();
    if (loaded && root->Name() == RootName) {
        FName = AName;
        // The depth first, wherever it stands, so that it limits the entries that follow.
        if (const TZelSonTag* depth = root->FindTag(DepthTag)) {
            // The value is clamped while still 64-bit, because converting 5000000000 straight to
            // int would not give 100.
            if (const auto value = TryStrToIntSon(depth->Value()))
                SetDepth(int(std::clamp<int64_t>(*value, MinDepth, MaxDepth)));
        }
        for (const TZelSonTag* tag = root->FirstTag(); tag; tag = tag->Next()) {
            if (tag->Name() == ProjectTag)
                AddProject(tag->Value());
        }
    }
    Refresh();
    return loaded;
}

bool TManagerProject::SaveSon(const QString& AName) const
{
    const QString name = AName.isEmpty() ? FName : AName;
    if (name.isEmpty())
        return false;
    TZelSon son;
    TZelSonTag* root = son.Root();
    root->SetName(RootName);
    root->AddInt(DepthTag, FDepth);
    // Reverse order writes the oldest entry first, matching the prepend in LoadSon.
    for (auto entry = FList.crbegin(); entry != FList.crend(); ++entry)
        root->AddString(ProjectTag, *entry);
    TZelFile::CreateFolder(QFileInfo(name).absolutePath());
    return son.SaveTo(name);
}
