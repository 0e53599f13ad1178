#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace hostrake {

namespace SkinOption {
// attachWindow() applies the loaded skin only while this bit is set.
constexpr quint32 Enabled = 0x1;
} // namespace SkinOption

// The skin engine of the main window. Start-up loads a skin file, sets the
// options and attaches the engine to the window, always in that order.
class SkinFramework {
public:
    virtual ~SkinFramework() = default;
    // Reads the skin file. `variant` names a variant inside the file; the
    // empty text takes the file's only or default one.
    virtual void loadSkin(const QString& path, const QString& variant) = 0;
    virtual quint32 options() const = 0;
    virtual void setOptions(quint32 options) = 0;
    // Also skin the program's message boxes and dialogs, not only the window.
    virtual void setApplyToDialogs(bool on) = 0;
    // Leave the look unchanged when the loaded file is damaged, instead of
    // applying whatever could be read from it.
    virtual void setRejectDamaged(bool on) = 0;
    virtual void attachWindow(QWidget& window) = 0;
};

} // namespace hostrake
