/*
 * Runs the URL-list commands: each handler opens a Statements scope under its own name and runs
 * every step through it under a numbered label, with jumpIf deciding branches. Files are appended
 * through LoadFileToList, filters go through RemoveItemsContaining or RemoveItemsNotContaining,
 * and pasted or typed text is appended directly. All handlers share the list, dialogs, event pump,
 * pointer and clipboard held in the CommandContext copy m_c.
 */
#include "UrlInputCommands.h"

#include "AppInfo.h"
#include "Clipboard.h"
#include "CommonDialog.h"
#include "Dialogs.h"
#include "FileToList.h"
#include "ItemList.h"
#include "LineBlockReader.h"
#include "ListFilters.h"
#include "RuntimeFailure.h"
#include "Statements.h"
#include "WindowPointer.h"

#include <limits>

namespace hostrake {

QStringList UrlInputCommands::sampleUrls()
{
    return {QStringLiteral("http://blog.example.com/blogs/"),
            QStringLiteral("http://boston.example.org/vol/"),
            QStringLiteral("http://www.bookshelf-example.com/#/books")};
}

void UrlInputCommands::PushButton13_Click()
{
    Statements s(m_c.dialogs, QStringLiteral("PushButton13_Click"));
    CommonDialog& dialog = m_c.commonDialog;
    QStringList parts;
    QString path;
    int first = 0;
    int last = 0;
    int i = 0;

    s.run(100, [&] { dialog.setFileName(QString()); });
    s.run(102, [&] { dialog.setFlags(FileDialogFlag::OpenAndSave); });
    s.run(104, [&] {
        dialog.setDialogTitle(QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    });
    s.run(106, [&] { dialog.setFilter(FileDialogSetup::textFilesFilter()); });
    s.run(108, [&] { dialog.showOpen(); });
    if (s.jumpIf(110, [&] { return dialog.fileName().isEmpty(); }))
        return;
    // One full path, or the folder followed by the chosen names, NUL between.
    s.run(112, [&] { parts = dialog.fileName().split(QChar(u'\0')); });
    // A lambda rather than a value, so it reads parts as step 112 left it. For "dir", "a.txt",
    // "b.txt" it gives 2, so the loop below loads dir/a.txt and then dir/b.txt.
    const auto highest = [&] { return int(parts.size()) - 1; };

    // A single part means the dialog returned one full path, which is loaded as it stands.
    if (!s.jumpIf(114, [&] { return highest() != 0; })) {
        s.run(116, [&] { path = parts.at(0); });
        s.run(118, [&] { LoadFileToList(m_c.urlList, path, m_c.dialogs, m_c.pump); });
        return;
    }
    if (s.jumpIf(120, [&] { return !(highest() > 0); }))
        return;
    s.run(122, [&] { first = 1; });
    s.run(124, [&] { last = highest(); });
    // i is set inside the test, so the loop starts at the first name even though the test itself
    // only checks whether any name follows the folder.
    if (s.jumpIf(126, [&] {
            i = first;
            return i > last;
        }))
        return;
    bool again = true;
    while (again) {
        s.run(128, [&] {
            if (parts.isEmpty() || i < 0 || i >= parts.size())
                throw RuntimeFailure::subscriptOutOfRange();
            // A folder that already ends with "/" gives "//", which the file
            // system reads as one separator.
            path = parts.at(0) + QLatin1Char('/') + parts.at(i);
        });
        s.run(130, [&] { LoadFileToList(m_c.urlList, path, m_c.dialogs, m_c.pump); });
        again = false; // a failed loop end leaves the loop
        s.run(132, [&] {
            // The overflow check comes before the increment, so i never passes the int range; the
            // test for another pass is made from the new i.
            if (i == std::numeric_limits<int>::max())
                throw RuntimeFailure::overflow();
            ++i;
            again = i <= last;
        });
    }
}

void UrlInputCommands::ListView1_OLEDragDrop(const QStringList& paths)
{
    Statements s(m_c.dialogs, QStringLiteral("ListView1_OLEDragDrop"));
    // Each dropped file is its own step under the same label, loaded in the order given.
    for (const QString& path : paths)
        s.run(100, [&] { LoadFileToList(m_c.urlList, path, m_c.dialogs, m_c.pump); });
}

void UrlInputCommands::ListView1_Paste()
{
    Statements s(m_c.dialogs, QStringLiteral("ListView1_Paste"));
    s.run(100, [&] { m_c.urlList.append(CutLines(m_c.clipboard.text())); });
}

void UrlInputCommands::PushButton4_Click()
{
    Statements s(m_c.dialogs, QStringLiteral("PushButton4_Click"));
    QString answer;
    s.run(100, [&] {
        answer = m_c.dialogs.inputBox(QStringLiteral("Enter URL: "), AppInfo::title(), QString());
    });
    if (s.jumpIf(102, [&] { return answer.isEmpty(); }))
        return;
    s.run(104, [&] { m_c.urlList.append(answer); });
}

void UrlInputCommands::PushButton5_Click()
{
    Statements s(m_c.dialogs, QStringLiteral("PushButton5_Click"));
    // The samples are built once and appended as three separate steps, in order.
    const QStringList samples = sampleUrls();
    s.run(100, [&] { m_c.urlList.append(samples.at(0)); });
    s.run(102, [&] { m_c.urlList.append(samples.at(1)); });
    s.run(104, [&] { m_c.urlList.append(samples.at(2)); });
}

void UrlInputCommands::PushButton11_Click()
{
    Statements s(m_c.dialogs, QStringLiteral("PushButton11_Click"));
    s.run(100, [&] { m_c.urlList.clear(); });
}

void UrlInputCommands::PushButton17_Click()
{
    filter(QStringLiteral("PushButton17_Click"), QStringLiteral("Remove entries containing: "),
           &RemoveItemsContaining);
}

void UrlInputCommands::PushButton3_Click()
{
    filter(QStringLiteral("PushButton3_Click"), QStringLiteral("Remove entries not containing: "),
           &RemoveItemsNotContaining);
}

// Shared by both filter buttons, which differ only in handler name, prompt and routine.
void UrlInputCommands::filter(const QString& handlerName, const QString& prompt,
                              void (*routine)(ItemList&, const QString&))
{
    Statements s(m_c.dialogs, handlerName);
    QString answer;
    s.run(100, [&] { answer = m_c.dialogs.inputBox(prompt, AppInfo::title(), QString()); });
    // An empty answer returns before the routine runs; an empty needle is found in every item, so
    // it would otherwise remove the whole list or nothing.
    if (s.jumpIf(102, [&] { return answer.isEmpty(); }))
        return;
    // The routine neither yields nor returns until the whole scan and removal are done, so the
    // busy pointer stays up for all of it.
    s.run(104, [&] { m_c.pointer.setShape(PointerShape::Busy); });
    s.run(106, [&] { routine(m_c.urlList, answer); });
    s.run(108, [&] { m_c.pointer.setShape(PointerShape::Arrow); });
}

} // namespace hostrake
