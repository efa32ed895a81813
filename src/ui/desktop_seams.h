#pragma once

#include "commands/command_seams.h"

namespace zarvo {

// The commands' seams answered by the desktop: file dialogs, message boxes
// and the TNC dialog over the active window, the real clock and processes.
CommandSeams DesktopSeams();

}  // namespace zarvo
