#pragma once

#include "StartupEnvironment.h"

#include <QString>

#include <memory>

namespace hostrake {

class BrowserLauncher;
class CommandRunner;
class Dialogs;
class RandomSource;
class SettingsStore;
class SkinFramework;
class Splash;
class StartupClock;

// Everything the start-up steps reach outside the program, each behind an
// interface so the steps run headless in tests.
struct StartupServices {
    SettingsStore& settings;
    StartupClock& clock;
    RandomSource& random; // seeded afresh at each start
    CommandRunner& commands;
    BrowserLauncher& browser;
    SkinFramework& skin; // SkinFramework1 of the main window
    Dialogs& dialogs;
    QString programFolder; // the folder that holds the executable
};

// The start-up steps of the desktop program. A step that fails leaves the
// program as it was and lets start-up go on.
class DesktopStartup final : public StartupEnvironment {
public:
    explicit DesktopStartup(StartupServices services);
    ~DesktopStartup() override;

    void applySkin(QWidget& mainWindow) override;
    void checkOnline() override;
    void maybeOpenHomePage() override;
    void splashShow() override;

private:
    struct OwnedServices;
    friend std::unique_ptr<StartupEnvironment>
    makeDesktopStartup(Dialogs& dialogs, const QString& programFolder,
                       std::unique_ptr<SettingsStore> settings);

    // The real services when made by makeDesktopStartup; destroyed last, after
    // the splash window that may still use them.
    std::unique_ptr<OwnedServices> m_owned;
    StartupServices m_services;
    std::unique_ptr<Splash> m_splash;
};

// The program's start-up environment: the user's settings, the monotonic
// clock, a freshly seeded random source, real child processes, the desktop's
// browser, the style-sheet skin engine and the folder of the executable.
// Make it after the QApplication and destroy it before; it owns the splash
// window.
std::unique_ptr<StartupEnvironment> makeDesktopStartup(Dialogs& dialogs);
// The same with another program folder and settings store (a bench or a
// portable run).
std::unique_ptr<StartupEnvironment> makeDesktopStartup(Dialogs& dialogs,
                                                       const QString& programFolder,
                                                       std::unique_ptr<SettingsStore> settings);

} // namespace hostrake
