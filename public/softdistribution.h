#pragma once

#include "public/collectionex.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One picture of the distribution file: the picture file's bytes as shipped and the format
// its class name gives. The bytes are decoded where the picture is shown (the window layer
// turns them into an image); the record itself needs no graphics library.
class TDistPicture final
{
public:
    enum class TFormat { None, Gif, Jpeg, Bitmap, Png };

    TFormat Format = TFormat::None;
    QByteArray Data; // empty: no picture

    bool IsEmpty() const { return Data.isEmpty(); }
    void Clear();

    // "TGIFImage", "TJPEGImage", "TBitmap" (and "TPngImage"), compared without regard to
    // case; anything else is TFormat::None.
    static TFormat FormatOfClassName(QByteArrayView className);
    // The image format name Qt's readers use ("gif", "jpeg", "bmp", "png"); empty for None.
    static QByteArray ReaderFormat(TFormat format);
};

// The distribution record: everything the broker decides for an installation, read at start
// from "Distribution.dst" in the program folder. File layout (little-endian, no header):
//
//     the 51 fields below in the record encoding            at most 8192 bytes
//     int32 L1, then L1 bytes: the first picture            (format: ImgSoftTitleClassName)
//     int32 L2, then L2 bytes: the second picture           (format: ImgCompTitleClassName)
//
// A picture whose class name is none of the known formats is skipped and stays empty.
class TSoftDistribution final : public TCollectionItemEx
{
public:
    VLM_DECLARE_FIELDS

    // The limit of the encoded record at the start of the file.
    static constexpr qsizetype kMaxRecordSize = 8192;
    // A file larger than this is not a distribution file; it is refused before it is read.
    static constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

    QByteArray AdminUpdateFile;
    QByteArray ClientUpdateFile;
    QByteArray CompanyName;
    QByteArray CompHomepage;
    QByteArray CompShortName;
    qint32 CustPayType = 0;
    QByteArray CustPayUrl;
    QByteArray DataHost;
    QByteArray DataHost2;
    qint32 DataPort = 0;
    qint32 DataPort2 = 0;
    QByteArray ImgCompTitleClassName;
    QByteArray ImgSoftTitleClassName;
    QByteArray ManageUpdateFile;
    QByteArray SoftHelpUrl;
    QByteArray SoftName;
    QByteArray SoftStatement;
    qint32 TickHPort = 0;
    qint32 TickHPort2 = 0;
    qint32 TickHPort3 = 0;
    qint32 TickHPort4 = 0;
    qint32 TickHPort5 = 0;
    qint32 TickPort = 0;
    qint32 TickPort2 = 0;
    qint32 TickPort3 = 0;
    qint32 TickPort4 = 0;
    qint32 TickPort5 = 0;
    QByteArray TradeHost;
    QByteArray TradeHost2;
    QByteArray TradeHost2B;
    QByteArray TradeHost3;
    QByteArray TradeHost3B;
    QByteArray TradeHost4;
    QByteArray TradeHost4B;
    QByteArray TradeHost5;
    QByteArray TradeHost5B;
    QByteArray TradeHostB;
    QByteArray TradeHostName;
    QByteArray TradeHostName2;
    QByteArray TradeHostName3;
    QByteArray TradeHostName4;
    QByteArray TradeHostName5;
    qint32 TradePort = 0;
    qint32 TradePort2 = 0;
    qint32 TradePort3 = 0;
    qint32 TradePort4 = 0;
    qint32 TradePort5 = 0;
    QByteArray UpdateHost;
    qint32 UpdatePort = 0;
    qint32 UserRegType = 0;
    QByteArray UserRegUrl;

    // The first picture (never shown) and the second (the about box).
    TDistPicture ImgSoftTitle;
    TDistPicture ImgCompTitle;

    // Reads the file. A missing or unreadable file throws EFileError, a file that is not a
    // distribution file (record not decodable from its first 8192 bytes, a picture length that
    // is negative or runs past the end, a file ending inside the picture part) throws Exception;
    // the message names the file and the fault. On failure the record keeps its old contents.
    void LoadFromFile(const QString &FileName);
    // The same without exceptions: False and ErrorText on failure.
    bool LoadFromFile(const QString &FileName, QString &ErrorText);

    // The file's bytes from memory (throws Exception as LoadFromFile) and back.
    void LoadFromBytes(const QByteArray &Data);
    QByteArray SaveToBytes() const; // throws Exception when the record exceeds 8192 bytes
    // Writes the file through a temporary file renamed over the old one; throws EFileError
    // when it cannot be written, Exception when the record is too large.
    void SaveToFile(const QString &FileName) const;
};
