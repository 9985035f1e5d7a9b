// Scene fixtures.
#include "support/scenes.h"

#include "SceneStore/arcstdbin.h"
#include "SceneStore/arcstdout.h"
#include "SceneStore/scenestore.h"

#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/module.h"
#include "Core/model/registry.h"

#include <cctype>
#include <stdexcept>
#include <vector>

namespace Quillomere::Test
{

std::string Save(CvxWorld& world, EvxForm form)
{
    auto pStream = std::make_unique<CvxMemoryOutputStream>();
    CvxMemoryOutputStream* pOut = pStream.get();
    std::unique_ptr<CvxArchiveStdOut> pWriter;
    if (form == EvxForm::Text)
        pWriter = std::make_unique<CvxArchiveStdOut>(std::move(pStream));
    else if (form == EvxForm::Binary)
        pWriter = std::make_unique<CvxArchiveStdOutBin>(std::move(pStream));
    else
        pWriter = std::make_unique<CvxArchiveStdOutRelease>(std::move(pStream));
    pWriter->Save(world);
    if (!pWriter->Close())
        throw std::runtime_error("the scene writer could not close its stream");
    return pOut->Data();
}

std::unique_ptr<CvxArchiveStdIn> Reader(const std::string& strBytes, bool fBinary)
{
    auto pStream =
        std::make_unique<CvxMemoryInputStream>(std::vector<uint8_t>(strBytes.begin(), strBytes.end()));
    const CvxURL url(CvxString(fBinary ? u"memory.qwb" : u"memory.qws"));
    if (fBinary)
        return std::make_unique<CvxArchiveStdInBin>(std::move(pStream), url);
    return std::make_unique<CvxArchiveStdIn>(std::move(pStream), url);
}

CvxWorldPtr NewWorld(const char16_t* pszName)
{
    return CvxWorldPtr(new CvxWorld(CvxString(pszName)));
}

CvxWorldPtr Load(const std::string& strBytes, bool fBinary)
{
    CvxWorldPtr pWorld = NewWorld();
    Reader(strBytes, fBinary)->Load(*pWorld);
    return pWorld;
}

void AddModuleLibrary(CvxWorld& world, const char16_t* pszName, const char16_t* pszLocation)
{
    CvxLoadModuleLibrary::Create(CvxString(pszName), CvxString(pszLocation))
        ->LinkLastChild(world.pmodLoadModuleRoot());
    world.LoadModules();
    world.RegisterModulesResources();
    world.AcquireModulesResources();
}

CvxSceneStoreEnvironment::CvxSceneStoreEnvironment(std::string strModuleFolder, std::u16string strModuleName,
                                                   std::u16string strModuleLocation)
    : m_strModuleFolder(std::move(strModuleFolder)), m_strModuleName(std::move(strModuleName)),
      m_strModuleLocation(std::move(strModuleLocation))
{
}

void CvxSceneStoreEnvironment::SetUp()
{
    CvxCore::RegisterResources();
    new CvxRegistryString(CvxString(u"Macros/LibPath"), CvxString(m_strModuleFolder.c_str()));
    m_pStore = new CvxModuleSceneStore(&CvxCore::wldSystem());
    m_pStore->RegisterResources();
    m_pKeeper = new CvxWorld(CvxString(u"Keeper"));
    AddModuleLibrary(*m_pKeeper, m_strModuleName.c_str(), m_strModuleLocation.c_str());
}

void CvxSceneStoreEnvironment::TearDown()
{
    CvxWorld::Delete(m_pKeeper);
    m_pStore->FreeResources();
    delete m_pStore;
    CvxCore::FreeResources();
}

std::string WithoutTypeIDs(const std::string& strText)
{
    const std::string strToken = "Type: ";
    std::string strResult;
    size_t i = 0;
    for (size_t iFound; (iFound = strText.find(strToken, i)) != std::string::npos;)
    {
        strResult.append(strText, i, iFound - i).append(strToken).append("#");
        i = iFound + strToken.size();
        while (i < strText.size() &&
               (std::isdigit(static_cast<unsigned char>(strText[i])) || strText[i] == '-'))
            ++i;
    }
    return strResult.append(strText, i, std::string::npos);
}

} // namespace Quillomere::Test
