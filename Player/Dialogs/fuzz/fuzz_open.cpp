// Opens every dialog of a random resource block, draws it, gives each item the focus and sends it a round of
// pointer and key events, and closes it again.
#include "Dialogs/drawing.h"
#include "Dialogs/driversurface.h"

#include <cstring>

using namespace Quillomere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb, size_t cb)
{
    static EngineArena arena;
    static MemoryDisplayDriver driver(arena, 320, 200);
    static DriverSurface surface(arena, driver);
    // The input is the block after its header: the fuzzer need not find the tag.
    std::vector<uint8_t> ab(kResourceHeaderLength, 0);
    std::memcpy(ab.data() + 244, "RESC", 4);
    ab[254] = 5;
    ab[255] = 10;
    ab.insert(ab.end(), pb, pb + std::min<size_t>(cb, 1 << 16));
    ResourceBlock block(std::move(ab));
    // A data area for bound fields, and sprites for images.
    std::vector<uint8_t> abData(64, 0x5A);
    DialogSystem system;
    system.pSurface = &surface;
    system.pSystemBlock = &block;
    system.systemSprites.resize(60);
    system.systemSprites[50] = {3, 2, 0, 0, {1, 2, 3, 4, 5, 6}};
    for (int32_t i = 0; i < 64; ++i)
        system.abSystemColours[i] = static_cast<uint8_t>(i + 1);
    InstallBasicItemHandlers(system);
    uint32_t at = kResourceHeaderLength;
    for (int32_t cDialogs = 0; cDialogs < 16 && at < block.Size(); ++cDialogs)
    {
        int32_t iDialog =
            system.OpenDialogRecord(block, at, {abData.data(), static_cast<uint32_t>(abData.size())});
        if (iDialog)
        {
            system.DrawDialog(iDialog);
            OpenDialog* pEntry = system.Entry(iDialog);
            int32_t cItems = static_cast<int32_t>(pEntry->states.size());
            for (int32_t i = 0; i < cItems && i < 64; ++i)
                for (uint16_t uKind : {2, 8, 16, 32, 4, 512, 256})
                {
                    // Input reaches only the item that holds the focus, as the dialog loop delivers it: the
                    // item is given the focus before each event (the last may have moved it), and its round
                    // ends when the focus does not come to it.
                    if (!system.SetFocus(iDialog, i) || system.iFocusDialog != iDialog ||
                        system.iFocusItem != i)
                        break;
                    DialogEvent e;
                    e.uKind = uKind;
                    e.iButtons = 1;
                    e.iCharacter = uKind == 512 ? -1 : 0;
                    e.uTime = system.uNow += 150;
                    system.SendInput(iDialog, i, e);
                }
            system.CloseDialogue(iDialog);
        }
        int32_t cbDialog = system.GetItemField(block, at, 11);
        if (cbDialog < static_cast<int32_t>(kItemHeaderLength))
            break;
        at += static_cast<uint32_t>(cbDialog);
    }
    return 0;
}
