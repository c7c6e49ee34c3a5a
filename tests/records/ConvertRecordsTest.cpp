/*
 * Checks the plain records of a conversion: a default job has normal mode with every optional part
 * pointer null, InitProfile drops every part of a profile while keeping its format and name, and a
 * job hands out its format record only when that record belongs to the job's format.
 */
#include "records/ConvertRecords.h"
#include "imaging/resize/ResizeInfo.h"

#include <gtest/gtest.h>

namespace {

// Default-constructed records, both the job and its result, so a step runs only when a caller sets
// its pointer.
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

// Every part pointer is set beforehand (four of them), so the check after InitProfile shows those
// were cleared, not merely left unset.
TEST(ConvertRecords, InitProfileClearsEveryPartAndKeepsTheRest)
{
    TProfile profile;
    profile.Format = ifTiff;
    profile.Name = QStringLiteral("Web");
    profile.FormatPointer = std::make_shared<TProfileFormatInfo>(TTiffProfileInfo{5, true});
    profile.SizePointer = std::make_shared<TResizeInfo>();
    profile.RenamePointer = std::make_shared<TRenameInfo>();
    profile.BorderPointer = std::make_shared<TBorderInfo>();
    InitProfile(profile);
    EXPECT_EQ(profile.Format, ifTiff);
    EXPECT_EQ(profile.Name, QStringLiteral("Web"));
    EXPECT_FALSE(profile.FormatPointer || profile.SizePointer || profile.WatermarkPointer || profile.CorrectionPointer ||
                 profile.RenamePointer || profile.BorderPointer || profile.CropPointer);
}

// A format record is applied only to the format it belongs to.
TEST(ConvertRecords, AJobTakesOnlyARecordOfItsOwnFormat)
{
    // A PNG record read through a job set to PNG and then to JPEG: the same pointer is returned
    // for the first and nullptr for the second.
    const TFormatInfo png = TPngFormatInfo{};
    TConvertInfo info;
    info.Format = ifPng;
    info.PFormatInfo = &png;
    EXPECT_EQ(info.FormatRecord(), &png);
    info.Format = ifJpg;
    EXPECT_EQ(info.FormatRecord(), nullptr);
}

} // namespace
