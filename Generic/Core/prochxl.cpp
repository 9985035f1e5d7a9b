// The script function of the text interface: a copy of an attribute's whole text as a new string value.
#include "Core/prochxl.h"

#include "Core/executor.h"
#include "Core/handles.h"
#include "Core/interface.h"
#include "Core/procinterfaces.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

namespace
{

// The errors of this function name this source.
constexpr const char* kErrorFile = "iftext";

// "TextInterface@Text" "(T)s": a new string value holding a copy of the text; code 11 when the ID names no
// attribute or the attribute has no text interface.
void Text(CvxExecutorState* pState)
{
    CvxExecutorArguments args(pState, 8);
    const CvxAttributeID id = args.AttributeID();
    CvxTextInterface* pText = CvxAttributeInterface<CvxTextInterface>::Resolve(id.pAttribute());
    if (pText == nullptr)
        throw XvxExecutorRunTime(pState, evxExecNoAttribute, __LINE__, kErrorFile);
    CvxObjectHandleBase hText(static_cast<CvxObject*>(new CvxObjectString(pText->Text(nullptr))));
    pState->PushObjectHandle(hText);
}

constexpr SvxHxlFunction kTextFunctions[] = {
    {"TextInterface@Text", "(T)s", &Text},
};

} // namespace

std::span<const SvxHxlFunction> TextInterfaceHxlFunctions()
{
    return kTextFunctions;
}

} // namespace Quillomere
