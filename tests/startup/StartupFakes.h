#pragma once

#include "BrowserLauncher.h"
#include "CommandRunner.h"
#include "Fakes.h"
#include "RandomSource.h"
#include "SettingsStore.h"
#include "SkinFramework.h"
#include "StartupClock.h"

#include <QColor>
#include <QHash>
#include <QPalette>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace hostrake::test {

// Time moves only when a wait asks for it: each wait runs duringWait, then
// advances the clock by `step`, or by what was asked when step is 0.
class FakeClock : public StartupClock {
public:
    double now() const override { return time; }
    void processEventsFor(double seconds) override
    {
        waits.append(seconds);
        if (duringWait)
            duringWait();
        time += step > 0 ? step : seconds;
    }
    double time = 1000;
    double step = 0;
    QList<double> waits;
    std::function<void()> duringWait;
};

class FixedRandom : public RandomSource {
public:
    explicit FixedRandom(double r)
        : value(r)
    {
    }
    double next() override { return ++draws, value; }
    double value;
    int draws = 0;
};

class FakeRunner : public CommandRunner {
public:
    QString output(const QString& commandLine, bool out, bool err) override
    {
        calls.append(QStringLiteral("%1 %2%3").arg(commandLine).arg(out).arg(err));
        return reply;
    }
    QString reply;
    QStringList calls; // command line, then the two flags as digits
};

class RecordingBrowser : public BrowserLauncher {
public:
    void open(const QString& address) override { opened.append(address); }
    QStringList opened;
};

// Records the calls on the skin engine, and the window's background at the
// time the skin file is loaded.
class RecordingSkin : public SkinFramework {
public:
    explicit RecordingSkin(QWidget& window)
        : m_window(window)
    {
    }
    void loadSkin(const QString& path, const QString& variant) override
    {
        calls.append(QStringLiteral("load %1 [%2]").arg(path, variant));
        backgroundAtLoad = m_window.palette().color(QPalette::Window);
    }
    quint32 options() const override { return calls.append(QStringLiteral("options")), flags; }
    void setOptions(quint32 options) override
    {
        calls.append(QStringLiteral("options = %1").arg(flags = options));
    }
    void setApplyToDialogs(bool on) override { calls.append(QStringLiteral("dialogs %1").arg(on)); }
    void setRejectDamaged(bool on) override { calls.append(QStringLiteral("reject %1").arg(on)); }
    void attachWindow(QWidget& window) override
    {
        calls.append(QStringLiteral("attach %1").arg(window.objectName()));
    }
    mutable QStringList calls;
    quint32 flags = 0x10;
    QColor backgroundAtLoad;

private:
    QWidget& m_window;
};

} // namespace hostrake::test
