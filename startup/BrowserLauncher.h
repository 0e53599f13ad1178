#pragma once

#include <QString>

namespace hostrake {

// Hands a web address to the user's default browser and returns at once.
class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    virtual void open(const QString& address) = 0;
};

} // namespace hostrake
