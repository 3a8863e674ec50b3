// The GUI tests' main: one QApplication for all tests, on the offscreen
// platform unless told otherwise, and the desktop autostart folder moved
// into a scratch folder so no test touches the user's session.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform warns about window hints it cannot honour; that
// says nothing about the program.
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    // Nor does its missing notification area, which the tray icon looks for.
    if (message.contains(QLatin1String("systemTrayWindowChanged"))) return;
    if (defaultHandler) defaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    namespace fs = std::filesystem;
    const fs::path scratch = fs::temp_directory_path() / ("kel-gui-test-" + std::to_string(::getpid()));
    fs::create_directories(scratch / "config");
    fs::create_directories(scratch / "runtime");
    fs::permissions(scratch / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (scratch / "runtime").c_str(), 1);
    defaultHandler = qInstallMessageHandler(quietHandler);

    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return status;
}
