#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens an address from the program's own data (home page, support, help) with the desktop's
// program for it, through `opener` (QDesktopServices::openUrl, or a test's fake). Only web pages,
// mail addresses and the program's local files are opened: http and https with a host, mailto
// with an address and no attachment, and file URLs without a host naming an existing,
// non-executable regular file. Anything else (javascript:, smb:, a bare word, an empty text) is
// refused without calling the opener. True when the opener was called and succeeded.
bool OpenExternalUrl(const QUrl &url, const std::function<bool(const QUrl &)> &opener);

// The shipped help page: programFolder + "help/index.html" as a file URL.
QUrl HelpPageUrl(const QString &programFolder);
