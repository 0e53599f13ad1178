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
template <class Step>
void guarded(Step&& step)
{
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
        if (!m_splash) {
            m_splash = std::make_unique<Splash>(m_services.settings, m_services.clock,
                                                m_services.programFolder);
        }
        m_splash->SplashShow();
    });
}

namespace {

// Owns the real services and hands them to a DesktopStartup.
class OwningDesktopStartup final : public StartupEnvironment {
public:
    OwningDesktopStartup(Dialogs& dialogs, const QString& programFolder,
                         std::unique_ptr<SettingsStore> settings)
        : m_settings(std::move(settings))
        , m_startup({*m_settings, m_clock, m_random, m_commands, m_browser, m_skin, dialogs,
                     programFolder})
    {
    }

    void applySkin(QWidget& mainWindow) override { m_startup.applySkin(mainWindow); }
    void checkOnline() override { m_startup.checkOnline(); }
    void maybeOpenHomePage() override { m_startup.maybeOpenHomePage(); }
    void splashShow() override { m_startup.splashShow(); }

private:
    std::unique_ptr<SettingsStore> m_settings;
    MonotonicClock m_clock;
    SystemRandomSource m_random;
    ConsoleCommandRunner m_commands;
    DesktopBrowserLauncher m_browser;
    StyleSheetSkin m_skin;
    DesktopStartup m_startup;
};

} // namespace

std::unique_ptr<StartupEnvironment> makeDesktopStartup(Dialogs& dialogs)
{
    return makeDesktopStartup(dialogs, QCoreApplication::applicationDirPath(),
                              std::make_unique<QSettingsStore>());
}

std::unique_ptr<StartupEnvironment> makeDesktopStartup(Dialogs& dialogs,
                                                       const QString& programFolder,
                                                       std::unique_ptr<SettingsStore> settings)
{
    return std::make_unique<OwningDesktopStartup>(dialogs, programFolder, std::move(settings));
}

} // namespace hostrake
