// The example room of the player's tests, built as a block set by the player's tool: the world that the
// adapters' end-to-end tests hand the real player. The test program defines TEMBRAX_BUILD (the tool) and
// TEMBRAX_EXAMPLES (the examples folder).
#pragma once

#include "Shared/launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace Quillomere::Testing
{

// The room's block set in "room" inside the folder.
inline std::string BuildRoom(const std::string& strFolder)
{
    const std::string strOut = strFolder + "/room";
    CvxPlayerProcess build;
    EXPECT_TRUE(build.Start(TEMBRAX_BUILD, {TEMBRAX_EXAMPLES "/room.txt", "-o", strOut}, strFolder));
    EXPECT_TRUE(build.WaitEnd(std::chrono::seconds(60)));
    EXPECT_EQ(build.ExitCode(), 0);
    return strOut;
}

} // namespace Quillomere::Testing
