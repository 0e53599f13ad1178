#pragma once

#include "Clipboard.h"
#include "CommandContext.h"
#include "CommonDialog.h"
#include "Dialogs.h"
#include "EventPump.h"
#include "ItemList.h"
#include "ProgressSink.h"
#include "SettingsStore.h"
#include "WindowPointer.h"

#include <QHash>
#include <QList>
#include <QQueue>
#include <QString>

#include <functional>

namespace hostrake::test {

// Settings kept in memory, never on disk.
class MemorySettings : public SettingsStore {
public:
    QString value(const QString& application, const QString& section, const QString& key,
                  const QString& defaultValue) const override
    {
        return values.value(application + '/' + section + '/' + key, defaultValue);
    }
    void setValue(const QString& application, const QString& section, const QString& key,
                  const QString& value) override
    {
        values.insert(application + '/' + section + '/' + key, value);
    }
    QHash<QString, QString> values;
};

// One box or dialog that a command showed.
struct ShownDialog {
    enum Kind { Message, Input, Open, Save } kind;
    QString text; // message text, prompt, or dialog title
    QString title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    MessageAnswer defaultButton = MessageAnswer::Ok;
    FileDialogSetup setup;
};

// Records every box and answers from scripted queues. An unscripted message
// box answers with its default button; an unscripted input or file dialog
// answers as Cancel does.
class FakeDialogs : public Dialogs {
public:
    MessageAnswer messageBox(const QString& text, const QString& title, MessageButtons buttons,
                             MessageIcon icon, MessageAnswer defaultButton) override;
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override;
    QString openFileName(const FileDialogSetup& setup) override;
    QString saveFileName(const FileDialogSetup& setup) override;

    QQueue<MessageAnswer> messageAnswers;
    QQueue<QString> inputAnswers;
    QQueue<QString> fileAnswers;
    QList<ShownDialog> shown;
    // Runs inside every message box, as a user acting while it is up would.
    std::function<void(const QString& text)> onMessage;

    QStringList messageTexts() const;
    // The "Application Error" boxes, as (line, description) pairs.
    QList<QPair<int, QString>> errorReports() const;

private:
    // Records the file dialog and gives the next queued answer (none: cancelled).
    QString fileDialog(ShownDialog::Kind kind, const FileDialogSetup& setup);
};

class FakePointer : public WindowPointer {
public:
    PointerShape shape() const override { return current; }
    void setShape(PointerShape s) override
    {
        current = s;
        history.append(s);
    }
    PointerShape current = PointerShape::Default;
    QList<PointerShape> history;
};

class FakeProgress : public ProgressSink {
public:
    void setValue(int v) override { values.append(v); }
    QList<int> values;
};

class FakePump : public EventPump {
public:
    void yield() override
    {
        ++count;
        if (onYield)
            onYield(count);
    }
    int count = 0;
    std::function<void(int)> onYield;
};

class FakeClipboard : public Clipboard {
public:
    void clear() override
    {
        content.clear();
        ++clears;
    }
    void setText(const QString& t) override
    {
        content = t;
        ++sets;
    }
    QString text() const override { return content; }
    QString content;
    int clears = 0;
    int sets = 0;
};

// A main window's worth of fakes, wired into one CommandContext.
struct FakeWindow {
    ItemList urls;
    ItemList results;
    FakeDialogs dialogs;
    CommonDialog commonDialog{dialogs};
    FakePointer pointer;
    FakeProgress progress;
    FakePump pump;
    FakeClipboard clipboard;
    CommandContext context{urls,    results, dialogs,  commonDialog,
                           pointer, pump,    progress, clipboard};

    static QStringList texts(const ItemList& list);
};

} // namespace hostrake::test
