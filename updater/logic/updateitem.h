#pragma once

#include "public/collectionex.h"

// One file of the update list: where it lies on the server, where it goes in the installation
// and the MD5 of its current version. FileSize, NeedRestart and Version travel with the list
// and are not used by the updater.
class TUpdateItem final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS
    QByteArray CheckSum; // MD5, hexadecimal, either case
    QByteArray DesPath;  // target folder below the program folder, may be empty
    QByteArray FileName; // the same name on the server and locally
    qint32 FileSize = 0;
    qint32 NeedRestart = 0;
    QByteArray SourcePath; // folder of the file on the server
    QByteArray Version;
};

// The update list: TUpdateItem records back to back, no header, no count.
class TUpdateItems final : public TCollectionOf<TUpdateItem, TCollectionEx>
{};
