// The globals object of a Script node and the type-constructor objects.
#include "JsEngine/vrmlglobals.h"

#include "JsEngine/browserobject.h"
#include "JsEngine/converters.h"
#include "JsEngine/mfobjects.h"
#include "JsEngine/sfimage.h"
#include "JsEngine/sfobjects.h"
#include "JsEngine/sftypes.h"
#include "JsEngine/vrmlmatrix.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <algorithm>
#include <iostream>
#include <iterator>

namespace Quillomere
{

namespace
{

// Resolves the global names a Script node's script uses and carries out reads, writes, calls and
// new on them. GetIDsOfNames turns a name into a dispid, and binds a field or eventOut to a script
// object on first use. DoInvoke then routes by dispid: the two constants are answered on the spot,
// other ids below kDispIdFirstDynamic go to the base class and OnMember, and the rest index the
// bound objects. Reading a type name hands out a constructor object, whose InvokeEx picks the
// function to run from kConstructors. The map and the list of bound objects grow together, so a
// dispid once given stays valid.
constexpr SvxDispParam kTextParam[] = {{u"bstr", evxVtBstr}};

// Ids 1 to 16 equal the EvxVRMLConstructor values, because OnMember casts one to the other. Ids 18
// and 19 are left free for TRUE and FALSE, and every id here must stay below kDispIdFirstDynamic,
// or DoInvoke would take it for a bound value. GetNextMember lists the members in table order.
constexpr SvxDispMember kGlobalsMembers[] = {
    {1, u"SFColor", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {2, u"SFImage", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {3, u"SFNode", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {4, u"SFRotation", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {5, u"SFVec2f", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {6, u"SFVec3f", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {7, u"MFColor", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {8, u"MFFloat", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {9, u"MFInt32", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {10, u"MFNode", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {11, u"MFRotation", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {12, u"MFString", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {13, u"MFTime", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {14, u"MFVec2f", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {15, u"MFVec3f", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {16, u"VrmlMatrix", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {17, u"Browser", EvxDispMemberKind::Property, evxVtDispatch, {}},
    {50, u"debugPrintString", EvxDispMemberKind::Method, evxVtEmpty, kTextParam},
};

constexpr SvxDispInterface kGlobalsInterface{kIidVRMLGlobals, u"IVRMLGlobals", u"", false, kGlobalsMembers};

// new on each constructor, in the order of their dispids: a new object with one reference for the caller.
using PvxConstruct = IvxDispatch* (*)(const SvxDispParams&);
// The Construct functions may return different pointer types, and pointers to such functions do
// not convert to one another; this wrapper gives them one signature so that they fit in a single
// table.
template <class C>
IvxDispatch* ConstructAs(const SvxDispParams& params)
{
    return C::Construct(params);
}
// The entry for a constructor sits at its enum value less one: MFColor is 7 and takes entry 6. A
// new type needs its row here, in the enum and in the member table at the same position.
constexpr PvxConstruct kConstructors[] = {
    &ConstructAs<CvxSFColor>,
    &ConstructAs<CvxSFImage>,
    &ConstructAs<CvxSFNode>,
    &ConstructAs<CvxSFRotation>,
    &ConstructAs<CvxSFVec2f>,
    &ConstructAs<CvxSFVec3f>,
    &ConstructAs<CvxConcreteMFType<SvxVRMLSFColor>>,
    &ConstructAs<CvxConcreteMFType<SvxVRMLSFFloat>>,
    &ConstructAs<CvxConcreteMFType<SvxVRMLSFInt32>>,
    &ConstructAs<CvxConcreteMFType<SvxVRMLSFNode>>,
    &ConstructAs<CvxConcreteMFType<SvxVRMLSFRotation>>,
    &ConstructAs<CvxConcreteMFType<SvxVRMLSFString>>,
    &ConstructAs<CvxConcreteMFType<SvxVRMLSFTime>>,
    &ConstructAs<CvxConcreteMFType<SvxVRMLSFVec2F>>,
    &ConstructAs<CvxConcreteMFType<SvxVRMLSFVec3F>>,
    &ConstructAs<CvxVrmlMatrix>,
};
// Catches a missing or extra row, but not two rows that changed places.
static_assert(std::size(kConstructors) == size_t(EvxVRMLConstructor::VrmlMatrix));

std::u16string Utf16Of(const CvxConstantString& str)
{
    return std::u16string(str.String(), size_t(str.Length()));
}

} // namespace

CvxVRMLGlobals* CvxVRMLGlobals::Create(CvxAttrEventInfo* pEventInfo)
{
    return new CvxVRMLGlobals(pEventInfo);
}

CvxVRMLGlobals::CvxVRMLGlobals(CvxAttrEventInfo* pEventInfo)
    : CvxExceptionSafeDispatch(&kGlobalsInterface), m_pEventInfo(pEventInfo),
      m_pBrowser(CreateBrowserObject())
{
}

CvxVRMLGlobals::~CvxVRMLGlobals()
{
    // Gives back the reference that each object passed to the list in AddBoundValue.
    for (IvxDispatch* p : m_apBound)
        p->Release();
}

// Looks from the cheapest source to the dearest: the typed table, the two constants, the names
// already bound, and last the node's event table. A typed member or constant therefore hides a
// field of the same name.
EvxDispResult CvxVRMLGlobals::GetIDsOfNames(std::u16string_view strName, int32_t& iDispId)
{
    const EvxDispResult eTyped = CvxExceptionSafeDispatch::GetIDsOfNames(strName, iDispId);
    if (eTyped == evxDispOk)
        return eTyped;
    if (strName == u"TRUE" || strName == u"FALSE")
    {
        iDispId = strName == u"TRUE" ? kDispIdTrue : kDispIdFalse;
        return evxDispOk;
    }
    // The view need not end in a null character, so a string of its own serves both as the map key
    // and for c_str below.
    const std::u16string str(strName);
    if ((iDispId = FindName(str)) != 0)
        return evxDispOk;
    // FindName has just left 0 in iDispId, so the failure paths below need the unknown id put
    // back.
    iDispId = kDispIdUnknown;
    if (m_pEventInfo == nullptr)
        return eTyped;
    try
    {
        const CvxString strEvent(str.c_str());
        // The field is looked up first, so it wins over an eventOut that answers to the same name.
        CvxVRMLEvent* pEvent = m_pEventInfo->FindField(strEvent);
        if (pEvent == nullptr)
            pEvent = m_pEventInfo->FindEventOut(strEvent);
        if (pEvent == nullptr)
            return eTyped;
        // MakeBoundValue runs before anything is entered, so when it throws, the name stays
        // unbound and a later lookup tries again.
        iDispId = AddBoundValue(str, MakeBoundValue(pEvent));
        return evxDispOk;
    }
    catch (...)
    {
        // A field of a type that scripts cannot see yet stays undefined to the script.
        return eTyped;
    }
}

EvxDispResult CvxVRMLGlobals::GetNextMember(int32_t iAfter, int32_t& iDispId, std::u16string& strName)
{
    // Walk order: the typed members by their table, then TRUE and FALSE, then the node's names.
    const auto cTyped = int32_t(std::size(kGlobalsMembers));
    // iNext is a position in the whole walk. With 18 typed members, 0 to 17 are the table, 18 is
    // TRUE, 19 is FALSE and 20 starts the node's names. After kDispIdByName - 2, the third name,
    // iNext is 18 + 2 + 2 + 1 = 23, which gives iName 3, the fourth name.
    int32_t iNext = 0;
    if (iAfter == kDispIdUnknown)
        iNext = 0;
    else if (iAfter == kDispIdTrue)
        iNext = cTyped + 1;
    else if (iAfter == kDispIdFalse)
        iNext = cTyped + 2;
    else if (iAfter <= kDispIdByName)
        iNext = cTyped + 2 + (kDispIdByName - iAfter) + 1;
    else
    {
        for (int32_t i = 0; i < cTyped; ++i)
            if (kGlobalsMembers[i].iDispId == iAfter)
                iNext = i + 1;
    }
    if (iNext < cTyped)
    {
        iDispId = kGlobalsMembers[iNext].iDispId;
        strName = kGlobalsMembers[iNext].strName;
        return evxDispOk;
    }
    if (iNext == cTyped || iNext == cTyped + 1)
    {
        iDispId = iNext == cTyped ? kDispIdTrue : kDispIdFalse;
        strName = iNext == cTyped ? u"TRUE" : u"FALSE";
        return evxDispOk;
    }
    const std::vector<std::u16string>& astrNames = NodeNames();
    const size_t iName = size_t(iNext - cTyped - 2);
    // The end of the walk, reached at once after FALSE when the node has no names.
    if (iName >= astrNames.size())
        return evxFalse;
    // Name ids count downwards from kDispIdByName, so that iAfter can be turned back into a
    // position on the next call.
    iDispId = kDispIdByName - int32_t(iName);
    strName = astrNames[iName];
    return evxDispOk;
}

const std::vector<std::u16string>& CvxVRMLGlobals::NodeNames()
{
    if (m_fNodeNamesMade || m_pEventInfo == nullptr)
        return m_astrNodeNames;
    // Set before the names are gathered, so the list is built from the event table as it stands at
    // the first walk. Without an event table the flag stays clear and the list stays empty.
    m_fNodeNamesMade = true;
    auto add = [this](const CvxString& str)
    {
        std::u16string s = Utf16Of(str);
        if (!s.empty() &&
            std::find(m_astrNodeNames.begin(), m_astrNodeNames.end(), s) == m_astrNodeNames.end())
            m_astrNodeNames.push_back(std::move(s));
    };
    for (int32_t i = 0; i < m_pEventInfo->cElements(); ++i)
    {
        CvxVRMLEvent* pEvent = m_pEventInfo->apEvents().Data()[i];
        // EventIns are left out, in keeping with GetIDsOfNames, which looks only for fields and
        // eventOuts.
        if (pEvent == nullptr || dynamic_cast<CvxVRMLEventInBase*>(pEvent) != nullptr)
            continue;
        const CvxString strName = pEvent->strName();
        add(strName);
        // An event that is not a plain field can also be listed under its alternate out name; add
        // drops the name if it is empty or already there.
        if (dynamic_cast<CvxVRMLFieldBase*>(pEvent) == nullptr)
            add(pEvent->GetAlternateOutName(strName));
    }
    return m_astrNodeNames;
}

int32_t CvxVRMLGlobals::FindName(const std::u16string& strName) const
{
    const auto it = m_mapNames.find(strName);
    return it != m_mapNames.end() ? it->second + kDispIdFirstDynamic : 0;
}

int32_t CvxVRMLGlobals::AddBoundValue(const std::u16string& strName, IvxDispatch* pObject)
{
    m_apBound.push_back(pObject);
    const auto iIndex = int32_t(m_apBound.size() - 1);
    // The map holds the bare index and FindName adds the offset. A bound id is therefore never 0,
    // which leaves 0 free to mean not bound.
    m_mapNames[strName] = iIndex;
    return iIndex + kDispIdFirstDynamic;
}

void CvxVRMLGlobals::DoInvoke(int32_t iDispId, uint16_t wFlags, SvxDispParams& params, CvxVariant* pResult)
{
    if (iDispId == kDispIdTrue || iDispId == kDispIdFalse)
    {
        // The constants can only be read; a write or a call on one is a type mismatch.
        if (!(wFlags & evxDispatchPropertyGet))
            throw XvxTypeMismatch();
        if (pResult != nullptr)
            *pResult = CvxVariant::Bool(iDispId == kDispIdTrue);
        return;
    }
    if (iDispId < kDispIdFirstDynamic)
        return CvxExceptionSafeDispatch::DoInvoke(iDispId, wFlags, params, pResult);
    InvokeBoundValue(iDispId, wFlags, params, pResult);
}

void CvxVRMLGlobals::InvokeBoundValue(int32_t iDispId, uint16_t wFlags, SvxDispParams& params,
                                      CvxVariant* pResult)
{
    // DoInvoke sends only ids from kDispIdFirstDynamic up, so the subtraction cannot go below
    // zero.
    const size_t iIndex = size_t(iDispId - kDispIdFirstDynamic);
    if (iIndex >= m_apBound.size())
        throw XvxMemberNotFound();
    IVRMLType* pType = nullptr;
    if (m_apBound[iIndex]->QueryInterface(kIidVRMLType, reinterpret_cast<void**>(&pType)) != evxDispOk ||
        !pType)
        throw XvxTypeMismatch();
    const CvxComPtr<IVRMLType> pHeld(pType);
    // QueryInterface's reference is given back at once, and pHeld keeps the object alive until the
    // end of the call, even if GetValue or SetValue throws.
    pType->Release();
    if (wFlags & evxDispatchPropertyGet)
    {
        // Read into a local first, so that pResult is left alone when GetValue throws.
        CvxVariant value;
        pType->GetValue(value);
        if (pResult != nullptr)
            *pResult = std::move(value);
    }
    else if (wFlags & (evxDispatchPropertyPut | evxDispatchPropertyPutRef))
    {
        if (params.aArgs.size() != 1)
            throw XvxBadParamCount();
        pType->SetValue(params.aArgs[0]);
    }
    else
        throw XvxMemberNotFound();
}

CvxVariant CvxVRMLGlobals::OnMember(const SvxDispMember& member, uint16_t, std::span<const CvxVariant> aArgs)
{
    // Each read of a type name makes a new constructor object, while Browser hands out the one
    // object made with the globals.
    if (member.iDispId >= 1 && member.iDispId <= 16)
        return CvxVariant::Dispatch(new CvxVRMLTypeConstructor(EvxVRMLConstructor(member.iDispId)));
    if (member.iDispId == 17)
        return CvxVariant::Dispatch(m_pBrowser.Get());
    if (member.iDispId == 50 && aArgs.size() == 1)
    {
        const std::u16string_view str = aArgs[0].AsString();
        std::cout << CvxString(std::u16string(str).c_str()) << std::endl;
        return CvxVariant();
    }
    throw XvxMemberNotFound();
}

EvxDispResult CvxVRMLTypeConstructor::QueryInterface(const SvxClassId& iid, void** ppv)
{
    if (!ppv)
        return evxPointer;
    *ppv = nullptr;
    if (iid == kIidUnknown || iid == kIidDispatch || iid == kIidDispatchEx)
        *ppv = static_cast<IvxDispatchEx*>(this);
    if (!*ppv)
        return evxNoInterface;
    AddRef();
    return evxDispOk;
}

EvxDispResult CvxVRMLTypeConstructor::InvokeEx(int32_t iDispId, uint16_t wFlags, SvxDispParams& params,
                                               CvxVariant* pResult)
{
    if (iDispId != 0 || !(wFlags & evxDispatchConstruct))
        return evxDispMemberNotFound;
    if (!params.aNamedIds.empty())
        return evxDispNoNamedArgs;
    try
    {
        // An enum value of 0 would wrap to a huge index here, so the one comparison below refuses
        // values on both sides of 1 to 16.
        const auto iType = size_t(m_eType) - 1;
        if (iType >= std::size(kConstructors))
            return evxDispMemberNotFound;
        IvxDispatch* pObject = kConstructors[iType](params);
        // Wrapped even when the caller wants no result, so that the new object has an owner in
        // either case.
        CvxVariant result = ResultObject(pObject);
        if (pResult != nullptr)
            *pResult = std::move(result);
        return evxDispOk;
    }
    catch (...)
    {
        // Errors thrown by a Construct function, such as a wrong argument count, leave here as a
        // result code and do not cross the interface as exceptions.
        return DispResultOfCurrentException();
    }
}

} // namespace Quillomere
