// The image reader module object: registration and removal of the seven reader descriptions.
#include "RasterCodecs/rastercodecs.h"

#include "RasterCodecs/imagereaders.h"

#include "Core/io/archive.h"
#include "Core/model/core.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include <atomic>

namespace Quillomere
{

namespace
{

std::atomic<CvxModuleRasterCodecs*> s_pInstance{nullptr};

} // namespace

CvxModuleRasterCodecs::CvxModuleRasterCodecs(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxConstantString(RegistryPaths::kModuleRasterCodecs),
                CvxConstantString(u"Nivrel project"), CvxConstantString(u"Image archive module for NIVREL"),
                1, 0),
      m_pWorld(pWorld)
{
    s_pInstance.store(this, std::memory_order_release);
}

CvxModuleRasterCodecs::~CvxModuleRasterCodecs()
{
    s_pInstance.store(nullptr, std::memory_order_release);
}

CvxModuleRasterCodecs* CvxModuleRasterCodecs::pInstance() noexcept
{
    return s_pInstance.load(std::memory_order_acquire);
}

void CvxModuleRasterCodecs::RegisterResources()
{
    for (const SvxImageFormat& format : kImageFormats)
    {
        // The registry owns the description from here on; FreeResources deletes it.
        new CvxArchiveDescriptionInput(evxArchiveImage, CvxConstantString(format.pszPath),
                                       CvxConstantString(format.pszUserName), format.pfnFactory,
                                       CvxConstantString(format.pszMimeType),
                                       CvxConstantString(format.pszExtensions), this, nullptr);
    }
}

void CvxModuleRasterCodecs::FreeResources()
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    for (const SvxImageFormat& format : kImageFormats)
        delete dynamic_cast<CvxArchiveDescription*>(pRegistry->Find(CvxConstantString(format.pszPath)));
}

} // namespace Quillomere
