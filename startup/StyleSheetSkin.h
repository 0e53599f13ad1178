#pragma once

#include "SkinFramework.h"

namespace hostrake {

// A skin engine whose skin files are Qt style sheets (UTF-8 text).
//
// A file counts as damaged when it cannot be read, is larger than
// MaxSkinBytes, holds a NUL byte or bytes that are not UTF-8, or has braces
// that do not pair up outside comments and quoted strings (a file cut short).
class StyleSheetSkin final : public SkinFramework {
public:
    static constexpr qint64 MaxSkinBytes = 1024 * 1024;

    void loadSkin(const QString& path, const QString& variant) override;
    quint32 options() const override { return m_options; }
    void setOptions(quint32 options) override { m_options = options; }
    void setApplyToDialogs(bool on) override { m_applyToDialogs = on; }
    void setRejectDamaged(bool on) override { m_rejectDamaged = on; }
    void attachWindow(QWidget& window) override;

    const QString& styleSheet() const { return m_sheet; }

    // True when the braces of a style sheet pair up outside /* comments */
    // and quoted strings.
    static bool bracesBalanced(const QString& sheet);

private:
    QString m_sheet;
    bool m_damaged = false;
    quint32 m_options = 0;
    bool m_applyToDialogs = false;
    bool m_rejectDamaged = false;
};

} // namespace hostrake
