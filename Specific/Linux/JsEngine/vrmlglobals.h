// The globals object of one Script node: its members are the script's global names (the value types'
// constructors, Browser, debugPrintString, TRUE and FALSE, and the node's fields and eventOuts, bound to
// script objects the first time the script names them), and the type-constructor objects that the script's
// new operator calls.
#pragma once

#include "JsEngine/scriptdispatch.h"

#include "Core/base/ustring.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quillomere
{

class CvxAttrEventInfo;

inline constexpr SvxClassId kIidVRMLGlobals{
    {0x5B, 0x1E, 0x7A, 0x10, 0x3C, 0x2D, 0x4E, 0x61, 0x9A, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10}};

// The sixteen constructors, in the order of their dispids (1 to 16).
enum class EvxVRMLConstructor : int32_t
{
    SFColor = 1,
    SFImage,
    SFNode,
    SFRotation,
    SFVec2f,
    SFVec3f,
    MFColor,
    MFFloat,
    MFInt32,
    MFNode,
    MFRotation,
    MFString,
    MFTime,
    MFVec2f,
    MFVec3f,
    VrmlMatrix,
};

// The dispids of TRUE and FALSE.
inline constexpr int32_t kDispIdTrue = 18;
inline constexpr int32_t kDispIdFalse = 19;

class CvxVRMLGlobals final : public CvxExceptionSafeDispatch<IvxDispatch>
{
public:
    // A new object with a reference count of 0, over the node's event table (not owned).
    static CvxVRMLGlobals* Create(CvxAttrEventInfo* pEventInfo);

    // Typed members first, then TRUE and FALSE, then a field of the node, then an eventOut; a field or
    // eventOut is bound the first time it is named and keeps its dispid (100 + its index) afterwards.
    EvxDispResult GetIDsOfNames(std::u16string_view strName, int32_t& iDispId) override;
    // The typed members, TRUE and FALSE, then the names of the node's fields and eventOuts (for which the
    // dispid is kDispIdByName: the host asks GetIDsOfNames when the script first uses one).
    EvxDispResult GetNextMember(int32_t iAfter, int32_t& iDispId, std::u16string& strName) override;

    // 100 + index, or 0 when the name is not bound.
    int32_t FindName(const std::u16string& strName) const;
    int32_t cBoundValues() const noexcept { return int32_t(m_apBound.size()); }

protected:
    void DoInvoke(int32_t iDispId, uint16_t wFlags, SvxDispParams& params, CvxVariant* pResult) override;
    CvxVariant OnMember(const SvxDispMember& member, uint16_t wKind,
                        std::span<const CvxVariant> aArgs) override;

private:
    explicit CvxVRMLGlobals(CvxAttrEventInfo* pEventInfo);
    ~CvxVRMLGlobals() override;

    // Enters the object (its reference passes to the list) under the name; its dispid.
    int32_t AddBoundValue(const std::u16string& strName, IvxDispatch* pObject);
    void InvokeBoundValue(int32_t iDispId, uint16_t wFlags, SvxDispParams& params, CvxVariant* pResult);
    // The names that GetNextMember lists after the typed members, made once.
    const std::vector<std::u16string>& NodeNames();

    CvxAttrEventInfo* m_pEventInfo;
    std::unordered_map<std::u16string, int32_t> m_mapNames;
    std::vector<IvxDispatch*> m_apBound;
    CvxComPtr<IvxDispatch> m_pBrowser;
    std::vector<std::u16string> m_astrNodeNames;
    bool m_fNodeNamesMade = false;
};

// A constructor object: new on it (dispid 0 with evxDispatchConstruct) makes a value of its type; any other
// call is refused with evxDispMemberNotFound.
class CvxVRMLTypeConstructor final : public CvxComObject<IvxDispatchEx>
{
public:
    explicit CvxVRMLTypeConstructor(EvxVRMLConstructor eType) noexcept : m_eType(eType) {}

    EvxDispResult QueryInterface(const SvxClassId& iid, void** ppv) override;
    uint32_t GetTypeInfoCount() override { return 0; }
    EvxDispResult GetIDsOfNames(std::u16string_view, int32_t& iDispId) override
    {
        iDispId = kDispIdUnknown;
        return evxNotImpl;
    }
    EvxDispResult Invoke(int32_t, uint16_t, SvxDispParams&, CvxVariant*) override { return evxNotImpl; }
    EvxDispResult InvokeEx(int32_t iDispId, uint16_t wFlags, SvxDispParams& params,
                           CvxVariant* pResult) override;

    EvxVRMLConstructor Type() const noexcept { return m_eType; }

private:
    EvxVRMLConstructor m_eType;
};

} // namespace Quillomere
