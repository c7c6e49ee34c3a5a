#pragma once

// The option records of the processing steps a job can ask for besides resizing: colour
// correction, per-file rotation and crop. Plain data owned by whoever builds the job.

#include <QList>
#include <QString>
#include <QtGlobal>

struct TCorrectionInfo {
    qint32 Brightness = 0; // 0 = none
    qint32 Contrast = 0;
    qint32 Saturation = 0;
    qint32 Blur = 0;       // radius
    qint32 Sharpen = 0;    // intensity
    bool Grayscale = false;
    bool IsPre = false;    // blur at the picture's own size; clear: at a 600-pixel-wide scale
};

struct TRotateInfo {
    QString FileName;
    float Angle = 0; // degrees
};

struct TRotateInfoList {
    QList<TRotateInfo> InfoList;

    // The angle of the first entry naming the file exactly (letter case included); 0 for none.
    float AngleFor(const QString &fileName) const
    {
        for (const TRotateInfo &info : InfoList)
            if (info.FileName == fileName)
                return info.Angle;
        return 0;
    }
};

enum TCropOrientation : quint8 {
    coFit = 0,        // the ratio turned like the picture
    coHorizontal = 1, // always landscape
    coVertical = 2,   // always portrait
};

struct TCropAutoInfo {
    qint32 RatioIdx = 0; // the settings panel's choice; not read by the engine
    qint32 ScaleWidth = 4;
    qint32 ScaleHeight = 3;
    TCropOrientation Orientation = coFit;
};

// Per cent of the picture's current size.
struct TCropManualInfo {
    qint32 Top = 0;
    qint32 Left = 0;
    qint32 Width = 100;
    qint32 Height = 100;
};

struct TCropInfo {
    TCropAutoInfo *PCropAuto = nullptr; // wins when both are present
    TCropManualInfo *PCropManual = nullptr;
};
