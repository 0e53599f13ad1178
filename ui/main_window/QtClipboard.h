#pragma once

#include "Clipboard.h"

namespace hostrake {

// The system clipboard, as plain text.
class QtClipboard final : public Clipboard {
public:
    void clear() override;
    void setText(const QString& text) override;
    QString text() const override;
};

} // namespace hostrake
