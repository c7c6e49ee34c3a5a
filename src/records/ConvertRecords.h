#pragma once

// The records that describe one conversion job: the job itself, its result, the output format
// with one option record per format, the border request and the stored profile. They are plain
// data, filled field by field by the window or the batch front end and only read by the engine.
//
// Fields the window never sets carry the defaults users expect of faithful, compact output; the
// README's format section lists them.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <variant>

class MiniFileLabel;
class MiniProgressBar;
struct TResizeInfo;
struct TRotateInfoList;
struct TWatermarkInfo;
struct TCorrectionInfo;
struct TCropInfo;

enum TImageFormat : quint8 {
    ifJpg = 0,
    ifBmp = 1,
    ifPng = 2,
    ifPdf = 3,
    ifTga = 4,
    ifTiff = 5,
    ifGif = 6,
    ifPsd = 7,
    ifPcx = 8,
    ifIco = 9,
};

enum ConvertMode : quint8 {
    cmMiniMode = 0,   // the caller lends a progress bar and a file-name label
    cmNormalMode = 1, // the engine shows its own progress dialog
};

// A colour-mode field holding this value leaves the image's depth as it is.
inline constexpr qint32 kColorModeUnchanged = -1;

struct TJpgFormatInfo {
    qint32 Quality = 80;
    qint32 Smooth = 0;
    bool OptimalHuffman = true;
    bool Progressive = false;
    bool KeepExif = true;
    bool KeepIptc = true;
};

struct TBmpFormatInfo {
    qint32 ColorMode = kColorModeUnchanged;
    quint8 Compression = 0; // 0 uncompressed, 1 RLE
};

struct TPngFormatInfo {
    qint32 ColorMode = kColorModeUnchanged;
    qint32 Compression = 4; // deflate level: within about 1 % of level 6 in size at 60 % of its time
    quint8 Filter = 2;      // 0 none, 1 sub, 2 Paeth
    bool Interlaced = false;
};

struct TPdfFormatInfo {
    qint32 Compression = 0; // 0 none, 1 RLE, 2 G4 fax, 3 G3 fax 2D, 4 JPEG, 5 LZW
    qint32 PageW = 595;     // points of 1/72 inch; A4
    qint32 pageH = 842;
    QString Author;
    QString Creator;
    QString KeyWords;
    QString Producer;
    QString Subject;
    QString Title;
};

struct TTgaFormatInfo {
    qint32 ColorMode = kColorModeUnchanged;
    qint32 Compression = 1; // greater than 0: RLE
};

struct TTiffFormatInfo {
    // 0 none, 1 CCITT 1D, 2 G3 fax 1D, 3 G3 fax 2D, 4 G4 fax, 5 LZW, 6 old JPEG, 7 JPEG,
    // 8 PackBits, 9 ZIP, 10 Deflate
    qint32 Compression = 5;
    qint32 ColorMode = kColorModeUnchanged;
    qint32 JpegQuality = 80;
    qint32 ZipLevel = 6;
    bool KeepExif = true;
    bool KeepIptc = true;
};

struct TGifFormatInfo {
    qint32 DelayTime = 10; // hundredths of a second
    bool Interlaced = false;
};

struct TPsdFormatInfo {};

struct TPcxFormatInfo {
    quint8 Compression = 1; // 0 uncompressed, 1 RLE
    qint32 ColorMode = kColorModeUnchanged;
};

// Bits of TIcoFormatInfo::Sizes.
enum TIcoSize : quint8 {
    icoSize256 = 1 << 0,
    icoSize128 = 1 << 1,
    icoSize64 = 1 << 2,
    icoSize48 = 1 << 3,
    icoSize32 = 1 << 4,
    icoSize24 = 1 << 5,
    icoSize16 = 1 << 6,
};

struct TIcoFormatInfo {
    bool AddPalettized = false;
    bool SizesFromImage = true;
    quint8 Sizes = icoSize256 | icoSize128 | icoSize64 | icoSize48 | icoSize32 | icoSize24 | icoSize16;
};

// The option record of an output format. The alternatives stand in the order of TImageFormat, so
// a record always tells the format it belongs to.
using TFormatInfo = std::variant<TJpgFormatInfo, TBmpFormatInfo, TPngFormatInfo, TPdfFormatInfo, TTgaFormatInfo,
                                 TTiffFormatInfo, TGifFormatInfo, TPsdFormatInfo, TPcxFormatInfo, TIcoFormatInfo>;
inline TImageFormat FormatOf(const TFormatInfo &record)
{
    return TImageFormat(record.index());
}

struct TBorderInfo {
    qint32 Left = 0;
    qint32 Right = 0;
    qint32 Top = 0;
    qint32 Bottom = 0;
    quint32 Color = 0x00FFFFFF; // 0x00BBGGRR
    qint32 BorderMethod = 0;    // 1: per cent of the picture's width and height; otherwise pixels
    bool ApplyBorder = false;
    bool Mode = false;          // kept for the settings panel; the engine does not read it
};

struct TConvertInfo {
    QString ProgramName;
    QString DesFolder;
    QString EdtName;
    qint32 ImageCount = 0;
    TImageFormat Format = ifJpg;
    QStringList SrcFiles;
    QStringList DesFiles;            // entry i names the output of SrcFiles[i]; "skip" skips it
    const TFormatInfo *PFormatInfo = nullptr; // the option record of Format, owned by the caller
    TResizeInfo *PSizeInfo = nullptr;
    TRotateInfoList *PRotate = nullptr;
    TWatermarkInfo *PWMInfo = nullptr;
    TCorrectionInfo *PCorrect = nullptr;
    TBorderInfo *PBorder = nullptr;
    TCropInfo *PCrop = nullptr;
    qint32 PreNameIdx = 0;
    qint32 sufNameIdx = 0;
    bool InOneDoc = false;
    ::ConvertMode ConvertMode = cmNormalMode;
    MiniProgressBar *Progress = nullptr;
    MiniFileLabel *lbl_FileName = nullptr;

    // The option record when it is one of Format; a record of another format is never applied.
    const TFormatInfo *FormatRecord() const
    {
        return PFormatInfo && FormatOf(*PFormatInfo) == Format ? PFormatInfo : nullptr;
    }
};

// The text that marks a destination entry whose source is not converted.
inline const QString kSkipEntry = QStringLiteral("skip");

struct TConvertReturnInfo {
    qint32 Converted = 0;
    qint32 Total = 0;
};

// The records a profile keeps of the window's format panel: list positions and boxes, not the
// codes of the job's format records. The alternatives stand in the order of TImageFormat.
struct TJpgProfileInfo {
    qint32 Quality = 0; // the quality slider
};
struct TBmpProfileInfo {};
struct TPngProfileInfo {
    bool Interlaced = false;
};
struct TPdfProfileInfo {
    qint32 PageSizeIdx = 0; // the page-size list
    bool InOneDoc = false;
};
struct TTgaProfileInfo {
    qint32 CompressionIdx = 0; // the TGA list
};
struct TTiffProfileInfo {
    qint32 CompressionIdx = 0; // the TIFF list
    bool InOneDoc = false;
};
struct TGifProfileInfo {
    qint32 FrameDelay = 0; // milliseconds
    bool Animated = false;
    bool Interlaced = false;
};
struct TPsdProfileInfo {};
using TProfileFormatInfo = std::variant<TJpgProfileInfo, TBmpProfileInfo, TPngProfileInfo, TPdfProfileInfo,
                                        TTgaProfileInfo, TTiffProfileInfo, TGifProfileInfo, TPsdProfileInfo>;

// The rename rule of a profile: the rename panel's prefix and suffix choices and its text.
struct TRenameInfo {
    qint32 PreNameIdx = 0;
    QString EdtName;
    qint32 sufNameIdx = 0;
};

// A stored profile. Each part is a typed record shared by the copies of the profile; an absent
// part leaves the panel it belongs to as it is.
struct TProfile {
    TImageFormat Format = ifJpg;
    QString Name;
    QString Category;
    QString Description;
    std::shared_ptr<const TProfileFormatInfo> FormatPointer;
    std::shared_ptr<const TResizeInfo> SizePointer;
    std::shared_ptr<const TWatermarkInfo> WatermarkPointer;
    std::shared_ptr<const TCorrectionInfo> CorrectionPointer;
    std::shared_ptr<const TRenameInfo> RenamePointer;
    std::shared_ptr<const TBorderInfo> BorderPointer;
    std::shared_ptr<const TCropInfo> CropPointer;
};

inline void InitProfile(TProfile &Profile)
{
    Profile.FormatPointer.reset();
    Profile.SizePointer.reset();
    Profile.WatermarkPointer.reset();
    Profile.CorrectionPointer.reset();
    Profile.RenamePointer.reset();
    Profile.BorderPointer.reset();
    Profile.CropPointer.reset();
}
