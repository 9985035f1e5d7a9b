// The natives of vrml.Browser: the browser's services and the values of node fields, run on whatever Java
// thread calls them with the class's monitor held.
#pragma once

#include "VMBridge/javavm.h"

#include <cstdint>

namespace Quillomere
{

class CvxJavaMarshallingThread;
class CvxVRMLEvent;

// The native interface version the library was built for.
inline constexpr int32_t kRNICompatibleVersion = 0x20000;

// Binds the natives the library has to the class's native methods.
void RegisterBrowserNatives(CvxJavaMarshallingThread& thread, const CvxJavaObject& clsBrowser);

} // namespace Quillomere

extern "C" int32_t RNIGetCompatibleVersion();
