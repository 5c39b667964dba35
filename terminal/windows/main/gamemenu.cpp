/*
 * Turns each section of an INI file into one tools menu entry; a missing file gives an empty list
 * and sets Found to False, which tells it from a file without sections.
 */
#include "terminal/windows/main/gamemenu.h"

#include "public/inifile.h"

#include <QFileInfo>

QList<TObjGame> TObjGame::LoadList(const QString &FileName, bool &Found)
{
    QList<TObjGame> list;
    Found = QFileInfo(FileName).isFile();
    if (!Found)
        return list;
    const TIniFile ini(FileName);
    for (const QByteArray &section : ini.ReadSections()) {
        TObjGame game;
        game.name = ini.ReadString(section, "name", {});
        game.runs = ini.ReadInteger(section, "runs", 1);
        game.exec = ini.ReadString(section, "exec", {});
        list.append(game);
    }
    return list;
}
