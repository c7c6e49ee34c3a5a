// How the step records reach the job: only the steps asked for, and the rotation by source name.
#include "cli/StepRecords.h"

#include <gtest/gtest.h>

namespace {

// A default StepOptions asks for no step, so AttachTo leaves each of the five job pointers null.
TEST(StepRecords, AStepNotAskedForLeavesItsPointerEmpty)
{
    TConvertInfo info;
    info.SrcFiles = {"/p/a.jpg"};
    StepRecords records{StepOptions{}};
    records.AttachTo(info);
    EXPECT_EQ(info.PRotate, nullptr);
    EXPECT_EQ(info.PCorrect, nullptr);
    EXPECT_EQ(info.PBorder, nullptr);
    EXPECT_EQ(info.PCrop, nullptr);
    EXPECT_EQ(info.PWMInfo, nullptr);
}

TEST(StepRecords, EveryStepAskedForIsAttached)
{
    StepOptions steps;
    // Every kind of step is set, both watermarks, the shadow and a manual crop included, so each
    // attached pointer can be checked in one job.
    steps.rotate = 90;
    steps.correction = TCorrectionInfo{.Brightness = 12};
    steps.border = TBorderInfo{.Left = 3, .ApplyBorder = true};
    steps.crop = TCropManualInfo{1, 2, 30, 40};
    steps.textWatermark.emplace();
    steps.textWatermark->TextInfo.Text = QStringList{"Velmoz"};
    steps.textShadow = TShadowInfo{.Angle = 90};
    steps.imageWatermark.emplace();
    steps.imageWatermark->ImageFileName = QStringLiteral("/p/logo.png");

    TConvertInfo info;
    // Names as the sources were collected, letter case and a doubled separator included.
    info.SrcFiles = {"/p/a.jpg", "/p/B.JPG", "/p//c.png"};
    StepRecords records(steps);
    records.AttachTo(info);

    ASSERT_NE(info.PRotate, nullptr);
    // The rotation is stored per source, one entry for each collected name.
    ASSERT_EQ(info.PRotate->InfoList.size(), info.SrcFiles.size()) << "one entry per source";
    for (const QString &source : info.SrcFiles)
        EXPECT_EQ(info.PRotate->AngleFor(source), 90.0f) << source.toStdString();
    // The lookup is exact: /p/b.jpg differs from the collected /p/B.JPG in letter case, so it
    // finds no entry and gets 0.
    EXPECT_EQ(info.PRotate->AngleFor(QStringLiteral("/p/b.jpg")), 0.0f) << "looked up exactly as collected";

    ASSERT_NE(info.PCorrect, nullptr);
    EXPECT_EQ(info.PCorrect->Brightness, 12);
    // A border that was asked for is still not attached through PBorder.
    EXPECT_EQ(info.PBorder, nullptr) << "the border is the job's own record";
    ASSERT_NE(info.PCrop, nullptr);
    // Only the manual crop was set, so PCropAuto must stay null.
    EXPECT_EQ(info.PCrop->PCropAuto, nullptr) << "an automatic crop would win over the manual one";
    ASSERT_NE(info.PCrop->PCropManual, nullptr);
    EXPECT_EQ(info.PCrop->PCropManual->Width, 30);

    ASSERT_NE(info.PWMInfo, nullptr);
    ASSERT_NE(info.PWMInfo->TwmInfo, nullptr);
    EXPECT_EQ(info.PWMInfo->TwmInfo->TextInfo.Text, QStringList{"Velmoz"});
    ASSERT_NE(info.PWMInfo->TwmInfo->Shadow, nullptr) << "the shadow asked for hangs on the text watermark";
    EXPECT_EQ(info.PWMInfo->TwmInfo->Shadow->Angle, 90);
    ASSERT_NE(info.PWMInfo->IwmInfo, nullptr);
    EXPECT_EQ(info.PWMInfo->IwmInfo->ImageFileName, QStringLiteral("/p/logo.png"));
}

TEST(StepRecords, OneWatermarkOrCropKindAloneAttachesOnlyThatPart)
{
    StepOptions steps;
    steps.imageWatermark.emplace();
    // A crop ratio alone fills PCropAuto and leaves PCropManual null, the opposite of the manual
    // crop above.
    steps.cropRatio = TCropAutoInfo{};
    TConvertInfo info;
    StepRecords records(steps);
    records.AttachTo(info);
    ASSERT_NE(info.PWMInfo, nullptr);
    EXPECT_EQ(info.PWMInfo->TwmInfo, nullptr);
    EXPECT_NE(info.PWMInfo->IwmInfo, nullptr);
    ASSERT_NE(info.PCrop, nullptr);
    EXPECT_NE(info.PCrop->PCropAuto, nullptr);
    EXPECT_EQ(info.PCrop->PCropManual, nullptr);

    // The second record set is attached to the same info, which still holds the first set's
    // pointers; every part the second set does not ask for must end up null.
    StepOptions textOnly;
    textOnly.textWatermark.emplace();
    StepRecords textRecords(textOnly);
    textRecords.AttachTo(info);
    ASSERT_NE(info.PWMInfo, nullptr);
    ASSERT_NE(info.PWMInfo->TwmInfo, nullptr);
    EXPECT_EQ(info.PWMInfo->TwmInfo->Shadow, nullptr) << "no shadow asked for";
    EXPECT_EQ(info.PWMInfo->IwmInfo, nullptr);
    EXPECT_EQ(info.PCrop, nullptr) << "a second job's records replace the first's";
}

} // namespace
