#pragma once

#include <QString>

namespace hostrake {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Warning };
enum class MessageAnswer { Ok, Yes, No };

// The settings a file dialog is shown with. The open answer comes back in the
// classic multi-select form: empty on Cancel, one full path for one file, or
// the folder followed by each name, all separated by NUL characters.
struct FileDialogSetup {
    QString fileName;
    quint32 flags = 0;
    QString title;
    QString filter; // "Description|pattern|Description|pattern|"

    // The filter both the open and the save command show.
    static QString textFilesFilter()
    {
        return QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    }
};

namespace FileDialogFlag {
constexpr quint32 ReadOnly = 0x1;
constexpr quint32 AllowMultiSelect = 0x200;
constexpr quint32 Explorer = 0x80000;
constexpr quint32 LongNames = 0x200000;
// What both the open and the save command set. The save command asks about
// overwriting by itself, so the dialog's own prompt is not requested.
constexpr quint32 OpenAndSave = LongNames | Explorer | AllowMultiSelect | ReadOnly;
} // namespace FileDialogFlag

// Everything modal that a command handler shows. The program uses real Qt
// dialogs; tests script the answers.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MessageAnswer messageBox(const QString& text, const QString& title,
                                     MessageButtons buttons, MessageIcon icon,
                                     MessageAnswer defaultButton) = 0;
    // Returns the typed text, or the empty text on Cancel.
    virtual QString inputBox(const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
    virtual QString openFileName(const FileDialogSetup& setup) = 0;
    // Returns one full path, or the empty text on Cancel.
    virtual QString saveFileName(const FileDialogSetup& setup) = 0;

    // The plain information box most commands end with: OK only, no icon,
    // titled with the application title.
    void inform(const QString& text);
};

} // namespace hostrake
