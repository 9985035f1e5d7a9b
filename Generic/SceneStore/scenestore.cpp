// The scene store module: CvxModuleSceneStore, which registers the two readers and three writers of scene
// files (".QWS", ".QWB", ".QWR") with their token tables.
#include "SceneStore/scenestore.h"

#include "SceneStore/arcstdbin.h"
#include "SceneStore/arcstdin.h"
#include "SceneStore/arcstdout.h"
#include "SceneStore/scenetokens.h"

#include "Core/io/archive.h"
#include "Core/model/core.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include <atomic>
#include <new>

namespace Quillomere
{

namespace
{

std::atomic<CvxModuleSceneStore*> s_pInstance{nullptr};

// A reader for the URL; memory that cannot be had for it is reported as its Load reports it.
template <class R>
CvxArchiveInput* CreateReader(CvxURL& url)
{
    try
    {
        return new R(url);
    }
    catch (const std::bad_alloc&)
    {
        VX_THROW(XvxArchive, evxArcOutOfMemory, CurrentExceptionText());
    }
}
CvxArchiveInput* CreateStdIn(CvxURL& url)
{
    return CreateReader<CvxArchiveStdIn>(url);
}
CvxArchiveInput* CreateStdInBin(CvxURL& url)
{
    return CreateReader<CvxArchiveStdInBin>(url);
}
CvxArchiveOutput* CreateStdOut(CvxURL& url)
{
    return new CvxArchiveStdOut(url);
}
CvxArchiveOutput* CreateStdOutBin(CvxURL& url)
{
    return new CvxArchiveStdOutBin(url);
}
CvxArchiveOutput* CreateStdOutRelease(CvxURL& url)
{
    return new CvxArchiveStdOutRelease(url);
}

// The structural tokens as properties of a description: type 0 and usage 0, so the value codec never takes
// one for data.
void AddTokens(CvxDescription* pDescription)
{
    for (const SvxSceneTokenName& token : kSceneTokens)
        new CvxAttributeProperty(pDescription, CvxString(token.pszName), evxPropGroup, 0, token.id, 1);
}

// The descriptions FreeResources removes, in the order it removes them.
const char16_t* const kDescriptionPaths[] = {
    RegistryPaths::kArchiveInputStandardBinary, RegistryPaths::kArchiveInputStandard,
    RegistryPaths::kArchiveOutputReleaseBinary, RegistryPaths::kArchiveOutputStandardBinary,
    RegistryPaths::kArchiveOutputStandard,
};

} // namespace

CvxModuleSceneStore::CvxModuleSceneStore(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::kModuleSceneStore), CvxString(u"Nivrel project"),
                CvxString(u"Standard aarchive module for NIVREL"), 1, 0),
      m_pWorld(pWorld)
{
    s_pInstance.store(this, std::memory_order_release);
}

CvxModuleSceneStore::~CvxModuleSceneStore()
{
    CvxModuleSceneStore* pThis = this;
    s_pInstance.compare_exchange_strong(pThis, nullptr, std::memory_order_acq_rel);
}

CvxModuleSceneStore* CvxModuleSceneStore::pInstance() noexcept
{
    return s_pInstance.load(std::memory_order_acquire);
}

void CvxModuleSceneStore::RegisterResources()
{
    AddTokens(new CvxArchiveDescriptionOutput(
        evxArchiveScene, CvxString(RegistryPaths::kArchiveOutputStandard), CvxString(u"Nivrel script file"),
        &CreateStdOut, CvxString(u"x-world/x-nivrel-script"), CvxString(u".QWS"), this, nullptr));
    new CvxArchiveDescriptionOutput(evxArchiveScene, CvxString(RegistryPaths::kArchiveOutputStandardBinary),
                                    CvxString(u"Nivrel binary file"), &CreateStdOutBin,
                                    CvxString(u"x-world/x-nivrel-binary"), CvxString(u".QWB"), this, nullptr);
    new CvxArchiveDescriptionOutput(evxArchiveScene, CvxString(RegistryPaths::kArchiveOutputReleaseBinary),
                                    CvxString(u"Nivrel released binary file"), &CreateStdOutRelease,
                                    CvxString(u"x-world/x-nivrel-release-binary"), CvxString(u".QWR"), this,
                                    nullptr);
    AddTokens(new CvxArchiveDescriptionInput(
        evxArchiveScene, CvxString(RegistryPaths::kArchiveInputStandard), CvxString(u"Nivrel script file"),
        &CreateStdIn, CvxString(u"x-world/x-nivrel-script"), CvxString(u".QWS"), this, nullptr));
    new CvxArchiveDescriptionInput(evxArchiveScene, CvxString(RegistryPaths::kArchiveInputStandardBinary),
                                   CvxString(u"Nivrel binary file"), &CreateStdInBin,
                                   CvxString(u"x-world/x-nivrel-binary;x-world/x-nivrel-release-binary"),
                                   CvxString(u".QWB;.QWR"), this, nullptr);
}

void CvxModuleSceneStore::FreeResources()
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    for (const char16_t* pszPath : kDescriptionPaths)
    {
        // Deleting a description deletes its tokens with it.
        if (CvxArchiveDescription* pDescription =
                dynamic_cast<CvxArchiveDescription*>(pRegistry->Find(CvxString(pszPath))))
            delete pDescription;
    }
}

} // namespace Quillomere
