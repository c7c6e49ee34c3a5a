#pragma once

#include "cli/StepOptions.h"
#include "engine/UserPrompts.h"
#include "imaging/resize/ResizeInfo.h"
#include "records/ConvertRecords.h"

#include <QSize>
#include <QStringList>

#include <optional>

// Everything velmoz-batch was asked to do, parsed and checked.
struct BatchOptions {
    QStringList sources; // files and folders as given
    bool recursive = false;
    QString outputFolder;
    TImageFormat format = ifJpg;

    // Resize: none, a box, or a per cent.
    std::optional<QSize> box;
    std::optional<int> percent;
    quint8 rule = rrFit;
    quint8 unit = ruPixels;
    qint32 resolution = -1;
    bool switchBox = false;
    quint8 mode = rmAlways;
    qint32 filter = rfBilinear;
    quint32 background = 0x00FFFFFF;

    // The record of the format, with its defaults changed only by options.
    TFormatInfo formatRecord = TJpgFormatInfo{};

    StepOptions steps; // rotation, correction, border, crop and watermarks

    QString documentName; // --one-document
    qint32 prefix = 0;    // 0 original name, 1 text
    QString nameText;
    qint32 suffix = 0;
    TConflictAnswer onConflict = caRename;
    bool cancelOnLargeOutput = false;
    bool quiet = false;
    bool shrinkOnLoad = true;
    bool help = false;
};

// Parses the arguments after the program name. On a usage error returns nothing and sets
// `error` to a message naming the bad option.
std::optional<BatchOptions> ParseBatchOptions(const QStringList &arguments, QString &error);

QString BatchHelpText();
