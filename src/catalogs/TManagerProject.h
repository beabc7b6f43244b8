#pragma once

#include <QString>
#include <QStringList>

// The list of recently opened projects, most recent first. Paths are compared without regard to case, so a project
// opened again under another spelling moves to the front instead of appearing twice.
//
// File (the user's "Config/Projects.son"): root "ManagerProject", then "Depth" (decimal), then one "Project" per
// entry, from the oldest to the most recent, so reading the entries in file order through AddProject restores the
// list.
//
// Used on the main thread only.
class TManagerProject
{
public:
    static constexpr int DefaultDepth = 5;
    // A depth read from a file is kept in this range, so a damaged or hand-edited file can neither empty the list
    // for good nor make it grow without bound.
    static constexpr int MinDepth = 1;
    static constexpr int MaxDepth = 100;

    // Ignored when AName is empty or blank. Otherwise an entry equal to AName (ignoring case) is removed, AName is
    // put first and the oldest entries are dropped while there are more than Depth().
    void AddProject(const QString& AName);
    // Drops the entries whose file no longer exists.
    void Refresh();
    void Clear() { FList.clear(); }

    // Replaces the list by the file's. True when the file could be read as a tag tree; only a root named
    // "ManagerProject" is taken (and AName remembered), anything else leaves the list empty. Either way Refresh
    // runs afterwards. A "Depth" that is not a number keeps the current depth.
    bool LoadSon(const QString& AName);
    // Writes the file (its folder is made when missing). An empty AName means the file last loaded; false when
    // there is none or the file cannot be written.
    bool SaveSon(const QString& AName = QString()) const;

    int Depth() const { return FDepth; }
    // Limited to MinDepth..MaxDepth; entries beyond the new depth are dropped at once.
    void SetDepth(int AValue);
    const QStringList& List() const { return FList; }
    int Count() const { return int(FList.size()); }
    const QString& Name() const { return FName; }

private:
    void Trim();

    int FDepth = DefaultDepth;
    QStringList FList; // most recent first
    QString FName;
};
