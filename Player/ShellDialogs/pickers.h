// The object pickers that stand in for the engine's pick list.
#pragma once

#include "ShellDialogs/shelldialogs.h"
