/*
 * Turns a distribution record into file bytes and back: the encoded fields first, then two
 * pictures, each behind a four-byte length. Loading checks the file size, reads the whole file and
 * hands the bytes to LoadFromBytes, where one running offset moves from the end of the record
 * through both pictures. Saving appends the same parts in the same order. Nothing in the data
 * marks where a part begins, so both directions must change together.
 */
#include "public/softdistribution.h"

#include "public/exception.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>

void TDistPicture::Clear()
{
    Format = TFormat::None;
    Data.clear();
}

TDistPicture::TFormat TDistPicture::FormatOfClassName(QByteArrayView className)
{
    const auto is = [&](QByteArrayView name) { return className.compare(name, Qt::CaseInsensitive) == 0; };
    if (is("TGIFImage"))
        return TFormat::Gif;
    if (is("TJPEGImage"))
        return TFormat::Jpeg;
    if (is("TBitmap"))
        return TFormat::Bitmap;
    // Both class names give one format, so the name, not Format, is what tells them apart after
    // loading.
    if (is("TPngImage") || is("TPNGObject"))
        return TFormat::Png;
    return TFormat::None;
}

QByteArray TDistPicture::ReaderFormat(TFormat format)
{
    switch (format) {
    case TFormat::Gif: return "gif";
    case TFormat::Jpeg: return "jpeg";
    case TFormat::Bitmap: return "bmp";
    case TFormat::Png: return "png";
    case TFormat::None: break;
    }
    return {};
}

// The encoded record carries no field names, so adding, removing or renaming a field shifts the
// values after it and existing files no longer decode correctly. The two pictures are not listed
// here, which is why they are read and appended separately.
VLM_DEFINE_FIELDS(TSoftDistribution, TCollectionItemEx, VLM_FIELD(AdminUpdateFile), VLM_FIELD(ClientUpdateFile),
                  VLM_FIELD(CompanyName), VLM_FIELD(CompHomepage), VLM_FIELD(CompShortName), VLM_FIELD(CustPayType),
                  VLM_FIELD(CustPayUrl), VLM_FIELD(DataHost), VLM_FIELD(DataHost2), VLM_FIELD(DataPort),
                  VLM_FIELD(DataPort2), VLM_FIELD(ImgCompTitleClassName), VLM_FIELD(ImgSoftTitleClassName),
                  VLM_FIELD(ManageUpdateFile), VLM_FIELD(SoftHelpUrl), VLM_FIELD(SoftName), VLM_FIELD(SoftStatement),
                  VLM_FIELD(TickHPort), VLM_FIELD(TickHPort2), VLM_FIELD(TickHPort3), VLM_FIELD(TickHPort4),
                  VLM_FIELD(TickHPort5), VLM_FIELD(TickPort), VLM_FIELD(TickPort2), VLM_FIELD(TickPort3),
                  VLM_FIELD(TickPort4), VLM_FIELD(TickPort5), VLM_FIELD(TradeHost), VLM_FIELD(TradeHost2),
                  VLM_FIELD(TradeHost2B), VLM_FIELD(TradeHost3), VLM_FIELD(TradeHost3B), VLM_FIELD(TradeHost4),
                  VLM_FIELD(TradeHost4B), VLM_FIELD(TradeHost5), VLM_FIELD(TradeHost5B), VLM_FIELD(TradeHostB),
                  VLM_FIELD(TradeHostName), VLM_FIELD(TradeHostName2), VLM_FIELD(TradeHostName3),
                  VLM_FIELD(TradeHostName4), VLM_FIELD(TradeHostName5), VLM_FIELD(TradePort), VLM_FIELD(TradePort2),
                  VLM_FIELD(TradePort3), VLM_FIELD(TradePort4), VLM_FIELD(TradePort5), VLM_FIELD(UpdateHost),
                  VLM_FIELD(UpdatePort), VLM_FIELD(UserRegType), VLM_FIELD(UserRegUrl))

namespace {

constexpr qsizetype kLengthField = 4;

// Reads one picture (length field and bytes) at pos; a picture of an unknown format is
// skipped. Throws on a missing length, a negative one or one beyond the end of the data.
void ReadPicture(const QByteArray &data, qsizetype &pos, const char *which, const QByteArray &className,
                 TDistPicture &picture)
{
    picture.Clear();
    if (data.size() - pos < kLengthField)
        throw Exception(QStringLiteral("the file ends before the length of the %1 picture (offset %2)")
                            .arg(QLatin1StringView(which))
                            .arg(pos));
    const qint32 length = qFromLittleEndian<qint32>(data.constData() + pos);
    pos += kLengthField;
    // This must come before the next check: a length of -1 would pass it as smaller than the
    // remainder, and pos would then move backwards.
    if (length < 0)
        throw Exception(
            QStringLiteral("the %1 picture has the invalid length %2").arg(QLatin1StringView(which)).arg(length));
    // With 110 bytes of data and pos at 104, a length of 6 is accepted and 7 throws. Comparing
    // with the remainder avoids adding an unchecked length to pos.
    if (length > data.size() - pos)
        throw Exception(QStringLiteral("the %1 picture announces %2 bytes but only %3 remain")
                            .arg(QLatin1StringView(which))
                            .arg(length)
                            .arg(data.size() - pos));
    picture.Format = TDistPicture::FormatOfClassName(className);
    if (picture.Format != TDistPicture::TFormat::None)
        picture.Data = data.mid(pos, length);
    // Also done for an unknown format, otherwise the second picture's length would be read from
    // inside the first picture.
    pos += length;
}

void AppendPicture(QByteArray &out, const TDistPicture &picture)
{
    // A picture without a known format is written as length 0 even if Data holds bytes. Format
    // itself is not stored: a later load derives it from the class name field, so the two have to
    // agree.
    const QByteArray &bytes = picture.Format == TDistPicture::TFormat::None ? QByteArray() : picture.Data;
    char length[kLengthField];
    qToLittleEndian<qint32>(static_cast<qint32>(bytes.size()), length);
    out.append(length, kLengthField);
    out.append(bytes);
}

} // namespace

void TSoftDistribution::LoadFromBytes(const QByteArray &Data)
{
    // Decoded into a scratch record first, so a bad file leaves this one as it was.
    TSoftDistribution loaded;
    qsizetype used = 0;
    // The decoder sees at most 8192 bytes: all of a 300-byte file, but only the first 8192 of a
    // 20000-byte one. That range may already include picture bytes; used tells where the record
    // really ended.
    const qsizetype head = std::min(Data.size(), kMaxRecordSize);
    if (head == 0 || !loaded.ReadObjectFromBuf(Data.constData(), head, used))
        throw Exception(QStringLiteral("the record cannot be decoded from the first %1 bytes").arg(head));
    qsizetype pos = used;
    // The ImgSoftTitle picture comes first in the file, although its class name field follows the
    // other one in the record.
    ReadPicture(Data, pos, "first", loaded.ImgSoftTitleClassName, loaded.ImgSoftTitle);
    ReadPicture(Data, pos, "second", loaded.ImgCompTitleClassName, loaded.ImgCompTitle);
    *this = loaded; // fields and pictures; the record stays free-standing
}

void TSoftDistribution::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
    // Exactly 64 MiB still passes.
    if (file.size() > kMaxFileSize)
        throw Exception(QStringLiteral("\"%1\" is not a distribution file: %2 bytes").arg(FileName).arg(file.size()));
    const QByteArray data = file.readAll();
    // readAll reports no failure itself; without this test a broken read would look like a
    // truncated file.
    if (file.error() != QFileDevice::NoError)
        throw EFileError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, file.errorString()));
    try {
        // Only decoding errors get the file name added here; open and read failures are thrown
        // outside the try block and keep their type.
        LoadFromBytes(data);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("\"%1\" is not a valid distribution file: %2").arg(FileName, e.Message()));
    }
}

bool TSoftDistribution::LoadFromFile(const QString &FileName, QString &ErrorText)
{
    try {
        LoadFromFile(FileName);
        return true;
    } catch (const Exception &e) {
        ErrorText = e.Message();
        return false;
    }
}

QByteArray TSoftDistribution::SaveToBytes() const
{
    QByteArray out = Encode();
    // Tested before the pictures are appended, because the limit covers the record alone. A larger
    // record could not be loaded again.
    if (out.size() > kMaxRecordSize)
        throw Exception(
            QStringLiteral("the distribution record takes %1 bytes, more than %2").arg(out.size()).arg(kMaxRecordSize));
    AppendPicture(out, ImgSoftTitle);
    AppendPicture(out, ImgCompTitle);
    return out;
}

void TSoftDistribution::SaveToFile(const QString &FileName) const
{
    // Encoding comes before the file is opened, so an oversized record throws without touching the
    // disk.
    const QByteArray data = SaveToBytes();
    QSaveFile file(FileName);
    // The commit runs only after a complete write; if an earlier step fails, QSaveFile discards
    // its temporary file and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, file.errorString()));
}
