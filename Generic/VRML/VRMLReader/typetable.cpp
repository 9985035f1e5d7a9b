// The VRML value type table, built from the event model's names and signatures and the grammar's token
// blocks.
#include "VRMLReader/typetable.h"

#include "VRMLReader/vrmltokens.h"

#include "VRMLNodes/nodetable.h"

namespace Quillomere
{

namespace
{

// The place of a type in a block of twenty tokens: the order of the type keywords, which puts MFNode last.
constexpr int32_t TokenOffset(int32_t iType) noexcept
{
    if (iType == evxMFNode)
        return kVRMLTypeCount - 1;
    return iType < evxMFNode ? iType : iType - 1;
}
static_assert(TokenOffset(evxMFInt32) == 13 && TokenOffset(evxMFNode) == 19 &&
              TokenOffset(evxMFRotation) == 14);

struct SvxTypeTable
{
    SvxVRMLTypeEntry aEntries[kVRMLTypeCount];

    SvxTypeTable()
    {
        for (int32_t i = 0; i < kVRMLTypeCount; ++i)
        {
            const EvxEventType type = static_cast<EvxEventType>(i);
            aEntries[i] = SvxVRMLTypeEntry{VRMLTypeName(type), evxTokFieldNameFirst + TokenOffset(i),
                                           evxTokISNameFirst + TokenOffset(i), VRMLTypeInSignature(type),
                                           VRMLTypeOutSignature(type)};
        }
    }
};

const SvxTypeTable& Table()
{
    static const SvxTypeTable s_table;
    return s_table;
}

bool IsType(int32_t iType) noexcept
{
    return iType >= 0 && iType < kVRMLTypeCount;
}

} // namespace

void InitVRMLTypeTable()
{
    Table();
}

std::span<const SvxVRMLTypeEntry> VRMLTypeTable()
{
    return Table().aEntries;
}

int32_t VRMLTypeFieldToken(int32_t iType)
{
    return IsType(iType) ? Table().aEntries[iType].iFieldToken : 0;
}

int32_t VRMLTypeISToken(int32_t iType)
{
    return IsType(iType) ? Table().aEntries[iType].iISToken : 0;
}

} // namespace Quillomere
