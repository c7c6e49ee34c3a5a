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
    void *PFormatInfo = nullptr;     // the option record of Format, owned by the caller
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
};

// The text that marks a destination entry whose source is not converted.
inline const QString kSkipEntry = QStringLiteral("skip");

struct TConvertReturnInfo {
    qint32 Converted = 0;
    qint32 Total = 0;
};

// A stored profile. The pointers lead to the profile's own records, whose layout depends on
// Format; they are not the format option records above.
struct TProfile {
    TImageFormat Format = ifJpg;
    QString Name;
    QString Category;
    QString Description;
    void *FormatPointer = nullptr;
    TResizeInfo *SizePointer = nullptr;
    void *WatermarkPointer = nullptr;
    void *CorrectionPointer = nullptr;
    void *RenamePointer = nullptr;
    void *BorderPointer = nullptr;
    void *CropPointer = nullptr;
};

inline void InitProfile(TProfile &Profile)
{
    Profile.FormatPointer = nullptr;
    Profile.SizePointer = nullptr;
    Profile.WatermarkPointer = nullptr;
    Profile.CorrectionPointer = nullptr;
    Profile.RenamePointer = nullptr;
    Profile.BorderPointer = nullptr;
    Profile.CropPointer = nullptr;
}
