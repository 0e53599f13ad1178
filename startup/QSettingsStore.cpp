#include "QSettingsStore.h"

#include <QFile>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <sys/stat.h>

#include <memory>

namespace hostrake {

namespace {

// Far more than any real settings file holds.
constexpr qint64 MaxSettingsBytes = 64 * 1024;

// Whether QSettings may read the files it reads for these names: each is
// absent or a regular file of at most MaxSettingsBytes. QSettings opens them
// as they are, so a pipe would stop the start-up in open() and a huge file
// cost seconds and memory; then the settings count as absent.
bool filesUsable(const QString& folder, const QString& application, const QString& section)
{
    QStringList files;
    if (!folder.isEmpty()) {
        files << folder + QLatin1Char('/') + application + QLatin1Char('/') + section +
                     QStringLiteral(".ini");
    } else {
        QStringList folders =
            QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        folders << QLibraryInfo::path(QLibraryInfo::SettingsPath);
        for (const QString& f : std::as_const(folders)) {
            files << f + QLatin1Char('/') + application + QLatin1Char('/') + section +
                         QStringLiteral(".conf")
                  << f + QLatin1Char('/') + application + QStringLiteral(".conf");
        }
    }
    for (const QString& file : std::as_const(files)) {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) == 0 &&
            (!S_ISREG(st.st_mode) || st.st_size > MaxSettingsBytes))
            return false;
    }
    return true;
}

std::unique_ptr<QSettings> open(const QString& folder, const QString& application,
                                const QString& section)
{
    if (folder.isEmpty()) {
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           application, section);
    }
    return std::make_unique<QSettings>(folder + QLatin1Char('/') + application + QLatin1Char('/') +
                                           section + QStringLiteral(".ini"),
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
    if (!filesUsable(m_folder, application, section))
        return defaultValue;
    const QVariant v = open(m_folder, application, section)->value(key);
    return v.isValid() ? v.toString() : defaultValue;
}

void QSettingsStore::setValue(const QString& application, const QString& section,
                              const QString& key, const QString& value)
{
    // Not written over a pipe, a device or an oversized file either.
    if (!filesUsable(m_folder, application, section))
        return;
    auto settings = open(m_folder, application, section);
    settings->setValue(key, value);
    // Written at once: the program may end without warning.
    settings->sync();
}

} // namespace hostrake
