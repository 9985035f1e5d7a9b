// The headless shell.
#include "Engine/shellservices.h"

namespace Quillomere
{

int32_t HeadlessShellServices::PumpAppMessages()
{
    // The pump counts itself before answering, so cPumps includes the one that reports the quit.
    // bQuit stays set, and later pumps answer 0 as well until its owner clears it.
    ++cPumps;
    return bQuit ? 0 : 1;
}

void HeadlessShellServices::UpdateViewBarButtons(int32_t iView)
{
    log.push_back("view bar " + std::to_string(iView));
}

void HeadlessShellServices::ShowMovementBar(int32_t bShow)
{
    // The inherited flag follows the request even though no bar is drawn, so code reading it sees
    // the state it asked for. Any non-zero bShow counts as shown.
    bMovementBarHidden = bShow == 0;
    log.push_back(bShow ? "movement bar shown" : "movement bar hidden");
}

void HeadlessShellServices::ShowObjectProperties(int32_t iObject, int32_t)
{
    log.push_back("properties of " + std::to_string(iObject));
}

int32_t HeadlessShellServices::UrlStreamOpen(const std::string& strUrl, const std::string&)
{
    log.push_back("url stream " + strUrl);
    // A negative handle means no stream was opened.
    return -1;
}

void HeadlessShellServices::RestoreFrameAfterModeChange()
{
    log.push_back("frame restored");
}

void HeadlessShellServices::ShowSetupSheet(int32_t iPage)
{
    log.push_back("setup sheet " + std::to_string(iPage));
}

void HeadlessShellServices::ToggleDisplayOption()
{
    log.push_back("display option");
}

void HeadlessShellServices::ToggleFullScreen()
{
    log.push_back("full screen");
}

int32_t HeadlessShellServices::SetMenuBarSlotText(int32_t iSlot, const std::string& strText)
{
    // Slots 0 to 7 match the eight strings of the array; 8 or -1 answers 0 and leaves every text
    // as it was.
    if (iSlot < 0 || iSlot > 7)
        return 0;
    astrMenuSlots[iSlot] = strText;
    return 1;
}

int32_t HeadlessShellServices::FindShellDialog(const std::string& strName, int32_t& iAnswer)
{
    log.push_back("shell dialog " + strName);
    // The answer gets a definite value even though the result 0 says no native dialog ran.
    iAnswer = 0;
    return 0;
}

void HeadlessShellServices::ShowShellMenuBar(const std::string& strName)
{
    log.push_back("menu bar " + strName);
}

void HeadlessShellServices::ShowDeviceSettingsDialog(const std::string& strName)
{
    log.push_back("device settings " + strName);
}

void HeadlessShellServices::ShowPickListDialog(const std::string& strName)
{
    log.push_back("pick list " + strName);
}

} // namespace Quillomere
