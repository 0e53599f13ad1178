#pragma once

#include <QString>

namespace hostrake {

// Fixed texts that identify the product to the user.
namespace AppInfo {
inline QString title()
{
    return QStringLiteral("Hostrake");
}
// The desktop's name for the program: its desktop entry, icon and metainfo.
inline QString applicationId()
{
    return QStringLiteral("io.github.hostrake.Hostrake");
}
// Where users are asked to send a screenshot of an "Application Error" box.
inline QString supportEmail()
{
    return QStringLiteral("support@hostrake.example.com");
}
// Named by the "Help" command.
inline QString contactPage()
{
    return QStringLiteral("https://www.hostrake.example.com/contact/");
}
// Opened now and then at start-up.
inline QString homePage()
{
    return QStringLiteral("https://www.hostrake.example.com/");
}
// Settings store location of the per-user values.
inline QString settingsApplication()
{
    return QStringLiteral("Velsmoor");
}
inline QString settingsSection()
{
    return QStringLiteral("Hostrake");
}
} // namespace AppInfo

} // namespace hostrake
