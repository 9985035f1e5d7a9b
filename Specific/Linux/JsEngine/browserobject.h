// The script global Browser: the VRML Browser services of the process's one browser, with the script's
// SFNode, MFNode and MFString objects converted to the browser's node ids and url lists.
#pragma once

#include "Automation/dispatch.h"

namespace Quillomere
{

// A new Browser object with a reference count of 0; the globals object takes the reference it holds.
IvxDispatch* CreateBrowserObject();

} // namespace Quillomere
