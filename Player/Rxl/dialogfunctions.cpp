// RXL's alert box and resource dialogs.
#include "Rxl/dialogfunctions.h"

#include "Rxl/interpreter.h"
#include "Rxl/stringfunctions.h"

#include <string>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;

constexpr int32_t kNoSuchDialog = 0x58000002;

void Alert(RxlInterpreter& rxl)
{
    const int32_t type = rxl.PopAs(kInteger);
    const EAddr message = rxl.PopPointer(kString);
    if (!rxl.Running())
        return;
    // The text is copied: the box may run the shell's messages while it is up.
    const std::string text = message ? std::string(RxlStringAt(rxl, message)) : std::string();
    rxl.PushTyped(kInteger, rxl.Link().ShowProgramAlert(message ? text.c_str() : nullptr, type));
}

void Dialog(RxlInterpreter& rxl)
{
    // The data must be a readable reference; it is taken as it is, without conversion.
    if (!rxl.Has(0) || (rxl.Get(0).type & kAddress) == 0)
        return rxl.Fail(RxlStatus::kTypeMismatch);
    const EAddr data = static_cast<EAddr>(rxl.Pop().payload);
    const EAddr name = rxl.PopPointer(kString);
    if (!rxl.Running())
        return;
    if (!name)
        return rxl.PushTyped(kInteger, kNoSuchDialog);
    const std::string text(RxlStringAt(rxl, name));
    rxl.PushTyped(kInteger, rxl.Link().OpenProgramDialog(text.c_str(), data));
}

} // namespace

void RegisterRxlDialogFunctions(RxlInterpreter& interpreter)
{
    interpreter.SetHandler(409, &Alert);
    interpreter.SetHandler(410, &Dialog);
}

} // namespace Quillomere
