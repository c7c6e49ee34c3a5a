#include "imagelist/ThumbnailExif.h"
#include "support/Exiftool.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// Camera photos, checked against exiftool: the embedded JPEG found is the one exiftool reports,
// the size is the frame's, the orientation the EXIF block's.
TEST(FindEmbeddedThumbnail, AgreesWithExiftoolOnCameraPhotos)
{
    const QString folder = CorpusPath(QStringLiteral("exif/cameras"));
    int withThumbnail = 0;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.jpg")}, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + QLatin1Char('/') + name;
        const QJsonObject tags = ExiftoolTags(path);
        ASSERT_FALSE(tags.isEmpty());
        const int length = tags.value(QStringLiteral("EXIF:ThumbnailLength")).toInt();
        EmbeddedThumbnail found;
        ASSERT_EQ(FindEmbeddedThumbnail(ReadTestFile(path), found), length > 0);
        if (length == 0)
            continue;
        ++withThumbnail;
        EXPECT_EQ(found.jpeg.size(), length);
        EXPECT_TRUE(found.jpeg.startsWith("\xFF\xD8"));
        EXPECT_EQ(found.pictureSize, QSize(tags.value(QStringLiteral("File:ImageWidth")).toInt(),
                                           tags.value(QStringLiteral("File:ImageHeight")).toInt()));
        EXPECT_EQ(found.orientation, std::max(1, tags.value(QStringLiteral("EXIF:Orientation")).toInt()));
    }
    EXPECT_GT(withThumbnail, 10);
}

// Cut short anywhere, or not a JPEG at all, the data gives no thumbnail and no out-of-bounds
// read (ASan watches).
TEST(FindEmbeddedThumbnail, DamagedDataFindsNothing)
{
    const QByteArray photo = ReadTestFile(CorpusPath(QStringLiteral("exif/cameras/Nikon_D70.jpg")));
    EmbeddedThumbnail found;
    ASSERT_TRUE(FindEmbeddedThumbnail(photo, found));
    const qsizetype exifEnd = photo.indexOf(found.jpeg) + found.jpeg.size();
    for (qsizetype length = 0; length < exifEnd + 64; ++length) {
        QByteArray cut(photo.constData(), length); // a copy of exactly that size, for ASan
        EXPECT_FALSE(FindEmbeddedThumbnail(cut, found)) << length;
    }
    QByteArray noMarker = photo;
    noMarker[2] = '\x00';
    EXPECT_FALSE(FindEmbeddedThumbnail(noMarker, found));
    EXPECT_FALSE(FindEmbeddedThumbnail(ReadTestFile(CorpusPath(QStringLiteral("png-suite/basn2c08.png"))), found));
}

} // namespace
