// The class registry and the loading of control libraries.
#include "Controls/factory.h"

#include "Controls/control.h"
#include "Controls/settings.h"

#include <algorithm>
#include <dlfcn.h>

namespace Quillomere
{

bool CvxClassRegistry::Register(const SvxClassId& clsid, std::string_view strProgId,
                                PfnCreateControl pfnCreate)
{
    if (!pfnCreate)
        return false;
    for (const SvxClass& c : m_aClasses)
        if (c.clsid == clsid || c.strProgId == strProgId)
            return false;
    m_aClasses.push_back({clsid, std::string(strProgId), pfnCreate});
    return true;
}

bool CvxClassRegistry::Unregister(const SvxClassId& clsid)
{
    const auto it = std::find_if(m_aClasses.begin(), m_aClasses.end(),
                                 [&](const SvxClass& c) { return c.clsid == clsid; });
    if (it == m_aClasses.end())
        return false;
    m_aClasses.erase(it);
    return true;
}

bool CvxClassRegistry::IsRegistered(const SvxClassId& clsid) const noexcept
{
    return std::any_of(m_aClasses.begin(), m_aClasses.end(),
                       [&](const SvxClass& c) { return c.clsid == clsid; });
}

std::vector<SvxClassId> CvxClassRegistry::ClassIds() const
{
    std::vector<SvxClassId> aIds;
    for (const SvxClass& c : m_aClasses)
        aIds.push_back(c.clsid);
    return aIds;
}

std::unique_ptr<CvxControl> CvxClassRegistry::Create(const SvxClassId& clsid, CvxControlHost& host) const
{
    for (const SvxClass& c : m_aClasses)
        if (c.clsid == clsid)
            return c.pfnCreate(host);
    return nullptr;
}

bool CvxClassRegistry::ClassIdOfProgId(std::string_view strProgId, SvxClassId& clsid) const
{
    for (const SvxClass& c : m_aClasses)
        if (c.strProgId == strProgId)
        {
            clsid = c.clsid;
            return true;
        }
    return false;
}

CvxControlLibrary::~CvxControlLibrary()
{
    Unload();
}

bool CvxControlLibrary::Load(const std::string& strPath, CvxClassRegistry& registry, std::string& strError)
{
    Unload();
    void* pHandle = dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pHandle)
    {
        const char* pszError = dlerror();
        strError = pszError ? pszError : "the control library " + strPath + " cannot be loaded";
        return false;
    }
    auto pfnRegister = reinterpret_cast<PfnControlLibraryRegister>(dlsym(pHandle, kControlLibraryEntry));
    if (!pfnRegister)
    {
        dlclose(pHandle);
        strError = "the control library " + strPath + " has no entry " + kControlLibraryEntry;
        return false;
    }
    const std::vector<SvxClassId> aBefore = registry.ClassIds();
    pfnRegister(registry);
    m_pHandle = pHandle;
    m_pRegistry = &registry;
    for (const SvxClassId& clsid : registry.ClassIds())
        if (std::find(aBefore.begin(), aBefore.end(), clsid) == aBefore.end())
            m_aClassIds.push_back(clsid);
    return true;
}

void CvxControlLibrary::Unload()
{
    if (!m_pHandle)
        return;
    for (const SvxClassId& clsid : m_aClassIds)
        m_pRegistry->Unregister(clsid);
    m_aClassIds.clear();
    dlclose(m_pHandle);
    m_pHandle = nullptr;
    m_pRegistry = nullptr;
}

// ---- server libraries ------------------------------------------------------------------------------------

std::string ClassServerKey(const SvxClassId& clsid)
{
    return "CLSID\\" + clsid.Text() + "\\InprocServer32";
}

std::string LibraryFileNameOf(const void* pAddress)
{
    Dl_info info{};
    if (dladdr(pAddress, &info) == 0 || !info.dli_fname)
        return {};
    const std::string strPath = info.dli_fname;
    const size_t iSlash = strPath.rfind('/');
    return iSlash == std::string::npos ? strPath : strPath.substr(iSlash + 1);
}

bool IsBareLibraryName(std::string_view strName) noexcept
{
    if (strName.empty() || strName == "." || strName == "..")
        return false;
    for (char c : strName)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

CvxServerLibrary::~CvxServerLibrary()
{
    // Objects still alive keep their code: the library stays mapped rather than pulled from under them.
    Unload();
}

bool CvxServerLibrary::LoadForClass(const CvxSettingsStore& store, const std::string& strLibraryFolder,
                                    const SvxClassId& clsid, std::string& strError)
{
    const std::optional<std::string> strName = store.GetValue(ClassServerKey(clsid), kSettingsDefault);
    if (!strName)
    {
        strError = "the class " + clsid.Text() + " is not registered";
        return false;
    }
    if (!IsBareLibraryName(*strName))
    {
        strError = "the entry of the class " + clsid.Text() + " names no bare library name";
        return false;
    }
    return Load(strLibraryFolder + "/" + *strName, strError);
}

bool CvxServerLibrary::Load(const std::string& strPath, std::string& strError)
{
    if (m_pHandle && !Unload())
    {
        strError = "the server library loaded before still has objects";
        return false;
    }
    void* pHandle = dlopen(strPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!pHandle)
    {
        const char* pszError = dlerror();
        strError = pszError ? pszError : "the server library " + strPath + " cannot be loaded";
        return false;
    }
    auto* pfnRegister = reinterpret_cast<PfnDllRegisterServer>(dlsym(pHandle, kDllRegisterServer));
    auto* pfnUnregister = reinterpret_cast<PfnDllRegisterServer>(dlsym(pHandle, kDllUnregisterServer));
    auto* pfnGetClassObject = reinterpret_cast<PfnDllGetClassObject>(dlsym(pHandle, kDllGetClassObject));
    auto* pfnCanUnloadNow = reinterpret_cast<PfnDllCanUnloadNow>(dlsym(pHandle, kDllCanUnloadNow));
    if (!pfnRegister || !pfnUnregister || !pfnGetClassObject || !pfnCanUnloadNow)
    {
        dlclose(pHandle);
        strError = "the library " + strPath + " has not the four server entries";
        return false;
    }
    m_pHandle = pHandle;
    m_pfnRegister = pfnRegister;
    m_pfnUnregister = pfnUnregister;
    m_pfnGetClassObject = pfnGetClassObject;
    m_pfnCanUnloadNow = pfnCanUnloadNow;
    return true;
}

int32_t CvxServerLibrary::RegisterServer() const
{
    return m_pfnRegister ? m_pfnRegister() : kSelfRegClassFailed;
}

int32_t CvxServerLibrary::UnregisterServer() const
{
    return m_pfnUnregister ? m_pfnUnregister() : kSelfRegClassFailed;
}

CvxClassFactory* CvxServerLibrary::GetClassObject(const SvxClassId& clsid) const
{
    CvxClassFactory* pFactory = nullptr;
    if (!m_pfnGetClassObject || m_pfnGetClassObject(&clsid, &pFactory) != kSOk)
        return nullptr;
    return pFactory;
}

std::unique_ptr<CvxControl> CvxServerLibrary::CreateControl(const SvxClassId& clsid,
                                                            CvxControlHost& host) const
{
    CvxClassFactory* pFactory = GetClassObject(clsid);
    return pFactory ? pFactory->CreateControl(host) : nullptr;
}

bool CvxServerLibrary::CanUnloadNow() const
{
    return !m_pfnCanUnloadNow || m_pfnCanUnloadNow() == kSOk;
}

bool CvxServerLibrary::Unload()
{
    if (!m_pHandle)
        return true;
    if (!CanUnloadNow())
        return false;
    dlclose(m_pHandle);
    m_pHandle = nullptr;
    m_pfnRegister = m_pfnUnregister = nullptr;
    m_pfnGetClassObject = nullptr;
    m_pfnCanUnloadNow = nullptr;
    return true;
}

} // namespace Quillomere
