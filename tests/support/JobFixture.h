#pragma once

// A fixture for tests that run whole conversion jobs on the engine: a source folder, a
// destination folder, the program-wide resize manager, a scripted user and the engine.

#include "engine/TQxImageManager.h"
#include "imaging/io/ImageIO.h"
#include "imaging/io/OutputPreparation.h"
#include "imaging/resize/TQxResizeManager.h"
#include "support/FakePrompts.h"
#include "support/TestImages.h"
#include "util/UnitUtility.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <deque>

class JobFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ForceFolders(in(QString())));
        ASSERT_TRUE(ForceFolders(out(QString())));
        SetResizeManagerInstance(&resize_);
    }
    void TearDown() override { SetResizeManagerInstance(nullptr); }

    QString in(const QString &name) const { return dir_.path() + QStringLiteral("/in/") + name; }
    QString out(const QString &name) const { return dir_.path() + QStringLiteral("/out/") + name; }

    // A source picture in the source folder, in the format its name's extension says.
    QString picture(const QString &name, QSize size = QSize(40, 30), QImage::Format format = QImage::Format_RGB32)
    {
        WorkImage image;
        image.Bitmap = TestPattern(size.width(), size.height(), format);
        IOContext context;
        EXPECT_TRUE(SaveImageFile(in(name), image, context).ok());
        return in(name);
    }

    // A per-file job writing each source to the destination folder under its own name.
    TConvertInfo perFileJob(const QStringList &sources, const TFormatInfo &record)
    {
        TConvertInfo info;
        info.DesFolder = out(QString());
        info.SrcFiles = sources;
        for (const QString &source : sources)
            info.DesFiles << out(ExtractFileTitle(source) + u'.' + GetFormatExt(FormatOf(record)));
        info.ImageCount = int(sources.size());
        info.Format = FormatOf(record);
        info.PFormatInfo = &records_.emplace_back(record);
        return info;
    }
    // One document named `name` of every source.
    TConvertInfo documentJob(const QStringList &sources, const TFormatInfo &record,
                             const QString &name = QStringLiteral("Album"))
    {
        TConvertInfo info = perFileJob(sources, record);
        info.DesFiles.clear();
        info.InOneDoc = true;
        info.EdtName = name;
        return info;
    }

    QTemporaryDir dir_;
    std::deque<TFormatInfo> records_; // the jobs' format records, where their addresses stay put
    TQxResizeManager resize_;
    FakePrompts prompts_;
    TQxImageManager engine_{prompts_};
};
