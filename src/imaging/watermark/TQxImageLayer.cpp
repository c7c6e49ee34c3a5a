/*
 * Loads a picture file into the layer's bitmap as premultiplied ARGB. When it reaches the thumb
 * size in either direction, it is shrunk to fit that size. The layer's width, height and ratio are
 * then taken from the result.
 */
#include "imaging/watermark/TQxImageLayer.h"

#include "imaging/io/ImageIO.h"
#include "imaging/resize/ScaleToFit.h"
#include "util/FileSystem.h"

void TQxImageLayer::Init()
{
    FBmp = QImage();
}

bool TQxImageLayer::UpdateSrcFile(const QString &fileName)
{
    // A missing file leaves FSrcFile and the bitmap as they were.
    if (RegularFileExists(fileName)) {
        FSrcFile = fileName;
        LoadSourceBitmap();
    }
    return !FBmp.isNull();
}

void TQxImageLayer::LoadSourceBitmap()
{
    if (!RegularFileExists(FSrcFile))
        return;
    WorkImage picture;
    IOContext context;
    // A failed load empties the bitmap but keeps the old width, height and ratio.
    if (!LoadImageFile(FSrcFile, ReadOptions{}, picture, context).ok() || picture.Bitmap.isNull()) {
        FBmp = QImage();
        return;
    }
    // Converted in place: a watermark picture can be large, and a second full copy is not needed.
    FBmp = std::move(picture.Bitmap);
    FBmp.convertTo(QImage::Format_ARGB32_Premultiplied);
    // At or above the thumb size the picture is fitted, so one exactly that size may lose a pixel.
    if (FBmp.width() >= FThumbWidth || FBmp.height() >= FThumbHeight) {
        qint32 width = FBmp.width();
        qint32 height = FBmp.height();
        ScaleToFit(FBmp.width(), FBmp.height(), FThumbWidth, FThumbHeight, width, height);
        FBmp = FBmp.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    FWidth = static_cast<float>(FBmp.width());
    FHeight = static_cast<float>(FBmp.height());
    // SetRatio also recomputes the minimum size from the new bitmap.
    SetRatio(FWidth / FHeight);
}
