// CvxAttrHXLDebug, the attribute "Attributes/Debug/HXLDebug": which code offset a compile wrote for which
// source line, and where its variables and functions live.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"

#include <cstdint>

namespace Quillomere
{

class CvxAttributeDescription;
class CvxAttributeInterfaceBase;
class CvxEntity;
class CvxPropertyValue;
class CvxRenumber;

// One code position: the code offset and the source line (from 1) it belongs to.
struct SvxDebugPosition
{
    int32_t Offset = 0;
    int32_t Line = 0;
};

// One variable or function of a compile.
struct SvxDebugSymbol
{
    enum EvxStorage : int32_t
    {
        evxFunction = 0,
        evxStatic = 1,
        evxAutomatic = 2,
        evxArgument = 3,
    };

    CvxString Name;
    // Its type signature.
    CvxString Type;
    int32_t Storage = 0;
    // A function's code offset, or a variable's offset in its frame or the static data.
    int32_t Offset = 0;
    // The source lines where it is valid.
    int32_t Start = 0;
    int32_t End = 0;
};

class CvxAttrHXLDebug : public CvxAttribute, public CvxDebugInterface
{
public:
    static constexpr int32_t kPropPosition = 1;
    static constexpr int32_t kPropOffset = 2;
    static constexpr int32_t kPropLine = 3;
    static constexpr int32_t kPropSymbol = 4;
    static constexpr int32_t kPropName = 5;
    static constexpr int32_t kPropType = 6;
    static constexpr int32_t kPropStorage = 7;
    static constexpr int32_t kPropStart = 8;
    static constexpr int32_t kPropEnd = 9;

    static int32_t m_Type;

    CvxAttrHXLDebug();
    explicit CvxAttrHXLDebug(CvxEntity* pEntity);
    CvxAttrHXLDebug(const CvxAttrHXLDebug& a);
    CvxAttrHXLDebug& operator=(const CvxAttrHXLDebug&) = delete;

    static void RegisterDescription();
    static void RemoveDescription();
    static CvxAttribute* Create(CvxEntity* pEntity);

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override;
    // (1, -1) and (4, -1) the counts; (1, i, k) and (4, i, k) one field of element i. An index outside the
    // list reads and writes nothing; a count beyond the element cap is refused.
    void GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue) override;
    void SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value) override;

    // A position of line 0, or of the line of the last one, is not kept.
    void AddPosition(SvxDebugPosition& position, CvxContextInterface* pContext) override;
    void AddSymbol(SvxDebugSymbol& symbol, CvxContextInterface* pContext) override;
    // Empties both lists.
    void Rewind(CvxContextInterface* pContext) override;
    // The line of the last position whose offset is not above iOffset (the first line below all; 0 when
    // empty).
    int32_t GetPosition(int32_t iOffset, CvxContextInterface* pContext) override;
    // The first symbol of that offset and storage valid at the line, or null.
    const SvxDebugSymbol* GetpSymbol(int32_t iOffset, int32_t iLine, int32_t iStorage,
                                     CvxContextInterface* pContext) override;

    int32_t cPositions() const noexcept { return m_aPositions.Count(); }
    int32_t cSymbols() const noexcept { return m_aSymbols.Count(); }

private:
    static CvxAttributeDescription* s_pDescription;
    static CvxAttributeInterfaceBase* s_pImplementor;

    CvxDynArray<SvxDebugPosition, 5> m_aPositions;
    CvxDynArray<SvxDebugSymbol, 5> m_aSymbols;
};

} // namespace Quillomere
