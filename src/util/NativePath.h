#pragma once

#include <QByteArray>
#include <QString>

// File names on Linux are bytes, usually but not always UTF-8. These two functions map them to
// QString and back without loss: valid UTF-8 decodes as usual, and every byte that is not part of
// a valid UTF-8 sequence becomes the lone surrogate U+DC80..U+DCFF, which the encoder turns back
// into that byte. So a folder whose name is not valid UTF-8 can still be opened, listed and written.
// Every file operation of the project takes its path through ToNativePath.

QByteArray ToNativePath(const QString &path);
QString FromNativePath(const QByteArray &bytes);
