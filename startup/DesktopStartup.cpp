/*
 * Builds the desktop start-up over its services and runs each step so that a throw does not end
 * start-up. makeDesktopStartup makes the real services first, hands references to them to the
 * DesktopStartup, then moves their ownership into it. The splash window is made on the first
 * splashShow call and kept for later ones. Each step reads only m_services, so a test can build a
 * DesktopStartup over services of its own.
 */
#include "DesktopStartup.h"

#include "ConsoleCommandRunner.h"
#include "DesktopBrowserLauncher.h"
#include "MonotonicClock.h"
#include "QSettingsStore.h"
#include "Splash.h"
#include "StartupRoutines.h"
#include "StyleSheetSkin.h"
#include "SystemRandomSource.h"

#include <QCoreApplication>

#include <exception>

namespace hostrake {

namespace {

// The start-up sequence has no error report: a step that throws is passed
// over and the next one runs.
template <class Step> void guarded(Step&& step)
{
    // Only exceptions derived from std::exception are swallowed; any other throw leaves the step
    // and reaches the caller.
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

DesktopStartup::DesktopStartup(StartupServices services)
    : m_services(std::move(services))
{
}

DesktopStartup::~DesktopStartup() = default;

void DesktopStartup::applySkin(QWidget& mainWindow)
{
    guarded([&] { ApplySkin(mainWindow, m_services.programFolder, m_services.skin); });
}

void DesktopStartup::checkOnline()
{
    guarded([&] { CheckOnline(m_services.commands, m_services.dialogs); });
}

void DesktopStartup::maybeOpenHomePage()
{
    guarded([&] { MaybeOpenHomePage(m_services.random, m_services.browser); });
}

void DesktopStartup::splashShow()
{
    guarded([&] {
        // Made once, on first use, and reused by later calls.
        if (!m_splash) {
            m_splash = std::make_unique<Splash>(m_services.settings, m_services.clock,
                                                m_services.programFolder);
        }
        m_splash->SplashShow();
    });
}

// The program's real services, owned by the DesktopStartup they serve.
struct DesktopStartup::OwnedServices {
    // Held by pointer so the caller of makeDesktopStartup chooses the store.
    std::unique_ptr<SettingsStore> settings;
    MonotonicClock clock;
    SystemRandomSource random;
    ConsoleCommandRunner commands;
    DesktopBrowserLauncher browser;
    StyleSheetSkin skin;
};

std::unique_ptr<StartupEnvironment> makeDesktopStartup(Dialogs& dialogs)
{
    return makeDesktopStartup(dialogs, QCoreApplication::applicationDirPath(),
                              std::make_unique<QSettingsStore>());
}

std::unique_ptr<StartupEnvironment> makeDesktopStartup(Dialogs& dialogs,
                                                       const QString& programFolder,
                                                       std::unique_ptr<SettingsStore> settings)
{
    // The services exist before the DesktopStartup, so the references in StartupServices point at
    // living objects; moving the unique_ptr afterwards keeps their addresses.
    auto owned = std::make_unique<DesktopStartup::OwnedServices>();
    owned->settings = std::move(settings);
    auto startup = std::make_unique<DesktopStartup>(
        StartupServices{*owned->settings, owned->clock, owned->random, owned->commands,
                        owned->browser, owned->skin, dialogs, programFolder});
    startup->m_owned = std::move(owned);
    return startup;
}

} // namespace hostrake
