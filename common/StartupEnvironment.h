#pragma once

class QWidget;

namespace hostrake {

// The start-up steps that depend on the machine and the files beside the
// program. The main window's load sequence calls them in its own order.
class StartupEnvironment {
public:
    virtual ~StartupEnvironment() = default;
    virtual void applySkin(QWidget& mainWindow) = 0;
    virtual void checkOnline() = 0;
    virtual void maybeOpenHomePage() = 0;
    // Returns once the splash has been shown and hidden again, or at once.
    virtual void splashShow() = 0;
};

// Does nothing at every step.
class NullStartupEnvironment final : public StartupEnvironment {
public:
    void applySkin(QWidget&) override {}
    void checkOnline() override {}
    void maybeOpenHomePage() override {}
    void splashShow() override {}
};

} // namespace hostrake
