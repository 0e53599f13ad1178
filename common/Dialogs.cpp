/*
 * Routes the plain information box to messageBox, with Ok as default.
 */
#include "Dialogs.h"

#include "AppInfo.h"

namespace hostrake {

void Dialogs::inform(const QString& text)
{
    messageBox(text, AppInfo::title(), MessageButtons::Ok, MessageIcon::None, MessageAnswer::Ok);
}

} // namespace hostrake
