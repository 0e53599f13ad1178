#include "UrlInputCommands.h"

namespace hostrake {

void UrlInputCommands::PushButton13_Click() {}
void UrlInputCommands::PushButton4_Click() {}
void UrlInputCommands::PushButton5_Click() {}
void UrlInputCommands::PushButton11_Click() {}
void UrlInputCommands::PushButton17_Click() {}
void UrlInputCommands::PushButton3_Click() {}

} // namespace hostrake
