#include "ResultsOutputCommands.h"

#include "AppInfo.h"
#include "Clipboard.h"
#include "CommonDialog.h"
#include "Dialogs.h"
#include "EventPump.h"
#include "FileExists.h"
#include "ItemList.h"
#include "ListToText.h"
#include "ResultBytes.h"
#include "ResultFile.h"
#include "Statements.h"
#include "WindowPointer.h"

#include <QList>

namespace hostrake {

namespace {

// The text file is handed to the file in blocks of about this size: large
// enough that a million short lines need few system calls, small enough that
// memory stays flat however long the list is.
constexpr qsizetype WriteBlock = 1 << 20;

} // namespace

QString ResultsOutputCommands::askForTarget(Statements& s)
{
    CommonDialog& dialog = m_c.commonDialog;
    QString path;
    MessageAnswer answer = MessageAnswer::No;

    s.run(106, [&] { dialog.setFileName(QString()); });
    s.run(108, [&] { dialog.setFlags(FileDialogFlag::OpenAndSave); });
    s.run(110, [&] { dialog.setDialogTitle(QStringLiteral("Save")); });
    s.run(112, [&] { dialog.setFilter(FileDialogSetup::textFilesFilter()); });
    s.run(114, [&] { dialog.showSave(); });
    // The name is used exactly as the dialog returns it: no extension is added.
    s.run(116, [&] { path = dialog.fileName(); });
    if (s.jumpIf(118, [&] { return path.isEmpty(); }))
        return {};
    if (s.jumpIf(120, [&] { return FileExists(path); })) {
        s.run(122, [&] {
            answer = m_c.dialogs.messageBox(
                QStringLiteral("Are you sure you wish to overwrite ") + path + QStringLiteral(" ?"),
                AppInfo::title(), MessageButtons::YesNo, MessageIcon::None, MessageAnswer::Yes);
        });
    } else {
        s.run(124, [&] { answer = MessageAnswer::Yes; });
    }
    if (s.jumpIf(126, [&] { return answer != MessageAnswer::Yes; }))
        return {};
    s.run(128, [&] { m_c.pointer.setShape(PointerShape::Busy); });
    return path;
}

// Both saves write the list as it stood when they took its count: the copy of
// the texts taken then shares its storage with the list, costs nothing, and is
// left alone by whatever another command does to the list while the save lets
// events run (a "Clear Results", an extraction, a second save).
//
// The new content replaces the old file only once it has been written
// completely. A failure to open, write or finish the file is reported once,
// under the number of the step that failed; nothing more is written after it,
// and the pointer is reset as usual.

void ResultsOutputCommands::PushButton6_Click()
{
    Statements s(m_c.dialogs, QStringLiteral("PushButton6_Click"));
    const QString path = askForTarget(s);
    if (path.isEmpty())
        return;

    ResultFile file(path);
    s.run(130, [&] { file.open(); });
    ItemTexts items;
    s.run(132, [&] { items = m_c.resultList.texts(); });
    ResultBytes block;
    for (qsizetype i = 0; i < items.size() && file.isOpen(); ++i) {
        s.run(134, [&] { m_c.pump.yield(); });
        const bool written = s.run(136, [&] {
            block.appendLine(items.at(i));
            if (block.size() >= WriteBlock) {
                file.write(block.bytes());
                block.clear();
            }
        });
        // A failed write has already dropped the new file; out of memory
        // while encoding drops it here. Either way the loop ends.
        if (!written)
            file.discard();
    }
    // Closing writes the last block and puts the new file in place of the old
    // one; a failure of either is the close's failure, reported as 140. After
    // an earlier failure there is nothing left to close. Events run while a
    // large file is flushed to the disk.
    s.run(140, [&] {
        if (!file.isOpen())
            return;
        file.write(block.bytes());
        file.commit(m_c.pump);
    });
    s.run(142, [&] { m_c.pointer.setShape(PointerShape::Default); });
}

void ResultsOutputCommands::PushButton12_Click()
{
    Statements s(m_c.dialogs, QStringLiteral("PushButton12_Click"));
    const QString path = askForTarget(s);
    if (path.isEmpty())
        return;

    ResultFile file(path);
    s.run(130, [&] { file.open(); });
    ItemTexts items;
    s.run(132, [&] { items = m_c.resultList.texts(); });
    // The line is the first `fields` items of the copy, each followed by a
    // comma. It is encoded and handed to the file block by block when it is
    // written, rather than held in memory as a whole: the same bytes, without
    // a second copy of the list in memory.
    qsizetype fields = 0;
    for (qsizetype i = 0; i < items.size() && file.isOpen(); ++i) {
        s.run(134, [&] { m_c.pump.yield(); });
        s.run(136, [&] { fields = i + 1; });
    }
    // Whatever fails while the line is written (the device, memory), the
    // partial file is dropped so that the close cannot put it in place.
    // Events run between blocks: a line of ten million fields takes seconds,
    // and the copy of the texts is the command's own.
    const bool lineWritten = s.run(140, [&] {
        if (!file.isOpen())
            return;
        ResultBytes block;
        for (qsizetype i = 0; i < fields; ++i) {
            block.appendField(items.at(i));
            if (block.size() >= WriteBlock) {
                file.write(block.bytes());
                block.clear();
                m_c.pump.yield();
            }
        }
        block.appendLineEnd();
        file.write(block.bytes());
    });
    if (!lineWritten)
        file.discard();
    // Closing puts the new file in place of the old one; a failure there
    // (the rename over the old file) is reported as 142.
    s.run(142, [&] {
        if (file.isOpen())
            file.commit(m_c.pump);
    });
    s.run(144, [&] { m_c.pointer.setShape(PointerShape::Default); });
}

void ResultsOutputCommands::PushButton1_Click()
{
    Statements s(m_c.dialogs, QStringLiteral("PushButton1_Click"));
    s.run(106, [&] { ListToText(m_c.resultList, m_c.pump, m_c.clipboard); });
}

void ResultsOutputCommands::PushButton9_Click()
{
    Statements s(m_c.dialogs, QStringLiteral("PushButton9_Click"));
    s.run(100, [&] { m_c.resultList.clear(); });
}

} // namespace hostrake
