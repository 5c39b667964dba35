// libs: vlm_public Qt6::Gui
// "Distribution.dst" of any bytes with its two pictures: the file is read or refused with a
// reason, a file that was read writes back to bytes that read the same, and its pictures go
// through the image readers as the about box shows them, with the size of what is decoded
// bounded.
#include "public/exception.h"
#include "public/softdistribution.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray Picture(const char *Format)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, Format);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    vlmfuzz::Quiet();
    QImageReader::setAllocationLimit(64); // megabytes per decoded picture
    vlmfuzz::WriteSeeds([] {
        std::vector<QByteArray> seeds;
        const struct
        {
            const char *cls;
            const char *format;
        } kinds[] = {{"TJPEGImage", "jpeg"}, {"TBitmap", "bmp"}, {"TPngImage", "png"}, {"TGIFImage", "png"}};
        for (const auto &k : kinds) {
            TSoftDistribution d;
            d.SoftName = "Velmora";
            d.TradeHost = "127.0.0.1";
            d.TradePort = 4791;
            d.ImgCompTitle.Format = TDistPicture::FormatOfClassName(k.cls);
            d.ImgCompTitle.Data = Picture(k.format);
            d.ImgCompTitleClassName = k.cls;
            seeds.push_back(d.SaveToBytes());
        }
        return seeds;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    TSoftDistribution d;
    try {
        d.LoadFromBytes(vlmfuzz::Bytes(data, size));
    } catch (const Exception &e) {
        vlmfuzz::Check(!e.Message().isEmpty(), "a refused file without a reason");
        return 0;
    }
    try {
        const QByteArray again = d.SaveToBytes();
        TSoftDistribution back;
        back.LoadFromBytes(again);
        vlmfuzz::Check(back.SaveToBytes() == again, "the file reads back differently");
    } catch (const Exception &) {
        // a record above 8192 bytes when written: refused, as it should be
    }
    for (const TDistPicture *p : {&d.ImgSoftTitle, &d.ImgCompTitle}) {
        if (p->IsEmpty())
            continue;
        // The image libraries write their complaints about a damaged picture straight to the
        // error output; it is closed while they read (a sanitizer report still stops the run).
        static const int errorOutput = ::dup(2);
        static const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(nowhere, 2);
        QImage image;
        image.loadFromData(p->Data, TDistPicture::ReaderFormat(p->Format).constData());
        ::dup2(errorOutput, 2);
    }
    return 0;
}
