/*
 * Tests that ExpandUserPath trims spaces, turns a bare "~" or "~/" prefix into the home directory,
 * puts relative input under home, drops doubled and trailing slashes, and maps blank input to "".
 */
#include "util/UserPath.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(ExpandUserPath, GivesOneAbsolutePathForWhatWasTyped)
{
    const QString home = QDir::homePath();
    // "~other/x" shows that other names after "~" are not expanded and are joined to home like any
    // relative path.
    struct Case {
        QString typed;
        QString expected;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"/out ", "/out"},
        {"  ~/out  ", home + "/out"},
        {"~", home},
        {"~other/x", home + "/~other/x"},
        {"pictures/out", home + "/pictures/out"},
        {"/data//photos/", "/data/photos"},
        {"/", "/"},
    };
    // Streaming the typed text adds it to any failure message, so it is clear which case broke.
    for (const Case &c : cases)
        EXPECT_EQ(ExpandUserPath(c.typed), c.expected) << c.typed.toStdString();
}
