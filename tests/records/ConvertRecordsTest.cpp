#include "records/ConvertRecords.h"

#include <gtest/gtest.h>

namespace {

TEST(ConvertRecords, ANewJobSwitchesOffEveryOptionalStep)
{
    const TConvertInfo info;
    EXPECT_EQ(info.ConvertMode, cmNormalMode);
    EXPECT_FALSE(info.InOneDoc);
    EXPECT_EQ(info.PFormatInfo, nullptr);
    EXPECT_EQ(info.PSizeInfo, nullptr);
    EXPECT_EQ(info.PRotate, nullptr);
    EXPECT_EQ(info.PWMInfo, nullptr);
    EXPECT_EQ(info.PCorrect, nullptr);
    EXPECT_EQ(info.PBorder, nullptr);
    EXPECT_EQ(info.PCrop, nullptr);
    EXPECT_EQ(info.Progress, nullptr);
    EXPECT_EQ(info.lbl_FileName, nullptr);
    const TConvertReturnInfo result;
    EXPECT_EQ(result.Converted, 0);
    EXPECT_EQ(result.Total, 0);
}

TEST(ConvertRecords, InitProfileClearsEveryPointerAndKeepsTheRest)
{
    int dummy = 0;
    TProfile profile;
    profile.Format = ifTiff;
    profile.Name = QStringLiteral("Web");
    profile.FormatPointer = profile.WatermarkPointer = profile.CorrectionPointer = &dummy;
    profile.RenamePointer = profile.BorderPointer = profile.CropPointer = &dummy;
    profile.SizePointer = reinterpret_cast<TResizeInfo *>(&dummy);
    InitProfile(profile);
    EXPECT_EQ(profile.Format, ifTiff);
    EXPECT_EQ(profile.Name, QStringLiteral("Web"));
    for (const void *p : std::initializer_list<const void *>{profile.FormatPointer, profile.SizePointer, profile.WatermarkPointer,
                          profile.CorrectionPointer, profile.RenamePointer, profile.BorderPointer, profile.CropPointer})
        EXPECT_EQ(p, nullptr);
}

} // namespace
