// The VRML value type table: for each of the twenty value types its name, the FIELDNAME and ISNAME tokens
// the identifier look-up returns for a field of that type, and the signatures of its registry symbols.
#pragma once

#include "VRMLNodes/vrmlvalues.h"

#include "Core/base/ustring.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

// One type. The texts are the event model's constants; the entry does not own them.
struct SvxVRMLTypeEntry
{
    CvxConstantString strName;
    int32_t iFieldToken;
    int32_t iISToken;
    CvxConstantString strInSignature;  // of an eventIn, a field or an exposedField
    CvxConstantString strOutSignature; // of an eventOut
};

// Fills the table (once; later calls find it filled). The module does it when it is loaded, before any file
// is read; the table is read without locks afterwards.
void InitVRMLTypeTable();
// The twenty entries, indexed by the type index.
std::span<const SvxVRMLTypeEntry> VRMLTypeTable();

// The FIELDNAME / ISNAME token of a type; 0 for an index outside 0 to 19.
int32_t VRMLTypeFieldToken(int32_t iType);
int32_t VRMLTypeISToken(int32_t iType);

} // namespace Quillomere
