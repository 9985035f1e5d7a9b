// The constants' offsets, values and bytes in the static data block.
#include "Hxl/Compiler/constants.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/errorlist.h"

namespace Quillomere
{

namespace
{

int32_t Fill(int32_t iOffset, int32_t iAlignment) noexcept
{
    return (iAlignment - iOffset % iAlignment) % iAlignment;
}

// The literal an initialiser folded to, for a constant of type T; null when it is none of them.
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

} // namespace

int32_t CvxParseConstantDefinition::WriteFill(CvxExecutableInterface* pExecutable, int32_t iOffset,
                                              int32_t iAlignment)
{
    const int32_t cFill = Fill(iOffset, iAlignment);
    if (pExecutable != nullptr)
        for (int32_t i = 0; i < cFill; ++i)
            *pExecutable << uint8_t(0);
    return cFill;
}

template <class T>
int32_t CvxParseConstantScalar<T>::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    CvxParseNode* pInitialiser = Child();
    if (pInitialiser == nullptr)
        return 0;
    if (!TakeLiteral(pInitialiser, &m_value) && pErrors != nullptr)
        BeginMessage(*pErrors, Position(), kErrorNotConstant)
            << CvxString(u"Static initialiser must be a constant expression.") << CloseList;
    delete pInitialiser;
    return 0;
}

template <class T>
int32_t CvxParseConstantScalar<T>::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*,
                                          int32_t iOffset)
{
    const int32_t cFill = WriteFill(pExecutable, iOffset, static_cast<int32_t>(sizeof(T)));
    if (pExecutable != nullptr)
        *pExecutable << m_value;
    return cFill + static_cast<int32_t>(sizeof(T));
}

template <class T>
int32_t CvxParseConstantScalar<T>::AssignStaticOffsets(int32_t iOffset)
{
    SetOffset(iOffset + Fill(iOffset, static_cast<int32_t>(sizeof(T))));
    return Offset() + static_cast<int32_t>(sizeof(T));
}

template class CvxParseConstantScalar<uint16_t>;
template class CvxParseConstantScalar<int32_t>;
template class CvxParseConstantScalar<float>;
template class CvxParseConstantScalar<double>;

int32_t CvxParseConstantString::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface*,
                                       int32_t iOffset)
{
    const int32_t cFill = WriteFill(pExecutable, iOffset, 2);
    if (pExecutable != nullptr)
    {
        for (int32_t i = 0; i < m_strValue.Length(); ++i)
            *pExecutable << static_cast<uint16_t>(m_strValue[i]);
        *pExecutable << uint16_t(0);
    }
    return cFill + cBytes();
}

int32_t CvxParseConstantString::AssignStaticOffsets(int32_t iOffset)
{
    SetOffset(iOffset + Fill(iOffset, 2));
    return Offset() + cBytes();
}

} // namespace Quillomere
