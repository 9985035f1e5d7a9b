// What the programs that run Script back ends on their own (the tests, the benchmark, the fuzzer) start
// with: the core, the VRML module loaded through its entry, the value converters and one engine thread; and
// events added to a node's event table by name.
#pragma once

#include "JsEngine/converters.h"
#include "JsEngine/marshalling.h"

#include "Core/model/core.h"
#include "Core/model/registry.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlmodule.h"

namespace Quillomere
{

// Starts the core and the VRML module (whose object it returns) and fills the converters.
inline CvxModule* StartScriptWorld()
{
    CvxCore::RegisterResources();
    CvxModule* pModule = nullptr;
    CvxModuleVRMLNodes::Enter(&CvxCore::wldSystem(), &pModule);
    pModule->RegisterResources();
    pModule->AcquireResources();
    RegisterValueConverters();
    return pModule;
}

inline void StopScriptWorld(CvxModule* pModule)
{
    pModule->ReleaseResources();
    pModule->FreeResources();
    CvxModuleVRMLNodes::Exit();
    CvxCore::FreeResources();
}

// A new event of class E named so (with the signature), appended to the node's table.
template <class E>
E* AddScriptEvent(CvxAttrEventInfo* pTable, const char16_t* pszName, const char16_t* pszSignature)
{
    auto* pEvent = new E();
    pEvent->SetPublicID(
        CvxRegistrySymbol::CreateOrFind(CvxString(pszName), CvxString(pszSignature), nullptr, nullptr)->ID());
    (*pTable)[pTable->cElements()] = pEvent;
    return pEvent;
}

} // namespace Quillomere
