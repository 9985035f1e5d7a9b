// Closing dialogs other than through their own answers: by name for the engine and the shell, all of them,
// and the chain that holds the focus when a world starts.
#include "Dialogs/dialogsystem.h"

#include <cstring>

namespace Quillomere
{

int16_t DialogSystem::CloseDialogueByName(const char* pszName)
{
    if (!pszName)
        return 0;
    // A dialog the shell shows as a window of its own is closed there.
    std::string strShell = std::string("~") + pszName;
    RouteDialogToShell(strShell.c_str(), nullptr);
    ItemRef ref = FindDialogByName(pszName);
    if (!ref)
        return 0;
    for (int32_t d = 1; d <= static_cast<int32_t>(open.size()); ++d)
        if (open[d - 1].pBlock == ref.pBlock && open[d - 1].dialog == ref.item)
            return CloseDialogue(d);
    return 0;
}

int32_t DialogSystem::CloseAllDialogs()
{
    int32_t cOpen = static_cast<int32_t>(open.size());
    while (!open.empty())
        if (!CloseDialogue(static_cast<int32_t>(open.size())))
            return -1;
    // The dialogs draw straight onto the surface, so there is nothing queued to flush.
    return cOpen;
}

void DialogSystem::CloseFocusDialogChain()
{
    int32_t d = iFocusDialog;
    if (!Entry(d) || !SetFocus(0, 0))
        return;
    CloseDialogueChain(TopOfChain(d));
    xNextDialog = yNextDialog = -1;
}

} // namespace Quillomere
