// The constants' values and bytes in the static data block.
#include "Hxl/Compiler/scopedefinition.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/errorlist.h"

#include <type_traits>

namespace Quillomere
{

namespace
{

// The literal an initialiser folded to, for a constant of type T; false when it is none of them.
template <class T>
bool TakeLiteral(CvxParseNode* pNode, T* pValue)
{
    if constexpr (std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t>)
    {
        // A char literal is an int literal too; a char constant keeps the low 16 bits of an int.
        auto* pInt = dynamic_cast<CvxParseLiteralInt*>(pNode);
        if (pInt == nullptr)
            return false;
        *pValue = static_cast<T>(pInt->Value());
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        auto* pFloat = dynamic_cast<CvxParseLiteralFloat*>(pNode);
        if (pFloat == nullptr)
            return false;
        *pValue = pFloat->Value();
    }
    else
    {
        auto* pDouble = dynamic_cast<CvxParseLiteralDouble*>(pNode);
        if (pDouble == nullptr)
            return false;
        *pValue = pDouble->Value();
    }
    return true;
}

template <class T>
void WriteValue(CvxExecutableInterface& executable, const T& value)
{
    executable << value;
}

void WriteValue(CvxExecutableInterface& executable, const CvxString& value)
{
    for (int32_t i = 0; i < value.Length(); ++i)
        executable << static_cast<uint16_t>(value[i]);
    executable << uint16_t(0);
}

} // namespace

int32_t WriteStaticFill(CvxExecutableInterface* pExecutable, int32_t iOffset, int32_t iAlignment)
{
    const int32_t cFill = iAlignment <= 1 ? 0 : (iAlignment - iOffset % iAlignment) % iAlignment;
    if (pExecutable != nullptr)
        for (int32_t i = 0; i < cFill; ++i)
            *pExecutable << uint8_t(0);
    return cFill;
}

template <class T>
int32_t CvxParseConstantValue<T>::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    if constexpr (!std::is_same_v<T, CvxString>)
    {
        CvxParseNode* pInitialiser = Child();
        if (pInitialiser == nullptr)
            return 0;
        if (!TakeLiteral(pInitialiser, &m_value) && pErrors != nullptr)
            BeginMessage(*pErrors, Position(), kErrorNotConstant)
                << CvxString(u"Static initialiser must be a constant expression.") << CloseList;
        delete pInitialiser;
    }
    return 0;
}

template <class T>
int32_t CvxParseConstantValue<T>::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*,
                                         int32_t iOffset)
{
    int32_t iAlignment = 1;
    const int32_t cBytes = ConstantBytes(m_value, &iAlignment);
    const int32_t cFill = WriteStaticFill(pExecutable, iOffset, iAlignment);
    if (pExecutable != nullptr)
        WriteValue(*pExecutable, m_value);
    return cFill + cBytes;
}

template class CvxParseConstantValue<uint16_t>;
template class CvxParseConstantValue<int32_t>;
template class CvxParseConstantValue<float>;
template class CvxParseConstantValue<double>;
template class CvxParseConstantValue<CvxString>;

} // namespace Quillomere
