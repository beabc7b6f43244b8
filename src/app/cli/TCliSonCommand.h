#pragma once

#include <QStringList>

// "son dump FILE" and "son build TEXTFILE OUT": tag trees to readable text and back.
class TCliSonCommand
{
public:
    int Run(const QStringList& AArgs);
    static QString Usage();
};
