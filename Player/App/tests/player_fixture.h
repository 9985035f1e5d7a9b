// The player application on the headless window layer and an in-process bus, with settings, a runtime
// folder and worlds of its own.
#pragma once

#include "App/app.h"
#include "App/view.h"
#include "Shell/profile.h"

#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace Quillomere::Test
{

// A world's block set built from a description.
inline std::string BuildWorld(const CvxTempFolder& temp, const std::string& strName,
                              const std::string& strText)
{
    const std::string strSource = temp.Write(strName + ".txt", strText);
    const std::string strOut = temp.File(strName);
    const SvxRun run = RunCommand(Quote(TEMBRAX_BUILD) + " " + Quote(strSource) + " -o " + Quote(strOut));
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    return strOut;
}

inline std::string BuildRoom(const CvxTempFolder& temp)
{
    return BuildWorld(temp, "room", ReadFile(TEMBRAX_EXAMPLES "/room.txt"));
}

class PlayerAppTest : public ::testing::Test
{
protected:
    PlayerAppTest()
    {
        const std::string strRuntime = temp.File("run");
        mkdir(strRuntime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", strRuntime.c_str(), 1);
        m_savedStore = std::make_unique<CvxProfileStore>(
            InstallProfileStore(CvxProfileStore::Under(temp.File("settings"))));
    }
    ~PlayerAppTest() override
    {
        app.reset();
        InstallProfileStore(std::move(*m_savedStore));
    }
    // The application with its environment; InitInstance is the test's.
    CWinZEMApp& Make()
    {
        SvxPlayerEnvironment env;
        env.pUi = &ui;
        env.pBus = &bus;
        env.strProgramPath = temp.File("bin/tembrax");
        env.strLibraryFolder = NIVREL_LIBRARY_DIR;
        app = std::make_unique<CWinZEMApp>(env);
        return *app;
    }
    CWinZEMApp& Start(const std::string& strCommandLine)
    {
        Make();
        EXPECT_TRUE(app->InitInstance(strCommandLine));
        return *app;
    }
    // Passes of the run loop: the messages, then a frame.
    void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            app->PumpAppMessages();
            app->View().PlayerTick(app->View().MouseX(), app->View().MouseY());
        }
    }

    CvxTempFolder temp{"tembrax-app"};
    CvxHeadlessFrameUi ui;
    CvxMessageBus bus;
    std::unique_ptr<CWinZEMApp> app;

private:
    std::unique_ptr<CvxProfileStore> m_savedStore;
};

} // namespace Quillomere::Test
