// The window's start-up sequence.

#include "Form1.h"

#include "AppIcon.h"
#include "AppInfo.h"
#include "CenterForm.h"
#include "FileExists.h"
#include "HandCursor.h"
#include "StartupEnvironment.h"
#include "Twips.h"

#include <QHeaderView>
#include <QTableView>

namespace hostrake {

namespace {
constexpr int ListColumnWidthTwips = 7500;
}

void Form1::loadHandCursor()
{
    // The folder is taken without a closing separator and the name appended
    // with one, so a program in the root folder gives a doubled separator,
    // which the file system reads as one.
    const QString path = m_services.programFolder + QStringLiteral("/HAND-M.CUR");
    if (!FileExists(path))
        return;
    // A file that cannot be read as a cursor keeps the platform's hand.
    if (const auto cursor = loadCursorFile(path))
        m_handCursor = *cursor;
}

void Form1::Form_Load()
{
    m_services.startup.applySkin(*this);
    m_services.startup.checkOnline();
    CenterForm(*this);
    loadHandCursor();
    m_services.startup.maybeOpenHomePage();
    m_services.startup.splashShow();
    setWindowTitle(AppInfo::title());
    setWindowIcon(appIcon());

    m_urls.setHeaderText(QStringLiteral("URL(s)"));
    m_listView1->horizontalHeader()->resizeSection(0, twipsToPixels(ListColumnWidthTwips));
    m_results.setHeaderText(QStringLiteral("Result(s)"));
    m_listView2->horizontalHeader()->resizeSection(0, twipsToPixels(ListColumnWidthTwips));
}

} // namespace hostrake
