// The factories, the store entries and the live-object count.
#include "Wayfinder/navserver.h"

#include "Wayfinder/navdialogs.h"
#include "Wayfinder/navresources.h"
#include "Wayfinder/wayfinderctrl.h"
#include "Wayfinder/wayfinderids.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere
{
namespace
{

std::atomic<int32_t> g_cLiveObjects{0};

// OLEMISC_ACTIVATEWHENVISIBLE, SETCLIENTSITEFIRST, INSIDEOUT, CANTLINKINSIDE and RECOMPOSEONRESIZE.
constexpr std::string_view kMiscStatus = "131473";

struct SvxEntry
{
    std::string strKey;
    std::string strName;
    std::string strValue;
};

std::string Utf8OfAscii(std::u16string_view str)
{
    std::string s;
    for (char16_t c : str)
        s += char(c);
    return s;
}

std::string TypeLibraryKey()
{
    return "TypeLib\\" + std::string(kWayfinderTypeLibraryId);
}

std::string ClassKey(std::string_view strClassId)
{
    return "CLSID\\" + std::string(strClassId);
}

std::vector<SvxEntry> TypeLibraryEntries(std::string_view strLibrary)
{
    const std::string strVersion = TypeLibraryKey() + "\\1.0";
    return {{strVersion, "@", Utf8OfAscii(WayfinderTypeLibrary().strName)},
            {strVersion + "\\0\\linux", "@", std::string(strLibrary)},
            {strVersion + "\\FLAGS", "@", "0"}};
}

std::vector<SvxEntry> ClassEntries(std::string_view strLibrary)
{
    const std::string strControl = ClassKey(kWayfinderControlClassId);
    const std::string strPage = ClassKey(kWayfinderPropPageClassId);
    const std::string strProgId(kWayfinderControlProgId);
    const std::string strTypeName = Utf8OfAscii(NavModuleResources().String(1));
    return {{strControl, "@", strTypeName},
            {strControl + "\\InprocServer32", "@", std::string(strLibrary)},
            {strControl + "\\InprocServer32", "ThreadingModel", "Apartment"},
            {strControl + "\\ProgID", "@", strProgId},
            {strControl + "\\Control", "@", ""},
            {strControl + "\\MiscStatus", "@", "0"},
            {strControl + "\\MiscStatus\\1", "@", std::string(kMiscStatus)},
            {strControl + "\\TypeLib", "@", std::string(kWayfinderTypeLibraryId)},
            {strControl + "\\Version", "@", "1.0"},
            {strControl + "\\ToolboxBitmap32", "@", std::string(strLibrary) + ", 1"},
            {strProgId, "@", strTypeName},
            {strProgId + "\\CLSID", "@", std::string(kWayfinderControlClassId)},
            {strPage, "@", Utf8OfAscii(NavModuleResources().String(2))},
            {strPage + "\\InprocServer32", "@", std::string(strLibrary)},
            {strPage + "\\InprocServer32", "ThreadingModel", "Apartment"}};
}

// The top keys the entries make, which unregistering removes whole.
std::vector<std::string> TypeLibraryKeys()
{
    return {TypeLibraryKey()};
}

std::vector<std::string> ClassKeys()
{
    return {ClassKey(kWayfinderControlClassId), std::string(kWayfinderControlProgId),
            ClassKey(kWayfinderPropPageClassId)};
}

bool RemoveKeys(CvxSettingsStore& store, const std::vector<std::string>& astrKeys)
{
    bool fGone = true;
    for (const std::string& strKey : astrKeys)
        fGone = store.DeleteKey(strKey) && fGone;
    return fGone;
}

// Writes every entry, or (when the store refuses one) removes what the step wrote.
bool WriteStep(CvxSettingsStore& store, const std::vector<SvxEntry>& aEntries,
               const std::vector<std::string>& astrKeys)
{
    for (const SvxEntry& e : aEntries)
        if (!store.SetValue(e.strKey, e.strName, e.strValue))
        {
            RemoveKeys(store, astrKeys);
            return false;
        }
    return true;
}

class CvxControlFactory : public CvxClassFactory
{
public:
    std::unique_ptr<CvxControl> CreateControl(CvxControlHost& host) override
    {
        return std::make_unique<CWayfinderCtrl>(host);
    }
    std::unique_ptr<CvxPropertyPage> CreatePropertyPage() override { return nullptr; }
};

class CvxPropPageFactory : public CvxClassFactory
{
public:
    std::unique_ptr<CvxControl> CreateControl(CvxControlHost&) override { return nullptr; }
    std::unique_ptr<CvxPropertyPage> CreatePropertyPage() override
    {
        return std::make_unique<CWayfinderPropPage>();
    }
};

CvxControlFactory g_controlFactory;
CvxPropPageFactory g_propPageFactory;

std::unique_ptr<CvxControl> CreateWayfinderControl(CvxControlHost& host)
{
    return std::make_unique<CWayfinderCtrl>(host);
}

} // namespace

CNavLiveObject::CNavLiveObject() noexcept
{
    ++g_cLiveObjects;
}

CNavLiveObject::~CNavLiveObject()
{
    --g_cLiveObjects;
}

int32_t CNavLiveObject::Count() noexcept
{
    return g_cLiveObjects.load();
}

const SvxDialogTemplate& CWayfinderPropPage::Dialog() const noexcept
{
    return *NavDialog(kNavPropPageDialog);
}

std::u16string_view CWayfinderPropPage::Caption() const
{
    return NavResources().String(kNavPropPageDialog);
}

void CWayfinderPropPage::Apply(std::span<CvxDispatch* const>)
{
    // The page's placeholder edits nothing.
}

SvxClassId NavControlClassId() noexcept
{
    return *SvxClassId::Parse(kWayfinderControlClassId);
}

SvxClassId NavPropPageClassId() noexcept
{
    return *SvxClassId::Parse(kWayfinderPropPageClassId);
}

SvxClassId NavTypeLibraryId() noexcept
{
    return *SvxClassId::Parse(kWayfinderTypeLibraryId);
}

int32_t NavRegisterServer(CvxSettingsStore& store, std::string_view strLibrary)
{
    if (!IsBareLibraryName(strLibrary) ||
        !WriteStep(store, TypeLibraryEntries(strLibrary), TypeLibraryKeys()))
        return kSelfRegTypeLibFailed;
    if (!WriteStep(store, ClassEntries(strLibrary), ClassKeys()))
        return kSelfRegClassFailed;
    return kSOk;
}

int32_t NavUnregisterServer(CvxSettingsStore& store)
{
    if (!RemoveKeys(store, TypeLibraryKeys()))
        return kSelfRegTypeLibFailed;
    if (!RemoveKeys(store, ClassKeys()))
        return kSelfRegClassFailed;
    return kSOk;
}

int32_t NavGetClassObject(const SvxClassId* pClsid, CvxClassFactory** ppFactory)
{
    if (!ppFactory)
        return kClassNotAvailable;
    *ppFactory = nullptr;
    if (pClsid && *pClsid == NavControlClassId())
        *ppFactory = &g_controlFactory;
    else if (pClsid && *pClsid == NavPropPageClassId())
        *ppFactory = &g_propPageFactory;
    return *ppFactory ? kSOk : kClassNotAvailable;
}

int32_t NavCanUnloadNow() noexcept
{
    return CNavLiveObject::Count() == 0 ? kSOk : kSFalse;
}

void NavRegisterClasses(CvxClassRegistry& registry)
{
    registry.Register(NavControlClassId(), kWayfinderControlProgId, CreateWayfinderControl);
}

} // namespace Quillomere
