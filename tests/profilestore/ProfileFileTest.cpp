// The profile file on its own: every part through the writer and the reader, the exact text of a
// small profile, and the reader's refusal of anything that is not a whole profile of ours.
#include "ProfileDifference.h"
#include "ProfileSamples.h"
#include "profilestore/ProfileFile.h"

#include "imaging/resize/ResizeInfo.h"
#include "records/ProcessingRecords.h"
#include "records/WatermarkRecords.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace {

class ProfileRoundTrip : public testing::TestWithParam<SampleProfile> {};

// The written text is attached to every failure, so the field that went wrong can be found in the
// XML.
TEST_P(ProfileRoundTrip, ReadsBackEveryFieldExactly)
{
    const TProfile &profile = GetParam().profile;
    const QByteArray content = ProfileToXml(profile);
    // An empty optional means the reader refused the text.
    const std::optional<TProfile> read = ProfileFromXml(content);
    ASSERT_TRUE(read) << content.toStdString();
    // Comparing against an empty list makes gtest print every differing path when the check fails.
    EXPECT_EQ(ProfileDifferences(profile, *read), QStringList()) << content.toStdString();
    // Written again, the profile read gives the same text: nothing was dropped or added.
    EXPECT_EQ(ProfileToXml(*read), content);
}

TEST_P(ProfileRoundTrip, IsWellFormedXmlToAnotherReader)
{
    // Qt's plain tokenizer, with none of our rules: the text is XML, whatever it holds.
    QXmlStreamReader xml(ProfileToXml(GetParam().profile));
    // atEnd also turns true once the tokenizer hits an error, so the loop always stops.
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// Each sample's caseName becomes the test name, so it must be a valid gtest name without blanks.
INSTANTIATE_TEST_SUITE_P(Samples, ProfileRoundTrip, testing::ValuesIn(SampleProfiles()),
                         [](const testing::TestParamInfo<SampleProfile> &info) { return info.param.caseName; });

// The part pointers are taken out and a copy of the profile is dropped, so the checks below rest
// only on the two shared parts. 135 and 40 are the shadow angle and the manual crop height that
// FullProfile sets.
TEST(ProfileFile, PartsOfAReadProfileKeepTheirRecordsAlive)
{
    const std::optional<TProfile> read = ProfileFromXml(ProfileToXml(FullProfile()));
    ASSERT_TRUE(read);
    const std::shared_ptr<const TWatermarkInfo> watermark = read->WatermarkPointer;
    const std::shared_ptr<const TCropInfo> crop = read->CropPointer;
    std::optional<TProfile> gone = read;
    gone.reset();
    // Records behind raw pointers of the parts must outlive the profile they came with.
    ASSERT_TRUE(watermark->TwmInfo && watermark->TwmInfo->Shadow);
    EXPECT_EQ(watermark->TwmInfo->Shadow->Angle, 135);
    ASSERT_TRUE(crop->PCropManual);
    EXPECT_EQ(crop->PCropManual->Height, 40);
}

// A small profile as the file holds it: our own layout, written to be read by people too.
TEST(ProfileFile, WritesTheDocumentedLayout)
{
    TProfile profile;
    profile.Format = ifPng;
    profile.Name = QStringLiteral("Web");
    // The expected text below keeps the carriage return as &#13; and the line feed as a real new
    // line.
    profile.Description = QStringLiteral("Two\r\nlines");
    profile.FormatPointer = std::make_shared<const TProfileFormatInfo>(TPngProfileInfo{true});
    TBySizeInfo size;
    // The expected text shows floats in short form: 0.1f has no exact binary value and still
    // appears as "0.1".
    size.Width = 800.5f;
    size.Height = 0.1f;
    size.Filter = rfBicubic;
    // The resize record's own 0 and 0 become ResizeInfo attributes; the BySize fields left unset
    // appear as Unit="0", Resolution="-1" and Background="0x00FFFFFF".
    profile.SizePointer = std::make_shared<const TResizeInfo>(TResizeInfo{size, 0, 0});
    // The "<" in the name must appear as &lt;. The empty category appears as <Category/>, and
    // parts left unset get no element at all.
    profile.RenamePointer = std::make_shared<const TRenameInfo>(TRenameInfo{1, QStringLiteral("a<b"), 2});

    const char *expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<VelmozProfile version="1" Format="2">
  <Name>Web</Name>
  <Category/>
  <Description>Two&#13;
lines</Description>
  <PngProfileInfo Interlaced="true"/>
  <ResizeInfo Width="0" Height="0">
    <BySizeInfo Width="800.5" Height="0.1" Unit="0" Resolution="-1" Rule="0" Switch="false" Mode="0" Filter="2" Background="0x00FFFFFF"/>
  </ResizeInfo>
  <RenameInfo PreNameIdx="1" sufNameIdx="2">
    <EdtName>a&lt;b</EdtName>
  </RenameInfo>
</VelmozProfile>
)";
    // Compared as std::string so that a failure prints both texts.
    EXPECT_EQ(ProfileToXml(profile).toStdString(), expected);
}

// A small profile with a part of each kind of value, the base of the refused files.
QByteArray baseFile()
{
    TProfile profile;
    profile.Format = ifPng;
    profile.Name = QStringLiteral("Base");
    profile.FormatPointer = std::make_shared<const TProfileFormatInfo>(TPngProfileInfo{true});
    TBySizeInfo size;
    // The defaults of this size record and of the text watermark supply the attributes that the
    // refused cases rewrite, such as Resolution="-1", Width="1024" and ModeIdx="0".
    profile.SizePointer = std::make_shared<const TResizeInfo>(TResizeInfo{size, 0, 0});
    TTextWatermarkInfo text;
    TWatermarkInfo watermark{&text, nullptr};
    // The aliasing pointer owns nothing and points at the local watermark, which points at the
    // local text. Both must outlive every use, and that use ends with ProfileToXml below.
    profile.WatermarkPointer = std::shared_ptr<const TWatermarkInfo>(std::shared_ptr<void>(), &watermark);
    return ProfileToXml(profile);
}

// The base file with one change, which must be there to make.
QByteArray changed(const QByteArray &from, const QByteArray &to)
{
    QByteArray content = baseFile();
    // A pattern that is no longer in the base file is reported together with the whole text,
    // instead of producing an unchanged file.
    EXPECT_TRUE(content.contains(from)) << from.toStdString() << " is not in\n" << content.toStdString();
    // Every occurrence is replaced; in OtherRootElement that changes both the start and the end
    // tag.
    return content.replace(from, to);
}

struct RefusedFile {
    const char *caseName;
    QByteArray content;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const RefusedFile &file, std::ostream *out)
{
    *out << file.caseName;
}

class ProfileFileRefused : public testing::TestWithParam<RefusedFile> {};

TEST_P(ProfileFileRefused, IsNoProfile)
{
    // Refusal is an empty optional; the content is printed if the reader accepts it.
    EXPECT_FALSE(ProfileFromXml(GetParam().content)) << GetParam().content.toStdString();
}

std::vector<RefusedFile> refusedFiles()
{
    const QByteArray good = baseFile();
    // Large only by a comment, so that nothing but its size can refuse it.
    QByteArray enormous = good;
    // The comment adds the cap in blanks plus 7 marker bytes, so the file exceeds
    // kMaxProfileFileSize by the base size plus 7.
    enormous.insert(enormous.indexOf("<Name>"), "<!--" + QByteArray(kMaxProfileFileSize, ' ') + "-->");
    // Each case breaks one rule of the base file. NamespacedRoot also renames the end tag, because
    // changed touches only the start-tag pattern. TruncatedAtTheLastByte drops the final '>' and
    // the newline after it.
    return {
        {"Empty", QByteArray()},
        {"NotXml", "profile: Web\nquality: 80\n"},
        {"Truncated", good.left(good.size() / 2)},
        {"TruncatedAtTheLastByte", good.left(good.lastIndexOf('>'))},
        {"OtherRootElement", changed("VelmozProfile", "ImageProfile")},
        {"NamespacedRoot", changed("<VelmozProfile ", "<v:VelmozProfile xmlns:v=\"urn:velmoz\" ")
                               .replace("</VelmozProfile>", "</v:VelmozProfile>")},
        {"OtherVersion", changed("version=\"1\"", "version=\"2\"")},
        {"NoVersion", changed("version=\"1\" ", "")},
        {"DocumentType", changed("<VelmozProfile", "<!DOCTYPE VelmozProfile [<!ENTITY x \"y\">]><VelmozProfile")},
        {"UnknownElement", changed("<Name>", "<Rating>5</Rating><Name>")},
        {"UnknownAttribute", changed("Interlaced=\"true\"", "Interlaced=\"true\" Stars=\"5\"")},
        {"MissingAttribute", changed(" Interlaced=\"true\"", "")},
        {"MissingText", changed("<Category/>", "")},
        {"PartsOutOfOrder", changed("<PngProfileInfo Interlaced=\"true\"/>", "")
                                .replace("</VelmozProfile>", "<PngProfileInfo Interlaced=\"true\"/></VelmozProfile>")},
        {"PartTwice", changed("<PngProfileInfo Interlaced=\"true\"/>",
                              "<PngProfileInfo Interlaced=\"true\"/><PngProfileInfo Interlaced=\"true\"/>")},
        {"TwoFormatRecords", changed("<PngProfileInfo Interlaced=\"true\"/>",
                                     "<PngProfileInfo Interlaced=\"true\"/><JpgProfileInfo Quality=\"1\"/>")},
        {"ElementInsideText", changed("<Name>Base</Name>", "<Name>Ba<b>s</b>e</Name>")},
        {"BooleanAsNumber", changed("Interlaced=\"true\"", "Interlaced=\"1\"")},
        {"WholeNumberBeyond32Bits", changed("Resolution=\"-1\"", "Resolution=\"2147483648\"")},
        {"WholeNumberWithBlank", changed("Resolution=\"-1\"", "Resolution=\" -1\"")},
        {"WholeNumberWithFraction", changed("Resolution=\"-1\"", "Resolution=\"-1.5\"")},
        {"ByteBeyond255", changed("Unit=\"0\"", "Unit=\"256\"")},
        {"NegativeByte", changed("Unit=\"0\"", "Unit=\"-1\"")},
        {"FormatBeyondIco", changed("Format=\"2\"", "Format=\"10\"")},
        {"AlignmentBeyondItsChoices", changed("ModeIdx=\"0\"", "ModeIdx=\"9\"")},
        {"FloatBeyondFloat", changed("Width=\"1024\"", "Width=\"1e39\"")},
        {"FloatWithPlus", changed("Width=\"1024\"", "Width=\"+1024\"")},
        {"ColourWithoutPrefix", changed("Background=\"0x00FFFFFF\"", "Background=\"16777215\"")},
        {"ColourBeyond32Bits", changed("Background=\"0x00FFFFFF\"", "Background=\"0x100FFFFFF\"")},
        {"UnknownTextEncoding", changed("<Name>Base</Name>", "<Name encoding=\"rot13\">Onfr</Name>")},
        {"BrokenBase64", changed("<Name>Base</Name>", "<Name encoding=\"base64-utf16le\">QgBh!</Name>")},
        {"Base64OfHalfACodeUnit", changed("<Name>Base</Name>", "<Name encoding=\"base64-utf16le\">QgBh</Name>")},
        {"SecondRoot", good + "<VelmozProfile version=\"1\" Format=\"2\"/>"},
        {"TrailingText", good + "and more"},
        {"Enormous", enormous},
    };
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileFileRefused, testing::ValuesIn(refusedFiles()),
                         [](const testing::TestParamInfo<RefusedFile> &info) { return info.param.caseName; });

TEST(ProfileFile, TheBaseOfTheRefusedFilesIsAProfile)
{
    // Otherwise every refusal above would pass for the wrong reason.
    EXPECT_TRUE(ProfileFromXml(baseFile()));
    QByteArray belowTheCap = baseFile();
    // The 7 bytes taken off are "<!--" and "-->". For a 600-byte base file, cap minus 607 blanks
    // plus 7 markers plus 600 gives exactly the cap.
    belowTheCap.insert(belowTheCap.indexOf("<Name>"),
                       "<!--" + QByteArray(kMaxProfileFileSize - belowTheCap.size() - 7, ' ') + "-->");
    ASSERT_EQ(belowTheCap.size(), kMaxProfileFileSize);
    // Together with the Enormous case, this shows that a file exactly at the cap is accepted.
    EXPECT_TRUE(ProfileFromXml(belowTheCap));
}

} // namespace
