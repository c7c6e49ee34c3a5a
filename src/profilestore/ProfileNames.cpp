#include "profilestore/ProfileNames.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

bool isControlCharacter(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

} // namespace

std::optional<QString> ProfileNameRefusal(const QString &name)
{
    // "\" is an ordinary character on Linux, but a separator to anyone who copies the profile
    // folder to Windows, and the window's own paths accept both.
    if (name.contains(u'/') || name.contains(u'\\'))
        return QCoreApplication::translate("ProfileNames", "A profile name cannot contain \"/\" or \"\\\".");
    if (name == u"." || name == u"..")
        return QCoreApplication::translate("ProfileNames", "A profile name cannot be \".\" or \"..\".");
    if (std::any_of(name.cbegin(), name.cend(), isControlCharacter))
        return QCoreApplication::translate("ProfileNames",
                                           "A profile name cannot contain control characters such as tabs or line breaks.");
    // A lone half of a surrogate pair has no UTF-8 form: the file would get another name than the
    // profile.
    if (!name.isValidUtf16())
        return QCoreApplication::translate("ProfileNames", "A profile name cannot contain characters that are not valid text.");
    if ((name + kProfileFileExtension).toUtf8().size() > kMaxFileNameBytes)
        return QCoreApplication::translate("ProfileNames", "The profile name is too long to be a file name. Try a shorter name.");
    return std::nullopt;
}
