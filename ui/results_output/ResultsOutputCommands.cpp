#include "ResultsOutputCommands.h"

namespace hostrake {

void ResultsOutputCommands::PushButton6_Click() {}
void ResultsOutputCommands::PushButton12_Click() {}
void ResultsOutputCommands::PushButton1_Click() {}
void ResultsOutputCommands::PushButton9_Click() {}

} // namespace hostrake
