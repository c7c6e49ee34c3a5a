// Runs every test binary with its own HOME and XDG folders in a temporary folder, so that no test
// ever reads or writes the real home folder, and with Qt's offscreen platform, so that tests need
// no display.
#include <gtest/gtest.h>

#ifdef VELMOZ_TEST_WIDGETS
#include <QApplication>
#else
#include <QGuiApplication>
#endif
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char **argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/velmoz-test-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QByteArray root = QFile::encodeName(home.path());
    setenv("HOME", root.constData(), 1);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QByteArray folder = root + '/' + QByteArray(name).toLower();
        setenv(name, folder.constData(), 1);
    }
    const QByteArray runtime = root + "/runtime";
    QDir().mkpath(QFile::decodeName(runtime));
    QFile::setPermissions(QFile::decodeName(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    unsetenv("XDG_PICTURES_DIR");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // A GUI application, because watermark text needs the font database; tests of widgets need
    // a widget application.
#ifdef VELMOZ_TEST_WIDGETS
    QApplication app(argc, argv);
#else
    QGuiApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
