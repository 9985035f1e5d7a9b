// CvxModuleVRMLNodes: the module object of vrmlnodes. It owns the process's VRML browser, and its resource
// operations register and withdraw every description, symbol and HXL function of the library in a fixed
// order. The library's entry points.
#pragma once

#include "Core/model/module.h"

#include <cstdint>

namespace Quillomere
{

class CvxVRMLBrowser;
class CvxWorld;

// "Modules/VRMLNodes". It is the process-wide module pointer of the library (pVRMLNodesModule) from its
// construction to its destruction, so every description the library registers names it as the owner, and
// the browser lives exactly as long.
class CvxModuleVRMLNodes : public CvxModule
{
public:
    // Becomes the module pointer, then makes the browser with itself as owner.
    explicit CvxModuleVRMLNodes(CvxWorld* pWorld);
    CvxModuleVRMLNodes(const CvxModuleVRMLNodes&) = delete;
    CvxModuleVRMLNodes& operator=(const CvxModuleVRMLNodes&) = delete;
    // Deletes the browser, then clears the module pointer, so that a later entry call makes a fresh object.
    ~CvxModuleVRMLNodes() override;

    // The world the module object was made for.
    CvxWorld* pWorld() const noexcept { return m_pWorld; }
    CvxVRMLBrowser* pBrowser() const noexcept { return m_pBrowser; }

    // The event table, the Scale, TimeSensor and ProximitySensor nodes, the Script node, the 80 event-object
    // descriptions, then the node descriptions / removed in the same order, not reversed.
    void RegisterResources() override;
    void FreeResources() override;
    // The binding symbols, the browser's HXL functions, the Script node's symbols, the geometry nodes' HXL
    // functions / the HXL functions again and the binding symbols.
    void AcquireResources() override;
    void ReleaseResources() override;

    // What the library's entry point does: announces the module, makes the object once, hands it out.
    static void Enter(CvxWorld* pWorld, CvxModule** ppModule);
    // What the exit point does: deletes the object when there is one.
    static void Exit();

private:
    CvxWorld* m_pWorld;
    CvxVRMLBrowser* m_pBrowser;
};

} // namespace Quillomere

extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule);
extern "C" void ModuleExitPoint();
