#pragma once

// The contents of one profile file: a readable XML document whose root element VelmozProfile
// carries the format version, and which holds every part the profile has (see ProfileSchema.h).
//
//   <VelmozProfile version="1" Format="2">
//     <Name>Web</Name>
//     <Category/>
//     <Description/>
//     <PngProfileInfo Interlaced="true"/>
//     <ResizeInfo Width="0" Height="0">
//       <BySizeInfo Width="800" Height="600" Unit="0" ... Background="0x00FFFFFF"/>
//     </ResizeInfo>
//   </VelmozProfile>

#include "records/ConvertRecords.h"

#include <QByteArray>

#include <optional>

// A profile file is read only up to this size: anything larger is no profile of ours, and reading
// it could take any amount of memory.
inline constexpr qsizetype kMaxProfileFileSize = 1024 * 1024;

QByteArray ProfileToXml(const TProfile &profile);

// The profile a file holds, with records of its own that live as long as any of its parts is held;
// none when the content is not a whole profile of this version with every value in its field's
// range.
std::optional<TProfile> ProfileFromXml(const QByteArray &content);
