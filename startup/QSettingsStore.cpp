#include "QSettingsStore.h"

#include <QSettings>
#include <QVariant>

#include <memory>

namespace hostrake {

namespace {

std::unique_ptr<QSettings> open(const QString& folder, const QString& application,
                                const QString& section)
{
    if (folder.isEmpty()) {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           application, section);
    }
    return std::make_unique<QSettings>(folder + QLatin1Char('/') + application + QLatin1Char('/')
                                           + section + QStringLiteral(".ini"),
                                       QSettings::IniFormat);
}

} // namespace

QSettingsStore::QSettingsStore() = default;

QSettingsStore::QSettingsStore(QString folder)
    : m_folder(std::move(folder))
{
}

QString QSettingsStore::value(const QString& application, const QString& section,
                              const QString& key, const QString& defaultValue) const
{
    const QVariant v = open(m_folder, application, section)->value(key);
    return v.isValid() ? v.toString() : defaultValue;
}

void QSettingsStore::setValue(const QString& application, const QString& section,
                              const QString& key, const QString& value)
{
    auto settings = open(m_folder, application, section);
    settings->setValue(key, value);
    // Written at once: the program may end without warning.
    settings->sync();
}

} // namespace hostrake
