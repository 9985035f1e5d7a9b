// The VRML97 compliance message table: every text the compliance checks and the reader's advisories write,
// addressed by entry number, with the code each entry is written with.
#pragma once

#include "Core/base/ustring.h"

#include <cstdint>
#include <vector>

namespace Quillomere
{

class CvxErrorInterface;
class CvxWorld;

inline constexpr int32_t kComplianceMessageCount = 140;
// The entries of the two advisories of the input archive.
inline constexpr int32_t kComplianceOldExtension = 138;
inline constexpr int32_t kComplianceOldMIMEType = 139;
inline constexpr int32_t kComplianceWarningCode = 10000;
inline constexpr int32_t kComplianceErrorCode = 20000;

// Builds the table's strings; the module does it when it is loaded. Later calls do nothing.
void InitComplianceMessages();
// The text of an entry; entry 0 ("Unknown Compliance Error") for a number outside the table.
const CvxConstantString& ComplianceMessage(int32_t iEntry);
// 10000 for the entries that are warnings, else 20000.
int32_t ComplianceCode(int32_t iEntry) noexcept;
// Writes the entry with its code at the line; nothing without a list.
void WriteCompliance(CvxErrorInterface* pErrors, int32_t iLine, int32_t iEntry);
// The typed-field checks (a Shape's appearance, an Appearance's material, ...) of every node of the world
// that names one of the nodes, run once their type is known: an EXTERNPROTO's instances, which pass while it
// is unknown, when the definition binds. The entries go to position 0.
void CheckFieldsNaming(CvxWorld& world, const std::vector<int32_t>& aidNodes, CvxErrorInterface* pErrors);

} // namespace Quillomere
