#include "public/streampack.h"

#include <QtEndian>

#include <cstdint>
#include <limits>
#include <zlib.h>

namespace {

constexpr qsizetype kSizeField = 4;

// deflate never packs better than about 1032:1, so an announced size far above that bound
// for the data at hand is a lie that needs no buffer to be found out.
constexpr qint64 kMaxInflateRatio = 1040;

bool Fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Setting up a deflate state allocates and clears a few hundred kilobytes, which costs far more
// than packing a small message; each thread keeps one state for the default level and resets it.
class DefaultDeflater final
{
public:
    DefaultDeflater() { m_ok = deflateInit(&m_zs, Z_DEFAULT_COMPRESSION) == Z_OK; }
    ~DefaultDeflater()
    {
        if (m_ok)
            deflateEnd(&m_zs);
    }
    DefaultDeflater(const DefaultDeflater &) = delete;
    DefaultDeflater &operator=(const DefaultDeflater &) = delete;

    // The same bytes as compress2 at the default level.
    bool Pack(const Bytef *in, uLong n, Bytef *out, uLongf &outLen)
    {
        if (!m_ok || deflateReset(&m_zs) != Z_OK)
            return false;
        m_zs.next_in = const_cast<Bytef *>(in);
        m_zs.avail_in = static_cast<uInt>(n);
        m_zs.next_out = out;
        m_zs.avail_out = static_cast<uInt>(outLen);
        if (deflate(&m_zs, Z_FINISH) != Z_STREAM_END)
            return false;
        outLen = m_zs.total_out;
        return true;
    }

private:
    z_stream m_zs{};
    bool m_ok = false;
};

// The same for unpacking: setting up an inflate state allocates its window and tables, so each
// thread keeps one and resets it for every message.
class Inflater final
{
public:
    Inflater() { m_ok = inflateInit(&m_zs) == Z_OK; }
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&m_zs);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    // A state ready for a new stream, or nullptr.
    z_stream *Begin()
    {
        if (!m_ok || inflateReset(&m_zs) != Z_OK)
            return nullptr;
        return &m_zs;
    }

private:
    z_stream m_zs{};
    bool m_ok = false;
};

} // namespace

double PackStream(QByteArray &stream, PackLevel level)
{
    const qsizetype n = stream.size();
    if (n == 0 || static_cast<quint64>(n) > std::numeric_limits<quint32>::max())
        return -1;

    uLongf packedLen = compressBound(static_cast<uLong>(n));
    QByteArray out(kSizeField + static_cast<qsizetype>(packedLen), Qt::Uninitialized);
    Bytef *dest = reinterpret_cast<Bytef *>(out.data() + kSizeField);
    const Bytef *src = reinterpret_cast<const Bytef *>(stream.constData());
    if (level == PackLevel::Default && packedLen <= std::numeric_limits<uInt>::max()) {
        thread_local DefaultDeflater deflater;
        if (!deflater.Pack(src, static_cast<uLong>(n), dest, packedLen))
            return -1;
    } else if (compress2(dest, &packedLen, src, static_cast<uLong>(n), static_cast<int>(level)) != Z_OK) {
        return -1;
    }
    qToLittleEndian<quint32>(static_cast<quint32>(n), out.data());
    out.truncate(kSizeField + static_cast<qsizetype>(packedLen));
    stream = std::move(out);
    return static_cast<double>(stream.size()) / static_cast<double>(n);
}

bool UnpackStream(QByteArray &stream, QString *error)
{
    if (stream.size() < kSizeField)
        return Fail(error, QStringLiteral("Packed data too short: %1 bytes, no size field").arg(stream.size()));
    const quint32 announced = qFromLittleEndian<quint32>(stream.constData());
    if (announced > static_cast<quint64>(kMaxUnpackedSize))
        return Fail(error,
                    QStringLiteral("Packed data announces %1 bytes, more than the limit of %2")
                        .arg(announced)
                        .arg(kMaxUnpackedSize));
    const qsizetype packedLen = stream.size() - kSizeField;
    if (static_cast<qint64>(announced) > packedLen * kMaxInflateRatio + 64)
        return Fail(error,
                    QStringLiteral("Packed data announces %1 bytes but holds only %2 packed bytes")
                        .arg(announced)
                        .arg(packedLen));

    if (static_cast<quint64>(packedLen) > std::numeric_limits<uInt>::max())
        return Fail(error, QStringLiteral("Packed data too large: %1 bytes").arg(packedLen));

    thread_local Inflater inflater;
    z_stream *state = inflater.Begin();
    if (!state)
        return Fail(error, QStringLiteral("Unpacking failed: zlib could not start"));
    z_stream &zs = *state;

    QByteArray out(static_cast<qsizetype>(announced), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(stream.data() + kSizeField);
    zs.avail_in = static_cast<uInt>(packedLen);
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = announced;
    int rc = inflate(&zs, Z_FINISH);
    if (rc != Z_STREAM_END && zs.avail_out == 0 && rc != Z_DATA_ERROR && rc != Z_MEM_ERROR) {
        // The buffer is full: the stream must end here, with no byte more.
        unsigned char extra = 0;
        zs.next_out = &extra;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
        if (zs.avail_out == 0) {
            return Fail(error,
                        QStringLiteral("Packed data inflates to more than the announced %1 bytes").arg(announced));
        }
    }
    const uLong produced = zs.total_out;
    const char *msg = zs.msg; // a static text of zlib's

    if (rc == Z_STREAM_END) {
        if (produced != announced)
            return Fail(error,
                        QStringLiteral("Packed data inflates to %1 bytes, announced %2").arg(produced).arg(announced));
        stream = std::move(out);
        return true;
    }
    if (rc == Z_DATA_ERROR)
        return Fail(
            error,
            QStringLiteral("Packed data is corrupt: %1").arg(QString::fromLatin1(msg ? msg : "invalid zlib stream")));
    return Fail(
        error,
        QStringLiteral("Packed data ends before its zlib stream does (%1 of %2 bytes)").arg(produced).arg(announced));
}
