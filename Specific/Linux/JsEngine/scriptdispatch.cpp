// The dispatch codes of the script objects' errors and the checks of typed dispatch.
#include "JsEngine/scriptdispatch.h"

#include <new>
#include <utility>

namespace Quillomere
{

namespace
{
// Per thread, so a failure on one thread cannot overwrite the text another has yet to take.
thread_local CvxString t_strErrorText;
} // namespace

CvxString TakeDispatchErrorText() noexcept
{
    return std::exchange(t_strErrorText, CvxString());
}

EvxDispResult DispResultOfCurrentException() noexcept
{
    // A text that nobody took must not turn up beside a later, unrelated error.
    t_strErrorText = CvxString();
    try
    {
        // Rethrows the exception in flight to sort it by type; with none in flight this ends the
        // process. The four script errors derive from XvxException, so their handlers have to
        // stand before its own.
        throw;
    }
    catch (const XvxBadIndex&)
    {
        return evxDispBadIndex;
    }
    catch (const XvxTypeMismatch&)
    {
        return evxDispTypeMismatch;
    }
    catch (const XvxBadParamCount&)
    {
        return evxDispBadParamCount;
    }
    catch (const XvxMemberNotFound&)
    {
        return evxDispMemberNotFound;
    }
    catch (const XvxException& x)
    {
        // Copying the text may itself throw, which would end the process in a noexcept function;
        // the code is then returned without a text.
        try
        {
            t_strErrorText = x.strDescription();
        }
        catch (...)
        {
        }
        return evxOutOfMemory;
    }
    catch (...)
    {
        return evxOutOfMemory;
    }
}

void CheckTypedCall(const SvxDispInterface* pMembers, int32_t iDispId, uint16_t wFlags,
                    const SvxDispParams& params, const SvxDispMember*& pMember, uint16_t& wKind,
                    std::vector<CvxVariant>& aArgs)
{
    pMember = pMembers ? pMembers->Find(iDispId) : nullptr;
    if (!pMember)
        throw XvxMemberNotFound();
    std::span<const SvxDispParam> aParams;
    // The member's kind picks among the flags: method and get together on a property give a get. A
    // plain get on a method ends in XvxMemberNotFound, which GetMember in the engine host answers
    // by pushing a callable function.
    if (pMember->eKind == EvxDispMemberKind::Method && (wFlags & evxDispatchMethod))
    {
        wKind = evxDispatchMethod;
        aParams = pMember->aParams;
    }
    else if (pMember->eKind == EvxDispMemberKind::Property && (wFlags & evxDispatchPropertyGet))
        wKind = evxDispatchPropertyGet;
    else if (pMember->eKind == EvxDispMemberKind::Property &&
             (wFlags & (evxDispatchPropertyPut | evxDispatchPropertyPutRef)))
    {
        wKind = evxDispatchPropertyPut;
        // Static because aParams still points at it after this block.
        static const SvxDispParam value{u"value", evxVtEmpty};
        aParams = std::span<const SvxDispParam>(&value, 1);
    }
    else
        throw XvxMemberNotFound();
    // A get leaves aParams empty, so even one argument is refused.
    if (params.aArgs.size() != aParams.size())
        throw XvxBadParamCount();
    aArgs.resize(aParams.size());
    for (size_t i = 0; i < aParams.size(); ++i)
    {
        const CvxVariant& arg = *params.Arg(i);
        // A property's value goes to its declared type; a parameter declared empty takes any value.
        const EvxVarType eType = wKind == evxDispatchPropertyPut ? pMember->eType : aParams[i].eType;
        if (eType == evxVtEmpty)
            aArgs[i] = arg;
        else if (VariantChangeType(aArgs[i], arg, eType) != evxDispOk)
            throw XvxTypeMismatch();
    }
}

void ConvertTypedResult(const SvxDispMember& member, uint16_t wKind, const CvxVariant& value,
                        CvxVariant* pResult)
{
    if (!pResult || wKind == evxDispatchPropertyPut || member.eType == evxVtEmpty)
        return;
    // Converted aside, so a failed conversion leaves *pResult as it was.
    CvxVariant converted;
    if (VariantChangeType(converted, value, member.eType) != evxDispOk)
        throw XvxTypeMismatch();
    *pResult = std::move(converted);
}

} // namespace Quillomere
