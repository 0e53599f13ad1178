#pragma once

#include "BrowserLauncher.h"

namespace hostrake {

// Opens the address through the desktop's URL handler, without waiting for
// the browser.
class DesktopBrowserLauncher final : public BrowserLauncher {
public:
    void open(const QString& address) override;
};

} // namespace hostrake
