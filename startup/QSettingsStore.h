#pragma once

#include "SettingsStore.h"

#include <QString>

namespace hostrake {

// Per-user values kept through QSettings: one store per application and
// section, the key inside it.
class QSettingsStore final : public SettingsStore {
public:
    // The platform's per-user store (on Linux the file
    // ~/.config/<application>/<section>.conf).
    QSettingsStore();
    // INI files below `folder` instead (<folder>/<application>/<section>.ini),
    // for runs that must not touch the user's own settings.
    explicit QSettingsStore(QString folder);

    QString value(const QString& application, const QString& section, const QString& key,
                  const QString& defaultValue) const override;
    void setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override;

private:
    QString m_folder;
};

} // namespace hostrake
