/*
 * Holds one handler's name and failure count, and turns each caught statement failure into a
 * warning box.
 */
#include "Statements.h"

#include "AppInfo.h"
#include "Dialogs.h"

namespace hostrake {

Statements::Statements(Dialogs& dialogs, QString handlerName)
    : m_dialogs(dialogs)
    , m_handlerName(std::move(handlerName))
{
}

QString Statements::reportText(const QString& description, const QString& handlerName, int line)
{
    return description + QStringLiteral("\r\n") + QStringLiteral("in Keldrin11/7/2013.Form1.") +
           handlerName + QLatin1Char(' ') + QStringLiteral("at line ") + QString::number(line) +
           QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ") +
           AppInfo::supportEmail();
}

// The statement's number fills the line slot of the text, and each call adds one to
// failureCount().
void Statements::report(int number, const QString& description)
{
    ++m_failures;
    m_dialogs.messageBox(reportText(description, m_handlerName, number), reportTitle(),
                         MessageButtons::Ok, MessageIcon::Warning, MessageAnswer::Ok);
}

} // namespace hostrake
