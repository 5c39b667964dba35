#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One entry of the tools menu, read from "game.ini": one section per entry, in file order.
struct TObjGame
{
    QByteArray name; // the menu caption (GBK)
    int runs = 1;    // 0 a command line, 1 a program relative to the program folder, 2 a web address
    QByteArray exec;

    static constexpr int MenuItems = 4;

    // The entries of the file; Found is False when the file does not exist.
    static QList<TObjGame> LoadList(const QString &FileName, bool &Found);
};
