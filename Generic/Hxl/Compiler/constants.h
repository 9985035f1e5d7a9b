// The constants of the static data block: chars, ints, floats, doubles and strings, each at its aligned
// offset, written as the executor reads them.
#pragma once

#include "Hxl/Compiler/scopedefinition.h"

#include <cstdint>

namespace Quillomere
{

// A constant's place in the static data block; constants take no frame space and leave their declaration's
// ID alone.
class CvxParseConstantDefinition : public CvxParseDefinition
{
public:
    using CvxParseDefinition::CvxParseDefinition;
    int32_t Offset() const noexcept { return m_iOffset; }
    void SetOffset(int32_t iOffset) noexcept { m_iOffset = iOffset; }

    static constexpr int32_t kErrorNotConstant = 20032;

protected:
    // The fill from the offset to the alignment, as zero bytes when writing; the fill's size.
    static int32_t WriteFill(CvxExecutableInterface* pExecutable, int32_t iOffset, int32_t iAlignment);

private:
    int32_t m_iOffset = 0;
};

// A scalar constant, aligned to its own size. Optimisation takes its value from the literal its initialiser
// folded to.
template <class T>
class CvxParseConstantScalar : public CvxParseConstantDefinition
{
public:
    CvxParseConstantScalar(CvxParseDeclaration* pDeclaration, T value, int32_t iPosition)
        : CvxParseConstantDefinition(pDeclaration, iPosition), m_value(value)
    {
    }
    T Value() const noexcept { return m_value; }
    void SetValue(T value) noexcept { m_value = value; }

    int32_t Optimise(CvxErrorInterface* pErrors) override;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    int32_t AssignStaticOffsets(int32_t iOffset) override;

private:
    T m_value;
};

using CvxParseConstantChar = CvxParseConstantScalar<uint16_t>;
using CvxParseConstantInt = CvxParseConstantScalar<int32_t>;
using CvxParseConstantFloat = CvxParseConstantScalar<float>;
using CvxParseConstantDouble = CvxParseConstantScalar<double>;

// A string: its UTF-16 units and a terminating 0 unit, aligned to 2. Every unit is written, 0 units inside
// the text included, so that the bytes written are the bytes its offset counted.
class CvxParseConstantString : public CvxParseConstantDefinition
{
public:
    CvxParseConstantString(CvxParseDeclaration* pDeclaration, const CvxConstantString& strValue,
                           int32_t iPosition)
        : CvxParseConstantDefinition(pDeclaration, iPosition), m_strValue(strValue)
    {
    }
    const CvxString& Value() const noexcept { return m_strValue; }
    void SetValue(const CvxConstantString& strValue) { m_strValue = strValue; }

    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
    int32_t AssignStaticOffsets(int32_t iOffset) override;

private:
    int32_t cBytes() const noexcept { return 2 * (m_strValue.Length() + 1); }

    CvxString m_strValue;
};

} // namespace Quillomere
