/*
 * Checks how the stored bytes of a distribution picture become an image. Pictures are encoded in
 * memory by Saved, or taken from kGif, put into a TDistPicture together with a format and given to
 * DecodeDistPicture. What comes back is judged by its size, or by a null image and its error text.
 * The last test first sends the picture through SaveToBytes and LoadFromBytes of a
 * TSoftDistribution.
 */
#include "public/gui/distpicture.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

QByteArray Saved(const QImage &image, const char *format)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The smallest GIF: 1 x 1, one transparent pixel (Qt writes no GIF, so it is spelled out).
const QByteArray kGif =
    QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");

TEST(DistPicture, EveryFormatIsReadByItsReader)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    const struct
    {
        TDistPicture::TFormat format;
        QByteArray data;
        QSize size;
    } cases[] = {
        {TDistPicture::TFormat::Jpeg, Saved(image, "JPG"), QSize(4, 3)},
        {TDistPicture::TFormat::Bitmap, Saved(image, "BMP"), QSize(4, 3)},
        {TDistPicture::TFormat::Png, Saved(image, "PNG"), QSize(4, 3)},
        {TDistPicture::TFormat::Gif, kGif, QSize(1, 1)},
    };
    for (const auto &c : cases) {
        // Saved does not look at the result of save, so a format Qt cannot write would show here
        // as empty data.
        ASSERT_FALSE(c.data.isEmpty());
        TDistPicture picture;
        picture.Format = c.format;
        picture.Data = c.data;
        QString error;
        const QImage decoded = DecodeDistPicture(picture, &error);
        // The size holds for JPEG too, which is lossy and need not give back the exact colours.
        EXPECT_EQ(decoded.size(), c.size)
            << TDistPicture::ReaderFormat(c.format).constData() << " " << error.toStdString();
    }
}

TEST(DistPicture, RejectedDataGivesANullImageAndAnError)
{
    TDistPicture picture;
    picture.Format = TDistPicture::TFormat::Jpeg;
    picture.Data = "this is no jpeg";
    QString error;
    EXPECT_TRUE(DecodeDistPicture(picture, &error).isNull());
    EXPECT_FALSE(error.isEmpty());

    // Bytes of one format under the class name of another are not guessed at.
    picture.Format = TDistPicture::TFormat::Bitmap;
    picture.Data = kGif;
    // The error may still hold the text of the JPEG failure, so only the null image counts here.
    EXPECT_TRUE(DecodeDistPicture(picture, &error).isNull());

    EXPECT_TRUE(DecodeDistPicture(TDistPicture()).isNull());
}

TEST(DistPicture, PicturesOfALoadedFileAreShown)
{
    QImage image(8, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    TSoftDistribution written;
    written.ImgCompTitleClassName = "TJPEGImage";
    written.ImgCompTitle.Format = TDistPicture::TFormat::Jpeg;
    written.ImgCompTitle.Data = Saved(image, "JPG");
    TSoftDistribution read;
    read.LoadFromBytes(written.SaveToBytes());
    // ImgSoftTitle was never filled, so it comes back from the file as a null image.
    EXPECT_TRUE(DecodeDistPicture(read.ImgSoftTitle).isNull());
    EXPECT_EQ(DecodeDistPicture(read.ImgCompTitle).size(), QSize(8, 2));
}

} // namespace
