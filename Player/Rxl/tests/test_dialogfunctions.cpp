// The alert box and resource dialogs of programs: what reaches the engine, the answers that come back, and
// the argument checks.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Rxl/interpreter.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace Quillomere;

namespace
{

// Small assembled programs push arguments and call one dialog keyword, while a world that shows
// nothing records what the interpreter hands it and gives back a preset answer. The fixture's Run
// stores the code as the main program of object 1 and runs it; tests then read the answer with
// rxl.Get(0) and the arguments from the recorded vectors. Those records live as long as the
// fixture, so counts add up over several runs within one test.
class DialogWorld : public RxlTestWorld
{
public:
    using RxlTestWorld::RxlTestWorld;
    int32_t ShowProgramAlert(const char* message, int32_t type) override
    {
        // Null is kept as nullopt because a std::string cannot be built from a null pointer, and
        // an empty string would hide the difference from the test.
        alerts.push_back({message ? std::optional<std::string>(message) : std::nullopt, type});
        return alertAnswer;
    }
    int32_t OpenProgramDialog(const char* name, EAddr data) override
    {
        dialogs.push_back({name, data});
        return dialogAnswer;
    }
    std::vector<std::pair<std::optional<std::string>, int32_t>> alerts;
    std::vector<std::pair<std::string, EAddr>> dialogs;
    int32_t alertAnswer = -1;
    // Bits above the low 16 are set on purpose for the check: an answer cut to 16 bits would come
    // back as 7.
    int32_t dialogAnswer = 0x54000007;
};

class RxlDialogFunctions : public ::testing::Test
{
protected:
    RxlDialogFunctions() : world(arena), rxl(arena, world) { world.Add(0); }
    int16_t Run(const std::function<void(RxlAssembler&)>& build)
    {
        RxlAssembler a;
        build(a);
        a.Op("end");
        const EAddr chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
        rxl.Machine().currentObject = 1;
        return rxl.RunProgram(chunk, 4);
    }
    // The arena must stay declared before world and rxl: members are built in declaration order,
    // and both take it in their constructors.
    EngineArena arena{64ull * 1024 * 1024};
    DialogWorld world;
    RxlInterpreter rxl;
};

TEST_F(RxlDialogFunctions, AlertHandsTheMessageAndTypeOverAndPushesTheAnswer)
{
    EXPECT_EQ(Run([](RxlAssembler& a) { a.String("Save first?").Int(5).Op("alert"); }), RxlStatus::kEnded);
    EXPECT_EQ(rxl.Get(0).payload, -1);
    ASSERT_EQ(world.alerts.size(), 1u);
    EXPECT_EQ(world.alerts[0].first, std::optional<std::string>("Save first?"));
    EXPECT_EQ(world.alerts[0].second, 5);
    // A null message reaches the engine as null (it shows its own system message).
    EXPECT_EQ(Run([](RxlAssembler& a) { a.Int(0).Int(9).Op("alert"); }), RxlStatus::kEnded);
    ASSERT_EQ(world.alerts.size(), 2u);
    EXPECT_FALSE(world.alerts[1].first.has_value());
}

TEST_F(RxlDialogFunctions, DialogPassesTheNameAndDataReferenceAndAnswersItsCode)
{
    EXPECT_EQ(Run([](RxlAssembler& a) { a.String("EDIT_THING").String("data").Op("dialog"); }),
              RxlStatus::kEnded);
    EXPECT_EQ(rxl.Get(0).payload, 0x54000007);
    ASSERT_EQ(world.dialogs.size(), 1u);
    EXPECT_EQ(world.dialogs[0].first, "EDIT_THING");
    EXPECT_NE(world.dialogs[0].second, kNullAddr);
    EXPECT_EQ(Run([](RxlAssembler& a) { a.String("X").Int(0).Op("dialogue"); }), RxlStatus::kTypeMismatch);
    EXPECT_EQ(world.dialogs.size(), 1u); // an integer is no readable reference: nothing opens
}

} // namespace
