// What the engine uses of the shell around it: the message pump, the view and movement bar, native dialogs,
// URL streams and a few switches; and the headless shell that tests and the headless runner use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

inline constexpr const char* kApplicationTitle = "Quillomere Tembrax";

class ShellServices
{
public:
    virtual ~ShellServices() = default;
    // 0 when the quit message arrived, else non-zero; callers ignore the result.
    virtual int32_t PumpAppMessages() = 0;
    virtual void UpdateViewBarButtons(int32_t iView) = 0;
    virtual void ShowMovementBar(int32_t bShow) = 0;
    virtual void ShowObjectProperties(int32_t iObject, int32_t iMode) = 0;
    virtual std::string ShortPathOf(const std::string& strPath) = 0;
    // URL streams of the link add-in: a handle (negative: none), items read, the next character (-1 at the
    // end), 0 when closed.
    virtual int32_t UrlStreamOpen(const std::string& strUrl, const std::string& strMode) = 0;
    virtual int32_t UrlStreamRead(uint8_t* pb, uint32_t cbItem, uint32_t cItems, int32_t hStream) = 0;
    virtual int32_t UrlStreamGetc(int32_t hStream) = 0;
    virtual int32_t UrlStreamClose(int32_t hStream) = 0;
    virtual void SendMovementValues() = 0;
    virtual void PollMovementBar() = 0;
    // An input-settings table was loaded: the movement bar learns which axes are in use.
    virtual void UpdateMovementAxes() {}
    virtual void RestoreFrameAfterModeChange() = 0;
    virtual void ShowSetupSheet(int32_t iPage) = 0;
    virtual void ToggleDisplayOption() = 0;
    virtual void ToggleFullScreen() = 0;
    virtual int32_t EmptyShellHook() { return 0; }
    // 1 when the frame's dialog bar exists.
    virtual int32_t SetMenuBarSlotText(int32_t iSlot, const std::string& strText) = 0;
    virtual void SetEngineCursor(uint32_t addrPointer, int32_t iShape) = 0;
    // 1 and the answer when a native substitute of that dialog ran, else 0.
    virtual int32_t FindShellDialog(const std::string& strName, int32_t& iAnswer) = 0;
    virtual void ShowShellMenuBar(const std::string& strName) = 0;
    virtual void ShowDeviceSettingsDialog(const std::string& strName) = 0;
    virtual void ShowPickListDialog(const std::string& strName) = 0;

    // Words of the shell the engine reads.
    int32_t iShellDialogActive = 0;
    int32_t iShellDialogAnswer = 0;
    int32_t iShellMenuActive = 0;
    bool bMovementBarHidden = false;
};

// A shell without windows: it pumps nothing, shows nothing, opens no URL stream, and logs what it was asked,
// one line a call, for tests.
class HeadlessShellServices : public ShellServices
{
public:
    int32_t PumpAppMessages() override;
    void UpdateViewBarButtons(int32_t iView) override;
    void ShowMovementBar(int32_t bShow) override;
    void ShowObjectProperties(int32_t iObject, int32_t iMode) override;
    std::string ShortPathOf(const std::string& strPath) override { return strPath; }
    int32_t UrlStreamOpen(const std::string& strUrl, const std::string& strMode) override;
    int32_t UrlStreamRead(uint8_t*, uint32_t, uint32_t, int32_t) override { return 0; }
    int32_t UrlStreamGetc(int32_t) override { return -1; }
    int32_t UrlStreamClose(int32_t) override { return -1; }
    void SendMovementValues() override {}
    void PollMovementBar() override {}
    void RestoreFrameAfterModeChange() override;
    void ShowSetupSheet(int32_t iPage) override;
    void ToggleDisplayOption() override;
    void ToggleFullScreen() override;
    int32_t SetMenuBarSlotText(int32_t iSlot, const std::string& strText) override;
    void SetEngineCursor(uint32_t, int32_t) override {}
    int32_t FindShellDialog(const std::string& strName, int32_t& iAnswer) override;
    void ShowShellMenuBar(const std::string& strName) override;
    void ShowDeviceSettingsDialog(const std::string& strName) override;
    void ShowPickListDialog(const std::string& strName) override;

    // Set to make the next pump report the quit message.
    bool bQuit = false;
    uint32_t cPumps = 0;
    // The texts of the eight menu-bar slots.
    std::string astrMenuSlots[8];
    std::vector<std::string> log;
};

} // namespace Quillomere
