// The VRML97 reader module CvxModuleVRMLReader: its three input descriptions, the prototype world it loads
// from
// "%VRMLProtos%", the HXL function vrmlProtosWorld, and the module library's entry points.
#pragma once

#include "Core/model/module.h"
#include "Core/script/hxlfunction.h"

#include <span>

namespace Quillomere
{

class CvxWorld;

// "Modules/VRMLReader". One exists per process at most.
// How long the module, when it goes, waits for the EXTERNPROTO loads still pending before it withdraws them
// (and as long again for the calls of theirs that still run), in milliseconds.
inline constexpr int32_t kExternProtoUnloadLimit = 5000;

class CvxModuleVRMLReader : public CvxModule
{
public:
    explicit CvxModuleVRMLReader(CvxWorld* pWorld);
    // Forgets the object, so that the next entry makes a new one. The prototype world stays.
    ~CvxModuleVRMLReader() override;

    static CvxModuleVRMLReader* pInstance() noexcept;
    CvxWorld* pWorld() const noexcept { return m_pWorld; }

    // The type table, then "Archives/Input/VRML97", "Archives/Input/VRML97FromOldExtension" and
    // "Archives/Input/VRML97FromOldMIMEType", in that order.
    void RegisterResources() override;
    // Publishes vrmlProtosWorld "()w" and loads the prototype world afresh. A world that cannot be read
    // leaves no prototype world and one entry (position 0, code 30000) in the core's error list.
    void AcquireResources() override;
    // Waits for the pending EXTERNPROTO loads (at most kExternProtoUnloadLimit milliseconds, then withdraws
    // them), removes the three descriptions and withdraws the function.
    void ReleaseResources() override;

private:
    CvxWorld* m_pWorld;
};

// The module's HXL functions: "vrmlProtosWorld" "()w".
std::span<const SvxHxlFunction> VRMLReaderHxlFunctions() noexcept;

// The prototype world, or null when none is loaded. Every file read takes its nodes from it.
CvxWorld* VRMLPrototypeWorld() noexcept;

// The text before the reason of the entry a prototype world that cannot be loaded writes.
inline constexpr const char16_t* kVRMLProtosFailure = u"VRML prototype world could not be loaded: ";

} // namespace Quillomere

// The module library contract, with C linkage so that the core finds them by their plain names.
extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule);
extern "C" void ModuleExitPoint();
