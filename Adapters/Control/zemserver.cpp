// The control's registration records, its class factory and the count of its live controls.
#include "Control/zemserver.h"

#include "Control/tembraxlib.h"
#include "Control/zemctrl.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace Quillomere
{

namespace
{
// OLEMISC_ACTIVATEWHENVISIBLE, SETCLIENTSITEFIRST, INSIDEOUT, CANTLINKINSIDE and RECOMPOSEONRESIZE.
constexpr uint32_t kMiscStatus = 0x20191;
constexpr const char* kFileTypes[] = {".ZEM", ".KVW", ".JKW"};

struct SvxEntry
{
    std::string strKey;
    std::string strName;
    std::string strValue;
};

std::atomic<int32_t> g_cLiveControls{0};

std::string ClassKey()
{
    return "CLSID\\" + std::string(kTembraxClassId);
}

std::string TypeLibraryKey()
{
    return "TypeLib\\" + std::string(kTembraxTypeLibraryId);
}

bool WriteAll(CvxSettingsStore& store, const std::vector<SvxEntry>& aEntries)
{
    for (const SvxEntry& e : aEntries)
        if (!store.SetValue(e.strKey, e.strName, e.strValue))
            return false;
    return true;
}

// A category's description, at most 127 characters, for locale 1033.
std::vector<SvxEntry> CategoryEntries(std::string_view strCatId, std::string_view strDescription)
{
    const std::string strKey = "Component Categories\\" + std::string(strCatId);
    return {{strKey, "409", std::string(strDescription.substr(0, 127))},
            {ClassKey() + "\\Implemented Categories\\" + std::string(strCatId), "@", ""}};
}

// The control made by the factory counts as live until it goes.
class CZEMCtrlCounted : public CZEMCtrl
{
public:
    explicit CZEMCtrlCounted(CvxControlHost& host) : CZEMCtrl(host) { ++g_cLiveControls; }
    ~CZEMCtrlCounted() override { --g_cLiveControls; }
};

std::unique_ptr<CvxControl> CreateZemControl(CvxControlHost& host)
{
    return std::make_unique<CZEMCtrlCounted>(host);
}

class CZEMFactory : public CvxClassFactory
{
public:
    std::unique_ptr<CvxControl> CreateControl(CvxControlHost& host) override
    {
        return CreateZemControl(host);
    }
    std::unique_ptr<CvxPropertyPage> CreatePropertyPage() override { return nullptr; }
};

CZEMFactory g_factory;
} // namespace

int32_t ZemRegisterServer(CvxSettingsStore& store, std::string_view strLibrary)
{
    const std::string strLib(strLibrary);
    const std::string strVersion = TypeLibraryKey() + "\\1.0";
    if (!IsBareLibraryName(strLibrary) || !WriteAll(store, {{strVersion, "@", std::string(kTembraxTypeName)},
                                                            {strVersion + "\\0\\linux", "@", strLib},
                                                            {strVersion + "\\FLAGS", "@", "0"}}))
        return kSelfRegTypeLibFailed;

    const std::string strClass = ClassKey();
    const std::string strProgId(kTembraxProgId);
    const std::string strTypeName(kTembraxTypeName);
    if (!WriteAll(store, {{strClass, "@", strTypeName},
                          {strClass + "\\InprocServer32", "@", strLib},
                          {strClass + "\\InprocServer32", "ThreadingModel", "Apartment"},
                          {strClass + "\\ProgID", "@", strProgId},
                          {strClass + "\\Control", "@", ""},
                          {strClass + "\\MiscStatus", "@", "0"},
                          {strClass + "\\MiscStatus\\1", "@", std::to_string(kMiscStatus)},
                          {strClass + "\\TypeLib", "@", std::string(kTembraxTypeLibraryId)},
                          {strClass + "\\Version", "@", "1.0"},
                          {strClass + "\\ToolboxBitmap32", "@", strLib + ", 201"},
                          {strProgId, "@", strTypeName},
                          {strProgId + "\\CLSID", "@", std::string(kTembraxClassId)}}))
        return kSelfRegClassFailed;

    // The categories say the control may be scripted and initialised from a page. No host on this system
    // reads them to decide anything, so they have no effect here; they are written for the record only.
    WriteAll(store, CategoryEntries(kCatIdSafeForScripting, "Controls that are safely scriptable"));
    WriteAll(store, CategoryEntries(kCatIdSafeForInitializing,
                                    "Controls safely initializable from persistent data"));

    // The file types, each step only when the one before it succeeded.
    bool bOk = store.DeleteKey(strClass + "\\DocObject") && store.DeleteKey(strClass + "\\Insertable");
    for (const char* psz : kFileTypes)
        bOk = bOk && store.SetValue(strClass + "\\EnableFullPage\\" + psz, "@", "");
    bOk = bOk && store.DeleteKey(strProgId + "\\DocObject") && store.DeleteKey(strProgId + "\\Insertable");
    for (const char* psz : kFileTypes)
        bOk = bOk && store.SetValue(psz, "@", strProgId) &&
              store.SetValue(psz, "Content Type", std::string(kWorldContentType));
    // The store's key names hold no '/': the content type's two halves are a key and its subkey.
    std::string strType(kWorldContentType);
    std::replace(strType.begin(), strType.end(), '/', '\\');
    const std::string strMime = "MIME\\Database\\Content Type\\" + strType;
    bOk = bOk && store.SetValue(strMime, "Extension", ".KVW") &&
          store.SetValue(strMime, "CLSID", std::string(kTembraxClassId));
    return kSOk;
}

int32_t ZemUnregisterServer(CvxSettingsStore& store)
{
    if (!store.DeleteKey(TypeLibraryKey()))
        return kSelfRegTypeLibFailed;
    if (!store.DeleteKey(ClassKey()) || !store.DeleteKey(std::string(kTembraxProgId)))
        return kSelfRegClassFailed;
    return kSOk;
}

int32_t ZemGetClassObject(const SvxClassId* pClsid, CvxClassFactory** ppFactory)
{
    if (ppFactory == nullptr)
        return kClassNotAvailable;
    *ppFactory = pClsid != nullptr && *pClsid == TembraxClassId() ? &g_factory : nullptr;
    return *ppFactory != nullptr ? kSOk : kClassNotAvailable;
}

int32_t ZemCanUnloadNow() noexcept
{
    return g_cLiveControls.load() == 0 ? kSOk : kSFalse;
}

void ZemRegisterClasses(CvxClassRegistry& registry)
{
    registry.Register(TembraxClassId(), kTembraxProgId, CreateZemControl);
}

} // namespace Quillomere
