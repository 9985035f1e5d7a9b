// Member look-up and the checked, converting dispatch calls.
#include "Automation/dispatch.h"

#include <cstdint>
#include <vector>

namespace Quillomere
{
namespace
{

char16_t Fold(char16_t ch)
{
    return ch >= u'a' && ch <= u'z' ? char16_t(ch - u'a' + u'A') : ch;
}

bool SameName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

} // namespace

const SvxDispMember* SvxDispInterface::Find(int32_t iDispId) const noexcept
{
    for (const SvxDispMember& member : aMembers)
        if (member.iDispId == iDispId)
            return &member;
    return nullptr;
}

int32_t SvxDispInterface::IdOfName(std::u16string_view strName) const noexcept
{
    for (const SvxDispMember& member : aMembers)
        if (SameName(member.strName, strName))
            return member.iDispId;
    return kDispIdUnknown;
}

int32_t CvxDispatch::GetIDsOfNames(std::u16string_view strName) const noexcept
{
    return m_description.IdOfName(strName);
}

EvxDispResult CvxDispatch::GetProperty(int32_t iDispId, CvxVariant& value)
{
    const SvxDispMember* pMember = m_description.Find(iDispId);
    if (!pMember || pMember->eKind != EvxDispMemberKind::Property)
        return evxDispMemberNotFound;
    return OnGetProperty(iDispId).ConvertTo(pMember->eType, value);
}

EvxDispResult CvxDispatch::SetProperty(int32_t iDispId, const CvxVariant& value)
{
    const SvxDispMember* pMember = m_description.Find(iDispId);
    if (!pMember || pMember->eKind != EvxDispMemberKind::Property)
        return evxDispMemberNotFound;
    CvxVariant converted;
    const EvxDispResult result = value.ConvertTo(pMember->eType, converted);
    if (result != evxDispOk)
        return result;
    OnSetProperty(iDispId, converted);
    return evxDispOk;
}

EvxDispResult CvxDispatch::Invoke(int32_t iDispId, std::span<const CvxVariant> aArgs, CvxVariant* pResult)
{
    const SvxDispMember* pMember = m_description.Find(iDispId);
    if (!pMember || pMember->eKind != EvxDispMemberKind::Method)
        return evxDispMemberNotFound;
    if (aArgs.size() != pMember->aParams.size())
        return evxDispBadParamCount;
    std::vector<CvxVariant> aConverted(aArgs.size());
    for (size_t i = 0; i < aArgs.size(); ++i)
    {
        const EvxDispResult result = aArgs[i].ConvertTo(pMember->aParams[i].eType, aConverted[i]);
        if (result != evxDispOk)
            return result;
        if ((pMember->aParams[i].eType & evxVtByRef) && !aConverted[i].HoldsReference())
            return evxDispTypeMismatch;
    }
    const CvxVariant result = OnInvoke(iDispId, aConverted);
    if (pResult && pMember->eType != evxVtEmpty)
        return result.ConvertTo(pMember->eType, *pResult);
    return evxDispOk;
}

EvxDispResult CvxDispatch::Invoke(int32_t iDispId, uint16_t wFlags, const SvxDispParams& params,
                                  CvxVariant* pResult)
{
    const SvxDispMember* pMember = m_description.Find(iDispId);
    if (!pMember)
        return evxDispMemberNotFound;
    if (pMember->eKind == EvxDispMemberKind::Method && (wFlags & evxDispatchMethod))
    {
        std::vector<CvxVariant> aArgs(params.aArgs.rbegin(), params.aArgs.rend());
        return Invoke(iDispId, std::span<const CvxVariant>(aArgs), pResult);
    }
    if (pMember->eKind != EvxDispMemberKind::Property)
        return evxDispMemberNotFound;
    if (wFlags & (evxDispatchPropertyPut | evxDispatchPropertyPutRef))
    {
        if (params.aArgs.size() != 1 || params.aNamedIds.size() != 1 ||
            params.aNamedIds[0] != kDispIdPropertyPut)
            return evxDispBadParamCount;
        return SetProperty(iDispId, params.aArgs[0]);
    }
    if (wFlags & evxDispatchPropertyGet)
    {
        if (!params.aArgs.empty())
            return evxDispBadParamCount;
        CvxVariant value;
        const EvxDispResult result = GetProperty(iDispId, value);
        if (result == evxDispOk && pResult)
            *pResult = std::move(value);
        return result;
    }
    return evxDispMemberNotFound;
}

int32_t DispIdOfIndexName(std::u16string_view strName) noexcept
{
    if (strName.empty() || strName[0] < u'0' || strName[0] > u'9')
        return kDispIdUnknown;
    int64_t n = 0;
    for (char16_t ch : strName)
    {
        if (ch < u'0' || ch > u'9')
            break;
        n = n * 10 + (ch - u'0');
        if (n > INT32_MAX - kDispIdFirstDynamic)
            return kDispIdUnknown;
    }
    return int32_t(n) + kDispIdFirstDynamic;
}

} // namespace Quillomere
