// CvxAttrColorMapInline: a packed RGBA colour map whose picture is loaded in the background from the file a
// URL names, through the module's multi-loader and the image readers.
#include "Attributes/urlimage.h"

#include "Core/base/exception.h"
#include "Core/base/locks.h"
#include "Core/io/archive.h"
#include "Core/model/errorlist.h"
#include "Core/model/interface.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <memory>

namespace Quillomere
{

namespace
{

constexpr int32_t kColorArray = evxPropColor | evxPropArray;   // 44
constexpr int32_t kReadOnlyInt = evxPropInt | evxPropReadOnly; // 65
constexpr const char16_t* kColorMapInterfaces = RegistryPaths::kImplColorMap;

// Picture reading is serialised for the whole class: one of the decoders relies on one read at a time.
CvxCriticalSection& ImageReadingLock()
{
    static CvxCriticalSection lock;
    return lock;
}

} // namespace

template <>
struct TvxPropertyRows<CvxAttrColorMapInline>
{
    using C = CvxAttrColorMapInline;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"Width", C::kPropWidth, kReadOnlyInt, evxUsageNotSaved, 1, Bind<C, TvxGetter<&C::iWidth>>()},
        {"Height", C::kPropHeight, kReadOnlyInt, evxUsageNotSaved, 1, Bind<C, TvxGetter<&C::iHeight>>()},
        {"IsModulated", C::kPropInlineModulated, PropType::kInt, evxUsageNotSaved, 1,
         Bind<C, TvxGetter<&C::iIsModulated>>()},
        {"Data", C::kPropInlineData, kColorArray, evxUsageNotSaved, 0},
        {"URL", C::kPropURL, PropType::kString, evxUsageAll, 1,
         Bind<C, TvxGetter<&CvxURL::strURL>, &C::m_url>()},
    };
};

const SvxAttributeTable CvxAttrColorMapInline::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrColorMapInline>::kRows>(RegistryPaths::Narrow::kAttrColorMapInline,
                                                                  "ColorMapInline", "ColorMapInline");
const SvxImplementorEntry CvxAttrColorMapInline::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplColorMapInline}};

// ---- registration -----------------------------------------------------------------------------------------

void CvxAttrColorMapInline::RegisterDescription(CvxModule* pModule)
{
    m_Type = RegisterAttributeTable(kTable, &Create, pModule)->ID();
    using C = CvxAttrColorMapInline;
    using I = CvxImageDataInterface;
    AddImplementorEntry(new CvxAttributeInterface<I>(CvxString(kImplementors[0].pszPath), pModule, nullptr,
                                                     m_Type, &CvxFunctorInterface<I, C>::Create,
                                                     &TvxCastToInterface<I, C>),
                        kImplementors[0].iOrder);
}

void CvxAttrColorMapInline::RemoveDescription()
{
    RemoveAttributeDescriptionAt(kTable.pszPath);
    RemoveImplementorAt(kImplementors[0].pszPath);
}

CvxAttribute* CvxAttrColorMapInline::Create(CvxEntity* pEntity)
{
    try
    {
        return new CvxAttrColorMapInline(pEntity);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

CvxMultiLoader<CvxAttrColorMapInline>& CvxAttrColorMapInline::Loader()
{
    static CvxMultiLoader<CvxAttrColorMapInline> loader;
    return loader;
}

CvxLoadBook& CvxAttrColorMapInline::Book()
{
    static CvxLoadBook book;
    return book;
}

// ---- life -------------------------------------------------------------------------------------------------

// The packed map links itself to the entity in its constructor, where the attribute is not yet of this
// class and would be filed under the packed map's type; so the base is made without an entity, and this
// constructor places the attribute once it has its own type.
CvxAttrColorMapInline::CvxAttrColorMapInline(CvxEntity* pEntity)
    : CvxAttrColorMapPackedRGBA8(nullptr),
      m_pFileReady(new CvxFileReady(nullptr, this, &CvxAttrColorMapInline::OnFileReady)),
      m_pWorldReady(new CvxWorldReady(nullptr, this, &CvxAttrColorMapInline::CopyImage))
{
    if (pEntity != nullptr)
    {
        SetEntity(pEntity);
        SetID(pEntity->World());
        LinkToEntity();
    }
}

CvxAttrColorMapInline::CvxAttrColorMapInline(const CvxAttrColorMapInline& src)
    : CvxAttrColorMapPackedRGBA8(src), m_url(src.m_url.strURL(), src.m_url.strBaseURL()),
      m_pFileReady(new CvxFileReady(nullptr, this, &CvxAttrColorMapInline::OnFileReady)),
      m_pWorldReady(new CvxWorldReady(nullptr, this, &CvxAttrColorMapInline::CopyImage))
{
}

CvxAttrColorMapInline::~CvxAttrColorMapInline()
{
    m_fWithdrawing.store(true, std::memory_order_release);
    m_request.Withdraw(this, true);
}

CvxAttribute* CvxAttrColorMapInline::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrColorMapInline(*this);
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
}

void CvxAttrColorMapInline::ShutDown()
{
    m_fWithdrawing.store(true, std::memory_order_release);
    m_request.Withdraw(this, true);
}

void CvxAttrColorMapInline::Initialize()
{
    if (m_url.strPath().Length() == 0)
        return;
    int32_t iState = 0;
    if (!m_iLoadState.compare_exchange_strong(iState, 1, std::memory_order_acq_rel))
        return;
    m_fWithdrawing.store(false, std::memory_order_release);
    // The reader is chosen by the path, so a query or a fragment does not hide the file's ending.
    const CvxString strPath = m_url.strPath();
    if (!CvxArchiveDescriptionInput::HandleExtension(strPath))
    {
        ReportLoadFailure(NotSupportedText(m_url.strURL()));
        return;
    }
    m_request.Start(this, World(), CvxArchiveDescriptionInput::TypeFromExtension(strPath), m_url,
                    m_pFileReady.get(), m_pWorldReady.get());
}

// ---- loading ----------------------------------------------------------------------------------------------

CvxWorld* CvxAttrColorMapInline::ReadPicture(CvxURL& url, const CvxString& strCacheFile)
{
    CvxEnterCriticalSection hold(&ImageReadingLock());
    return ReadFetchedWorld(url, strCacheFile);
}

EvxFunctor CvxAttrColorMapInline::OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld)
{
    return TvxOnFileReady(ready, pWorld, Book(), m_request.Key(), &CvxAttrColorMapInline::ReadPicture);
}

CvxEntity* CvxAttrColorMapInline::ImageEntity(CvxWorld& world)
{
    CvxEntity* pRoot = world.pentImageRoot();
    return pRoot != nullptr ? pRoot->Child() : nullptr;
}

bool CvxAttrColorMapInline::CopyFromImage(CvxEntity& image, bool fLockWorld)
{
    return TvxCopyFromFirst<CvxImageDataInterface>(image, kColorMapInterfaces,
                                                   [&](CvxImageDataInterface& source)
                                                   { return CopyPixels(source, fLockWorld) != 0; });
}

int32_t CvxAttrColorMapInline::CopyPixels(CvxImageDataInterface& source, bool fLockWorld)
{
    const int32_t cWidth = source.Width(nullptr);
    const int32_t cHeight = source.Height(nullptr);
    if (cWidth <= 0 || cHeight <= 0 || ColorMapPixelCount(cWidth, cHeight) < 0)
        return 0;
    CvxWorld* pWorld = World();
    // The thread that withdraws the attribute waits for this callback and may hold the world's lock itself
    // (a reader deleting the node it is in): the copy then gives way rather than wait for that lock.
    CvxMultipleReadSingleWrite* pLock = fLockWorld && pWorld != nullptr ? &pWorld->Lock() : nullptr;
    if (pLock != nullptr && !pLock->WriteLockUnless(m_fWithdrawing))
        return 0;
    const std::unique_ptr<CvxMultipleReadSingleWrite, void (*)(CvxMultipleReadSingleWrite*)> held(
        pLock, [](CvxMultipleReadSingleWrite* p) { p->WriteUnLock(); });
    if (!ResizePicture(cWidth, cHeight))
        return 0;
    SetIsModulated(source.IsModulated(nullptr), nullptr);
    const CvxVector3D vecFrom(0.0f, 0.0f, 0.0f);
    const CvxVector3D vecTo(1.0f, 1.0f, 1.0f);
    uint8_t* pBytes = MutableStore().pPixel(0);
    if (pBytes != nullptr)
        source.GetRectRGBA(cWidth, cHeight, pBytes, &vecFrom, &vecTo, 0, 0, 0, 0.0, nullptr);
    return 1;
}

EvxFunctor CvxAttrColorMapInline::CopyImage(CvxWorld*& pWorld, int32_t&)
{
    // Inside this attribute's own request the thread is the one setting the world up: it holds the world
    // already, or nobody else sees it yet.
    const bool fLockWorld = !CvxRequestScope::fInside(this);
    bool fImage = false;
    TvxUseLoadedWorld(Book(), m_request.Key(), m_request.URL(), pWorld, &CvxAttrColorMapInline::ReadPicture,
                      [&](CvxWorld& world)
                      {
                          if (CvxEntity* pImage = ImageEntity(world))
                          {
                              fImage = true;
                              CopyFromImage(*pImage, fLockWorld);
                          }
                      });
    if (fImage && !m_fWithdrawing.load(std::memory_order_acquire))
    {
        m_iLoadState.store(2, std::memory_order_release);
        Change();
    }
    m_request.End(this);
    return evxFunctorStop;
}

// ---- properties -------------------------------------------------------------------------------------------

void CvxAttrColorMapInline::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (pPath[0] == kPropInlineData)
    {
        // By hand: the element indices address pixels, and the alpha byte is not read.
        if (pPath[1] == -1)
            pValue->SetInt(iWidth() * iHeight());
        else if (PixelInside(pPath[1]) >= 0)
        {
            // Red, green and blue divided by 255.
            if (const uint8_t* p = Store().pPixel(pPath[1]))
                pValue->SetColor(CvxTransparentColor(static_cast<float>(p[0]) / 255.0f,
                                                     static_cast<float>(p[1]) / 255.0f,
                                                     static_cast<float>(p[2]) / 255.0f, 1.0f));
        }
    }
    else if (!kTable.index.Get(*this, pPath, pValue))
        CvxAttribute::GetPropertyValue(pPath, pValue);
}

void CvxAttrColorMapInline::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    switch (pPath[0])
    {
    case kPropInlineData:
        Change();
        if (PixelInside(pPath[1]) >= 0)
            SetPixelValue(pPath[1], value);
        return;
    case kPropInlineModulated:
        Change();
        SetIsModulated(value.Int(), nullptr);
        return;
    case kPropURL:
        CvxURLText::Set(*this, m_url, value.String());
        Initialize();
        return;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
        return;
    }
}

} // namespace Quillomere
