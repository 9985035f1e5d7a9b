// The VRML97 reader module: descriptions, the prototype world and vrmlProtosWorld.
#include "VRMLReader/vrmlreader.h"

#include "VRMLReader/arcvrmlin.h"
#include "VRMLReader/compliance.h"
#include "VRMLReader/externproto.h"
#include "VRMLReader/typetable.h"

#include "Core/base/exception.h"
#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"
#include "Core/script/executor.h"
#include "Core/script/hxlfunction.h"

#include <atomic>
#include <memory>

namespace Quillomere
{

namespace
{

// The constructor stores the module here and the destructor clears it, so pInstance() gives null
// before the first module exists.
std::atomic<CvxModuleVRMLReader*> s_pInstance{nullptr};
// Written only while the core loads the module; read by every parse.
std::atomic<CvxWorld*> s_pPrototypeWorld{nullptr};

constexpr int32_t kLoadFailureCode = 30000;

const CvxConstantString kUserName(u"VRML97 File input archive");

// "()w": the prototype world's ID, 0 when there is none.
void ProtosWorld(CvxExecutorState* pState)
{
    GetArgument(pState);
    // The pointer is loaded once, so the null test and the ID call see the same world even if
    // AcquireResources swaps it in between.
    const CvxWorld* pWorld = VRMLPrototypeWorld();
    pState->PushInt(pWorld != nullptr ? pWorld->ID() : 0);
}

// Publishing, withdrawing and VRMLReaderHxlFunctions() all use this one table, so an entry added
// here reaches all three.
constexpr SvxHxlFunction kFunctions[] = {
    {"vrmlProtosWorld", "()w", &ProtosWorld},
};

// The descriptions ReleaseResources removes.
const char16_t* const kDescriptionPaths[] = {
    RegistryPaths::kArchiveInputVRML97,
    RegistryPaths::kArchiveInputVRML97FromOldExtension,
    RegistryPaths::kArchiveInputVRML97FromOldMIMEType,
};

// The world the file names, read by the reader its name selects; null when the name is empty.
CvxWorld* LoadPrototypeWorld(const CvxString& strFile)
{
    // An empty name means no prototypes are wanted: null comes back without the message that a
    // failed load writes.
    if (strFile.Length() == 0)
        return nullptr;
    CvxWorld* pWorld = new CvxWorld(CvxString());
    try
    {
        // Declared inside the try block, so unwinding destroys the reader before the handler
        // deletes the world it was filling.
        std::unique_ptr<CvxArchiveInput> pReader;
        {
            CvxURL url(strFile, CvxString());
            pReader.reset(CvxArchiveDescriptionInput::CreateFromExtension(strFile, url));
        }
        // When no reader fits the name, the world is returned empty rather than null, and no error
        // is written.
        if (pReader != nullptr)
            pReader->Load(*pWorld);
        return pWorld;
    }
    catch (const XvxException& e)
    {
        // A load that fails halfway leaves no partial world: it is deleted here and the caller
        // gets null.
        CvxWorld::Delete(pWorld);
        if (CvxErrorInterface* pErrors = CvxCore::parcError())
            pErrors->WriteError(0, kLoadFailureCode, CvxString(kVRMLProtosFailure) + e.strDescription());
        return nullptr;
    }
}

} // namespace

CvxModuleVRMLReader::CvxModuleVRMLReader(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::kModuleVRMLReader), CvxString(u"Nivrel project"),
                CvxString(u"Standard attribute module for NIVREL"), 1, 0),
      m_pWorld(pWorld)
{
    s_pInstance.store(this, std::memory_order_release);
}

CvxModuleVRMLReader::~CvxModuleVRMLReader()
{
    // compare_exchange_strong needs a modifiable expected value, hence the local copy. The slot is
    // cleared only if it still holds this module: if A is built, then B, destroying A leaves B in
    // place.
    CvxModuleVRMLReader* pThis = this;
    s_pInstance.compare_exchange_strong(pThis, nullptr, std::memory_order_acq_rel);
}

CvxModuleVRMLReader* CvxModuleVRMLReader::pInstance() noexcept
{
    return s_pInstance.load(std::memory_order_acquire);
}

void CvxModuleVRMLReader::RegisterResources()
{
    // The type table and the messages are set up before any description offers a reader that could
    // need them.
    InitVRMLTypeTable();
    InitComplianceMessages();
    // The pointers are not kept. ReleaseResources finds each description again through
    // kDescriptionPaths, so a further description needs its path in that array to be removed on
    // release.
    new CvxArchiveDescriptionInput(evxArchiveScene, CvxString(kDescriptionPaths[0]), kUserName,
                                   &CreateVRMLArchive, CvxString(u"model/vrml"), CvxString(u".WRL"), this,
                                   nullptr);
    // This description has extensions but no MIME type; the next has a MIME type but no extension.
    new CvxArchiveDescriptionInput(evxArchiveScene, CvxString(kDescriptionPaths[1]), kUserName,
                                   &CreateVRMLArchiveOldExtension, CvxString(), CvxString(u".WRZ;.WRL.GZ"),
                                   this, nullptr);
    new CvxArchiveDescriptionInput(evxArchiveScene, CvxString(kDescriptionPaths[2]), kUserName,
                                   &CreateVRMLArchiveOldMIMEType, CvxString(u"x-world/x-vrml"), CvxString(),
                                   this, nullptr);
}

void CvxModuleVRMLReader::AcquireResources()
{
    PublishHxlFunctions(kFunctions, this);
    // A world loaded by an earlier call goes: the new file replaces it.
    if (CvxWorld* pOld = s_pPrototypeWorld.exchange(nullptr, std::memory_order_acq_rel))
        CvxWorld::Delete(pOld);
    // While this load runs the published pointer is null, so vrmlProtosWorld returns 0 until the
    // store below.
    CvxWorld* pWorld = LoadPrototypeWorld(CvxString(u"%VRMLProtos%").ExpandMacros());
    s_pPrototypeWorld.store(pWorld, std::memory_order_release);
}

void CvxModuleVRMLReader::ReleaseResources()
{
    // Before the readers go: EXTERNPROTO handlers still read their libraries with them, and their fetches
    // call back into this module's code.
    CvxExternProtoList::Instance().Shutdown(kExternProtoUnloadLimit);
    // A path with no entry, or with one of another type, gives null from the cast and is skipped.
    if (CvxRegistry* pRegistry = CvxCore::pRegistry())
        for (const char16_t* pszPath : kDescriptionPaths)
            if (auto* pDescription =
                    dynamic_cast<CvxArchiveDescription*>(pRegistry->Find(CvxString(pszPath))))
                delete pDescription;
    WithdrawHxlFunctions(kFunctions, this);
}

std::span<const SvxHxlFunction> VRMLReaderHxlFunctions() noexcept
{
    return kFunctions;
}

// The caller does not own the result, and a later AcquireResources deletes that world. Null means
// that none is loaded.
CvxWorld* VRMLPrototypeWorld() noexcept
{
    return s_pPrototypeWorld.load(std::memory_order_acquire);
}

} // namespace Quillomere
