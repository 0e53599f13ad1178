/*
 * Reads a Qt style-sheet skin from disk, judges whether it is damaged, and later applies it to a
 * window. loadSkin must run first: it fills m_sheet and m_damaged, which attachWindow reads
 * together with the options and the two switches. The second argument of loadSkin is ignored.
 */
#include "StyleSheetSkin.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QWidget>

namespace hostrake {

void StyleSheetSkin::loadSkin(const QString& path, const QString&)
{
    // Starting empty and damaged means every early return below leaves a skin that attachWindow
    // will not apply, since the sheet is empty.
    m_sheet.clear();
    m_damaged = true;

    // Only a regular file is opened: a FIFO or device under the skin's name
    // would block the start-up or never end.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxSkinBytes)
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray bytes = file.read(MaxSkinBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxSkinBytes)
        return;

    QStringDecoder decoder(QStringConverter::Utf8);
    m_sheet = decoder(bytes);
    // A damaged sheet is still kept; whether it is applied is decided by m_rejectDamaged in
    // attachWindow.
    m_damaged = decoder.hasError() || bytes.contains('\0') || !bracesBalanced(m_sheet);
}

void StyleSheetSkin::attachWindow(QWidget& window)
{
    if (!(m_options & SkinOption::Enabled) || m_sheet.isEmpty())
        return;
    if (m_damaged && m_rejectDamaged)
        return;
    window.setStyleSheet(m_sheet);
    // The sheet also becomes the application-wide one only when dialogs are included and an
    // application object exists.
    if (m_applyToDialogs && qApp)
        qApp->setStyleSheet(m_sheet);
}

bool StyleSheetSkin::bracesBalanced(const QString& sheet)
{
    int depth = 0;
    const qsizetype n = sheet.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sheet.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && sheet.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sheet.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            while (j < n && sheet.at(j) != c) {
                // A backslash skips the character after it, so an escaped quote does not end the
                // string; a string cut short runs j to the end and fails.
                if (sheet.at(j) == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            if (j >= n)
                return false;
            i = j;
        } else if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            if (--depth < 0)
                return false;
        }
    }
    // For example "a{b{}" ends at depth 1 and "}{" fails at its first brace, so both count as
    // damaged.
    return depth == 0;
}

} // namespace hostrake
