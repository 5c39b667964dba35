#pragma once

#include <QByteArray>
#include <QString>

// Packing of a message body for the wire: a 32-bit little-endian unpacked size followed
// directly by one zlib stream (RFC 1950) of exactly that many bytes. No other header.

// Compression levels of the packer; the terminal always packs with PackLevel::Default.
enum class PackLevel { None = 0, Fastest = 1, Default = -1, Max = 9 };

// The largest unpacked size accepted from the wire. The size field comes from the peer, so
// it is checked before any buffer is allocated.
inline constexpr qsizetype kMaxUnpackedSize = 64 * 1024 * 1024;

// Replaces stream by its packed form and returns new size / old size. An empty stream (or
// one too large for the 32-bit size field) returns -1 and is left alone.
double PackStream(QByteArray &stream, PackLevel level = PackLevel::Default);

// Replaces a packed stream by the bytes it carries. Returns false and leaves stream alone
// when the data is short, announces more than kMaxUnpackedSize, is not a valid zlib stream
// or inflates to a size other than the announced one; error then says why.
bool UnpackStream(QByteArray &stream, QString *error = nullptr);
