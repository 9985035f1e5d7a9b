// The dispatch of the script objects: the errors their members raise, the exception-safe Invoke that turns
// them into dispatch codes for the script engine, typed dispatch over an interface's member table, and
// element access by numeric member names.
#pragma once

#include "Automation/dispatch.h"
#include "Core/base/exception.h"
#include "Core/base/ustring.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace Quillomere
{

// The errors of the script objects; each is made with line 0 and no file, as the script sees only its code.
#define VX_SCRIPT_ERROR(Name)                                                                                \
    class Name : public XvxException                                                                         \
    {                                                                                                        \
    public:                                                                                                  \
        Name() : XvxException(0, "") {}                                                                      \
        using XvxException::XvxException;                                                                    \
    }
VX_SCRIPT_ERROR(XvxTypeMismatch);
VX_SCRIPT_ERROR(XvxBadParamCount);
VX_SCRIPT_ERROR(XvxBadIndex);
VX_SCRIPT_ERROR(XvxMemberNotFound);
#undef VX_SCRIPT_ERROR

// The dispatch code of the exception being handled: the four script errors their own codes, anything else
// (a browser's error, a failed allocation) evxOutOfMemory. Only inside a catch block.
// A failure of another kind keeps its text for the script engine on this thread (TakeDispatchErrorText).
EvxDispResult DispResultOfCurrentException() noexcept;
// The text of the last failure of another kind on this thread, then forgotten; empty when there is none.
CvxString TakeDispatchErrorText() noexcept;

// The dispatch interface of one script object type over Interface (derived from IvxDispatch), counted from 0.
// Invoke runs DoInvoke inside a guard that turns every exception into its dispatch code, so that no
// exception reaches the script engine. The base DoInvoke is typed dispatch over the member table: the member
// is found, its kind checked and its arguments counted and converted to their declared types, then
// OnMember receives them in the member's own order.
template <typename Interface>
class CvxExceptionSafeDispatch : public CvxComObject<Interface>
{
public:
    EvxDispResult QueryInterface(const SvxClassId& iid, void** ppv) override
    {
        if (!ppv)
            return evxPointer;
        *ppv = nullptr;
        if (iid == kIidUnknown || iid == kIidDispatch || (m_pMembers && iid == m_pMembers->iid))
            *ppv = static_cast<IvxDispatch*>(this);
        else
            *ppv = OtherInterface(iid);
        if (!*ppv)
            return evxNoInterface;
        this->AddRef();
        return evxDispOk;
    }
    uint32_t GetTypeInfoCount() override { return m_pMembers ? 1 : 0; }
    EvxDispResult GetIDsOfNames(std::u16string_view strName, int32_t& iDispId) override
    {
        iDispId = m_pMembers ? m_pMembers->IdOfName(strName) : kDispIdUnknown;
        return iDispId == kDispIdUnknown ? evxDispUnknownName : evxDispOk;
    }
    EvxDispResult Invoke(int32_t iDispId, uint16_t wFlags, SvxDispParams& params, CvxVariant* pResult) final
    {
        try
        {
            DoInvoke(iDispId, wFlags, params, pResult);
            return evxDispOk;
        }
        catch (...)
        {
            return DispResultOfCurrentException();
        }
    }

protected:
    // pMembers: the interface's member table, null for an object with dynamic members only.
    explicit CvxExceptionSafeDispatch(const SvxDispInterface* pMembers) noexcept : m_pMembers(pMembers) {}

    virtual void DoInvoke(int32_t iDispId, uint16_t wFlags, SvxDispParams& params, CvxVariant* pResult)
    {
        DispatchTyped(m_pMembers, iDispId, wFlags, params, pResult,
                      [this](const SvxDispMember& member, uint16_t wKind, std::span<const CvxVariant> aArgs)
                      { return OnMember(member, wKind, aArgs); });
    }
    // A typed member's work: wKind is evxDispatchMethod, evxDispatchPropertyGet or evxDispatchPropertyPut
    // (whose one argument is the value). The result is converted to the member's declared type.
    virtual CvxVariant OnMember(const SvxDispMember&, uint16_t, std::span<const CvxVariant>)
    {
        throw XvxMemberNotFound();
    }
    // The object as another interface of its own (IVRMLType and the like), or null.
    virtual void* OtherInterface(const SvxClassId&) { return nullptr; }

    template <typename Fn>
    static void DispatchTyped(const SvxDispInterface* pMembers, int32_t iDispId, uint16_t wFlags,
                              SvxDispParams& params, CvxVariant* pResult, Fn&& onMember);

private:
    const SvxDispInterface* m_pMembers;
};

// The checks and conversions of typed dispatch, as one function that the template's calls share.
void CheckTypedCall(const SvxDispInterface* pMembers, int32_t iDispId, uint16_t wFlags,
                    const SvxDispParams& params, const SvxDispMember*& pMember, uint16_t& wKind,
                    std::vector<CvxVariant>& aArgs);
void ConvertTypedResult(const SvxDispMember& member, uint16_t wKind, const CvxVariant& value,
                        CvxVariant* pResult);

template <typename Interface>
template <typename Fn>
void CvxExceptionSafeDispatch<Interface>::DispatchTyped(const SvxDispInterface* pMembers, int32_t iDispId,
                                                        uint16_t wFlags, SvxDispParams& params,
                                                        CvxVariant* pResult, Fn&& onMember)
{
    const SvxDispMember* pMember = nullptr;
    uint16_t wKind = 0;
    std::vector<CvxVariant> aArgs;
    CheckTypedCall(pMembers, iDispId, wFlags, params, pMember, wKind, aArgs);
    ConvertTypedResult(*pMember, wKind, onMember(*pMember, wKind, std::span<const CvxVariant>(aArgs)),
                       pResult);
}

// An object whose elements a script reaches by index, as obj[3]: member names that begin with a digit are
// elements (dispids from kDispIdFirstDynamic), every other dispid goes to the typed dispatch.
template <typename Interface>
class CvxDispatchWithArrayAccess : public CvxExceptionSafeDispatch<Interface>
{
public:
    EvxDispResult GetIDsOfNames(std::u16string_view strName, int32_t& iDispId) override
    {
        if (CvxExceptionSafeDispatch<Interface>::GetIDsOfNames(strName, iDispId) == evxDispOk)
            return evxDispOk;
        iDispId = DispIdOfIndexName(strName);
        return iDispId == kDispIdUnknown ? evxDispUnknownName : evxDispOk;
    }

protected:
    using CvxExceptionSafeDispatch<Interface>::CvxExceptionSafeDispatch;

    void DoInvoke(int32_t iDispId, uint16_t wFlags, SvxDispParams& params, CvxVariant* pResult) override
    {
        if (iDispId < kDispIdFirstDynamic)
            return CvxExceptionSafeDispatch<Interface>::DoInvoke(iDispId, wFlags, params, pResult);
        const uint32_t uIndex = uint32_t(iDispId - kDispIdFirstDynamic);
        if (wFlags & evxDispatchPropertyGet)
        {
            CvxVariant value = GetElement(uIndex);
            if (pResult)
                *pResult = std::move(value);
        }
        else if (wFlags & (evxDispatchPropertyPut | evxDispatchPropertyPutRef))
        {
            if (params.aArgs.size() != 1)
                throw XvxBadParamCount();
            SetElement(uIndex, params.aArgs[0]);
        }
        else
            throw XvxMemberNotFound();
    }
    // The element at the index; XvxBadIndex past the end.
    virtual CvxVariant GetElement(uint32_t uIndex) = 0;
    virtual void SetElement(uint32_t uIndex, const CvxVariant& value) = 0;
};

} // namespace Quillomere
