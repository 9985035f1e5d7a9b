// What the shell-dialog tests share: a headless host, a recording help service and a scripted runner,
// installed for one test and removed after it, with the placements of the run cleared.
#pragma once

#include "Controls/headlesshost.h"
#include "ShellDialogs/dialogbases.h"

#include <gtest/gtest.h>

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
};

} // namespace Quillomere
