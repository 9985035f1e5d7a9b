// What the shell-dialog tests share: a headless host, a recording help service and a scripted runner,
// installed for one test and removed after it, with the placements of the run cleared.
#pragma once

#include "Controls/headlesshost.h"
#include "ShellDialogs/dialogbases.h"
#include "ShellDialogs/shelldialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere
{

class CvxRecordingHelp : public IvxHelpService
{
public:
    void WinHelp(uint32_t uData, uint32_t uCommand) override { requests.emplace_back(uData, uCommand); }
    std::vector<std::pair<uint32_t, uint32_t>> requests;
};

// The engine's side: a data block with room before its pointer, item flags, and a log of the calls.
class CvxFakeDialogEngine : public IvxShellDialogEngine
{
public:
    explicit CvxFakeDialogEngine(CvxControlHost& host) : m_host(host) {}
    CvxControlHost& Host() override { return m_host; }
    CvxWindow* MainFrame() override { return nullptr; }
    bool MainFrameMinimised() override { return fMinimised; }
    SvxDataBlock DataBlock() override { return {abBlock, iOrigin}; }
    bool ResizeDataBlock(size_t cb) override
    {
        if (!fCanGrow)
            return false;
        abBlock.resize(iOrigin + cb);
        return true;
    }
    uint32_t ItemFlagsOf(const std::string& strDialog, int32_t iItem) override
    {
        const auto it = itemFlags.find({strDialog, iItem});
        return it == itemFlags.end() ? 0 : it->second;
    }
    void DiscardInputMessages() override { ++cDiscards; }
    void PumpAppMessages() override { ++cPumps; }
    std::optional<std::string> SelectFileName(const std::string& strCaption, uint32_t uFilter) override
    {
        fileRequests.emplace_back(strCaption, uFilter);
        return chosenFile;
    }
    void RangeMessage(const std::string& strText) override { rangeMessages.push_back(strText); }
    std::string EngineText(uint32_t uAddress) override
    {
        const auto it = texts.find(uAddress);
        return it == texts.end() ? std::string() : it->second;
    }

    // The block holds the bytes from its pointer on, exactly as large as given, with cbBefore bytes before.
    void SetBlock(std::string_view str, size_t cbBefore = 0, bool fTerminate = true)
    {
        iOrigin = cbBefore;
        abBlock.assign(cbBefore, 0);
        abBlock.insert(abBlock.end(), str.begin(), str.end());
        if (fTerminate)
            abBlock.push_back(0);
    }
    std::string BlockText() const
    {
        std::string str;
        for (size_t i = iOrigin; i < abBlock.size() && abBlock[i]; ++i)
            str += char(abBlock[i]);
        return str;
    }

    CvxControlHost& m_host;
    std::vector<uint8_t> abBlock;
    size_t iOrigin = 0;
    bool fCanGrow = true;
    bool fMinimised = false;
    std::map<std::pair<std::string, int32_t>, uint32_t> itemFlags;
    uint32_t cDiscards = 0;
    uint32_t cPumps = 0;
    std::vector<std::pair<std::string, uint32_t>> fileRequests;
    std::optional<std::string> chosenFile;
    std::vector<std::string> rangeMessages;
    std::map<uint32_t, std::string> texts;
};

class DialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearPlacements();
        SetDialogHelpService(&help);
        SetDialogRunner(&runner);
    }
    void TearDown() override
    {
        DispatchPostedMessages();
        SetDialogRunner(nullptr);
        SetDialogHelpService(nullptr);
        ClearPlacements();
    }

    // The dialog the runner was handed, as its class.
    template <class T>
    static T& As(CvxWindow& window)
    {
        return dynamic_cast<T&>(window);
    }

    CvxHeadlessHost host;
    CvxRecordingHelp help;
    CvxScriptedDialogRunner runner;
    CvxFakeDialogEngine engine{host};
    CvxShellDialogs dialogs{engine};
};

} // namespace Quillomere
