#pragma once

#include <QMainWindow>

// The editor's main window. It will own the project view, menus, tool strips and panels.
class TWPlimsorMain : public QMainWindow
{
    Q_OBJECT
public:
    explicit TWPlimsorMain(QWidget* AParent = nullptr);
};
