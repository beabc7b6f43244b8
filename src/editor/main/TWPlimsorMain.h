#pragma once

#include <QMainWindow>

class TGR32_ZelProjectView;

// The editor's main window. It owns the project view (its central area); menus, tool strips and panels follow.
class TWPlimsorMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TWPlimsorMain(QWidget* AParent = nullptr);
    ~TWPlimsorMain() override;

    TGR32_ZelProjectView& ProjectView() const { return *FProjectView; }

    // Reads the marker theme ("Marker/Classic") and the cursor theme ("Cursor/Standart") of the installation's data
    // folder and gives them to the project view. Missing themes leave simple drawn handles and system cursors.
    void InitThemes();
    // Opens a project file and shows its first page fitted to the window; a failure is reported in a message box
    // (unless AQuiet) and leaves an empty project.
    bool OpenProject(const QString& AFileName, bool AQuiet = false);

private:
    TGR32_ZelProjectView* FProjectView = nullptr;
};
