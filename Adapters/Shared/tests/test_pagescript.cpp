// The page-script calls of an instance against a recording player, and the observer's calls.
#include "Shared/pagescript.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

using namespace Quillomere;

namespace
{
// One message as the fake player received it, with its atoms already resolved to names.
struct Sent
{
    bool fPost = false;
    uint32_t message, wParam, lParam;
    // The names of the atoms in the low and high words of wParam and lParam, read while the message was
    // handled (empty for no atom).
    std::string strW0, strW1, strL0;
};

// Stands in for the player. Sends and posts are logged in order in aSent, data copies in aCopies,
// and a test sets hwndFrame to 0 to play an instance whose player is not there.
struct FakePlayer final : IvxPagePlayer
{
    // The message bus serves here only as the atom table.
    CvxMessageBus atoms;
    uint32_t hwndFrame = 0x5501;
    std::vector<Sent> aSent;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> aCopies;
    // Gives the result of Send. It runs after the message was logged, so it can decide by the atom
    // names; posts do not consult it.
    std::function<uint32_t(const Sent&)> answer = [](const Sent&) { return 0u; };
    SvxEntityPositionRecord reply;

    // A word that is no atom, such as the trigger bit 3, leaves the name empty.
    std::string Name(uint32_t u)
    {
        std::string s;
        atoms.GetAtomName(static_cast<uint16_t>(u), s);
        return s;
    }
    // The names have to be looked up here, during the call: the script deletes its atoms as soon
    // as the send returns, and a later lookup would find nothing.
    Sent Record(bool fPost, uint32_t m, uint32_t w, uint32_t l)
    {
        return {fPost, m, w, l, Name(w & 0xFFFF), Name(w >> 16), Name(l & 0xFFFF)};
    }
    uint32_t Frame() const override { return hwndFrame; }
    uint32_t Send(uint32_t m, uint32_t w, uint32_t l) override
    {
        aSent.push_back(Record(false, m, w, l));
        return answer(aSent.back());
    }
    bool Post(uint32_t m, uint32_t w, uint32_t l) override
    {
        aSent.push_back(Record(true, m, w, l));
        return true;
    }
    uint32_t SendCopyData(uint32_t uKind, const uint8_t* pb, uint32_t cb) override
    {
        // The bytes are copied because the pointer need not outlive the call.
        aCopies.emplace_back(uKind, std::vector<uint8_t>(pb, pb + cb));
        return 1;
    }
    IvxAtomTable& Atoms() override { return atoms; }
    SvxEntityPositionRecord& EntityPositionReply() override { return reply; }
};

// Writes each event as a line of text, so a test can compare both the order and the arguments with
// one list. Movement values are the exception: they are filled in without a line.
struct Observer final : IvxTembraxObserver
{
    std::vector<std::string> aCalls;
    // Six different values, so that two axes exchanged on the way would show; -32768 is the lowest
    // an int16_t holds.
    std::array<int16_t, 6> movement{1, -2, 3, -4, 5, -32768};
    void OnActivateEntity(int32_t h, int32_t b) override
    {
        aCalls.push_back("activate " + std::to_string(h) + " " + std::to_string(b));
    }
    void OnCreateEntityComplete(int32_t h, int32_t s) override
    {
        aCalls.push_back("complete " + std::to_string(h) + " " + std::to_string(s));
    }
    void OnRXLEvent(int32_t w, int32_t l) override
    {
        aCalls.push_back("rxl " + std::to_string(w) + " " + std::to_string(l));
    }
    void OnAfterLastFrame() override { aCalls.push_back("after"); }
    void OnMouseLeave() override { aCalls.push_back("leave"); }
    void OnBeforeFirstFrame() override { aCalls.push_back("before"); }
    void OnMouseEnter() override { aCalls.push_back("enter"); }
    void OnGetMovementValues(std::span<int16_t> x, std::span<int16_t> y, std::span<int16_t> z,
                             std::span<int16_t> p, std::span<int16_t> yaw, std::span<int16_t> r) override
    {
        x[0] = movement[0], y[0] = movement[1], z[0] = movement[2], p[0] = movement[3], yaw[0] = movement[4],
        r[0] = movement[5];
    }
    void OnViewpointMove(int32_t x, int32_t y, int32_t z, float rx, float ry, float rz) override
    {
        // to_string prints a float with six decimals, so 0.5 is expected as "0.500000".
        aCalls.push_back("viewpoint " + std::to_string(x) + " " + std::to_string(y) + " " +
                         std::to_string(z) + " " + std::to_string(rx) + " " + std::to_string(ry) + " " +
                         std::to_string(rz));
    }
};
} // namespace

TEST(PageScript, GetVersionFillsElementZeroOfArraysThatHaveOne)
{
    FakePlayer player;
    CvxPageScript script(player);
    // The second element stays -1 if only element 0 is written.
    std::array<int32_t, 2> a{-1, -1}, b{-1, -1}, c{-1, -1};
    script.GetVersion(a, b, c);
    EXPECT_EQ(a, (std::array<int32_t, 2>{5, -1}));
    EXPECT_EQ(b, (std::array<int32_t, 2>{51, -1}));
    EXPECT_EQ(c, (std::array<int32_t, 2>{4076, -1}));
    script.GetVersion({}, {}, c); // empty arrays are left alone, not written past
    // The version is a constant of the instance, so it is answered without a frame and no message
    // is sent.
    player.hwndFrame = 0;
    script.GetVersion(a, b, c); // without a player too
    EXPECT_EQ(a[0], 5);
    EXPECT_TRUE(player.aSent.empty());
}

TEST(PageScript, EachCallSendsItsMessage)
{
    FakePlayer player;
    CvxPageScript script(player);
    struct Case
    {
        const char* pszName;
        std::function<void()> call;
        bool fPost;
        // ~0u in the table means that the number is not compared. It stands where the word carries
        // atoms, whose numbers are up to the atom table; their names are checked instead.
        uint32_t message, wParam, lParam;
        const char *pszW0 = nullptr, *pszW1 = nullptr, *pszL0 = nullptr; // atom names expected while handled
    };
    // Narrow negative arguments arrive sign-extended: a marker amount of -9 is 0xFFFFFFF7. The
    // entity handle is not always in the same word: deleting and the show state have it in lParam,
    // the name and the gesture in wParam. For properties the object's atom is the low word of
    // wParam and the property's the high word, while a float value travels as its bit pattern.
    const Case aCases[] = {
        {"SetTrigger", [&] { script.SetTrigger("front door", 3); }, false, ToPlayer::kSetTrigger, 3, ~0u, "",
         "", "front door"},
        {"SetCounter", [&] { script.SetCounter(2, -7); }, false, ToPlayer::kSetCounter, 2, 0xFFFFFFF9u},
        {"ModCounter", [&] { script.ModCounter(-1, 5); }, false, ToPlayer::kModCounter, 0xFFFFFFFFu, 5},
        {"SetMarker", [&] { script.SetMarker(4, 9); }, false, ToPlayer::kSetMarker, 4, 9},
        {"ModMarker", [&] { script.ModMarker(4, -9); }, false, ToPlayer::kModMarker, 4, 0xFFFFFFF7u},
        {"SetViewpoint", [&] { script.SetViewpoint(6); }, false, ToPlayer::kSetViewpoint, 6, 0},
        {"EnableOnActivateEntity", [&] { script.EnableOnActivateEntity(0x30); }, true,
         ToPlayer::kEnableOnActivateEntity, 0, 0x30},
        {"EnableOnViewpointMove", [&] { script.EnableOnViewpointMove(1); }, true,
         ToPlayer::kEnableOnViewpointMove, 1, 0},
        {"CreateEntity", [&] { script.CreateEntity("http://a/b.kvw"); }, false, ToPlayer::kCreateEntity, ~0u,
         0, "http://a/b.kvw"},
        {"DeleteEntity", [&] { script.DeleteEntity(77); }, true, ToPlayer::kDeleteEntity, 0, 77},
        {"SetEntityShowState", [&] { script.SetEntityShowState(77, 1); }, true, ToPlayer::kSetEntityShowState,
         1, 77},
        {"GetEntityShowState", [&] { script.GetEntityShowState(77); }, false, ToPlayer::kGetEntityShowState,
         0, 77},
        {"SetEntityName", [&] { script.SetEntityName(77, "Bob"); }, false, ToPlayer::kSetEntityName, 77, ~0u,
         "", "", "Bob"},
        {"DoEntityGesture", [&] { script.DoEntityGesture(77, 4); }, false, ToPlayer::kDoEntityGesture, 77, 4},
        {"GetLongProperty", [&] { script.GetLongProperty("obj", "prop"); }, false, ToPlayer::kGetLongProperty,
         ~0u, 0, "obj", "prop"},
        {"SetLongProperty", [&] { script.SetLongProperty("obj", "prop", -2); }, false,
         ToPlayer::kSetLongProperty, ~0u, 0xFFFFFFFEu, "obj", "prop"},
        {"SetFloatProperty", [&] { script.SetFloatProperty("obj", "prop", 1.5f); }, false,
         ToPlayer::kSetFloatProperty, ~0u, std::bit_cast<uint32_t>(1.5f), "obj", "prop"},
        {"SetStringProperty", [&] { script.SetStringProperty("obj", "prop", "val"); }, false,
         ToPlayer::kSetStringProperty, ~0u, ~0u, "obj", "prop", "val"},
        {"GetBoolProperty", [&] { script.GetBoolProperty("obj", "prop"); }, false, ToPlayer::kGetBoolProperty,
         ~0u, 0, "obj", "prop"},
        {"SetBoolProperty", [&] { script.SetBoolProperty("obj", "prop", 1); }, false,
         ToPlayer::kSetBoolProperty, ~0u, 1, "obj", "prop"},
        {"EnableGetMovementValues", [&] { script.EnableGetMovementValues(1); }, false,
         ToPlayer::kEnableGetMovementValues, 1, 0},
        {"EnableMouse", [&] { script.EnableMouse(0); }, false, ToPlayer::kEnableMouse, 0, 0},
    };
    // Taken before the first call, as the baseline each call has to return to.
    const uint32_t cAtoms = player.atoms.AtomCount();
    for (const Case& c : aCases)
    {
        // The log is emptied per case, so the size check also catches a call that sends a second
        // message.
        player.aSent.clear();
        c.call();
        ASSERT_EQ(player.aSent.size(), 1u) << c.pszName;
        const Sent& s = player.aSent[0];
        EXPECT_EQ(s.fPost, c.fPost) << c.pszName;
        EXPECT_EQ(s.message, c.message) << c.pszName;
        if (c.wParam != ~0u)
        {
            EXPECT_EQ(s.wParam, c.wParam) << c.pszName;
        }
        if (c.lParam != ~0u)
        {
            EXPECT_EQ(s.lParam, c.lParam) << c.pszName;
        }
        // Both halves of wParam are checked in every case, which also shows that a call without
        // strings puts no atom there.
        EXPECT_EQ(s.strW0, c.pszW0 ? c.pszW0 : "") << c.pszName;
        EXPECT_EQ(s.strW1, c.pszW1 ? c.pszW1 : "") << c.pszName;
        // Checked only where a name is expected, since lParam is a plain number in most cases.
        if (c.pszL0 != nullptr)
        {
            EXPECT_EQ(s.strL0, c.pszL0) << c.pszName;
        }
        // The atoms a call makes are gone once its send returned.
        EXPECT_EQ(player.atoms.AtomCount(), cAtoms) << c.pszName;
    }
}

TEST(PageScript, Answers)
{
    FakePlayer player;
    CvxPageScript script(player);
    // Some answers have bits above the low 16 set on purpose, to tell the getters that cut their
    // result from those that use all 32 bits.
    player.answer = [](const Sent& s) -> uint32_t
    {
        switch (s.message)
        {
        case ToPlayer::kGetTrigger:
            // Cut to 16 bits this is 0x8001, which is -32767 as an int16_t. Any other object name
            // is answered with 0.
            return s.strL0 == "door" ? 0x12348001u : 0;
        case ToPlayer::kGetMarker:
            // The low word 0xFFFE is -2; the 1 above it has to be dropped.
            return 0x0001FFFEu;
        case ToPlayer::kGetCounter:
            // A counter uses all 32 bits, so this is -1.
            return 0xFFFFFFFFu;
        case ToPlayer::kCreateEntity:
            return 42;
        case ToPlayer::kGetEntityShowState:
            return 1;
        case ToPlayer::kGetLongProperty:
            return 123456789;
        case ToPlayer::kGetFloatProperty:
            // The float comes back as its bit pattern, not as a converted number.
            return std::bit_cast<uint32_t>(-2.25f);
        case ToPlayer::kGetBoolProperty:
            return 1;
        default:
            return 0;
        }
    };
    EXPECT_EQ(script.GetTrigger("door"), static_cast<int16_t>(0x8001)); // the low 16 bits only
    EXPECT_EQ(script.GetTrigger("window"), 0);
    EXPECT_EQ(script.GetMarker(1), -2);
    EXPECT_EQ(script.GetCounter(1), -1);
    EXPECT_EQ(script.CreateEntity("x.kvw"), 42);
    EXPECT_TRUE(script.GetEntityShowState(42));
    EXPECT_EQ(script.GetLongProperty("o", "p"), 123456789);
    EXPECT_EQ(script.GetFloatProperty("o", "p"), -2.25f);
    EXPECT_TRUE(script.GetBoolProperty("o", "p"));

    // Without a player the getters send nothing and answer 0; the setters have no effect.
    player.hwndFrame = 0;
    player.aSent.clear();
    EXPECT_EQ(script.GetTrigger("door"), 0);
    EXPECT_EQ(script.GetMarker(1), 0);
    EXPECT_EQ(script.GetCounter(1), 0);
    EXPECT_EQ(script.GetLongProperty("o", "p"), 0);
    EXPECT_EQ(script.GetFloatProperty("o", "p"), 0.0f);
    EXPECT_FALSE(script.GetBoolProperty("o", "p"));
    EXPECT_EQ(script.GetStringProperty("o", "p"), "");
    script.SetCounter(1, 1);
    script.SetTrigger("door", 1);
    // Positions go out as data copies, not messages, which is why aCopies is checked as well.
    script.SetEntityPosition(1, 2, 3, 4, 5, 6, 7);
    EXPECT_TRUE(player.aSent.empty());
    EXPECT_TRUE(player.aCopies.empty());
}

TEST(PageScript, StringPropertyReadsAndDeletesTheAnsweredAtom)
{
    FakePlayer player;
    CvxPageScript script(player);
    // The count covers both the atoms the script makes for the call and the one the player answers
    // with.
    const uint32_t cAtoms = player.atoms.AtomCount();
    std::string strAnswer = "the value";
    // The player makes the answer atom and leaves it to the caller, which has to read and then
    // delete it; otherwise one atom would be left over per call. The text is captured by
    // reference, so changing strAnswer changes the next answer.
    player.answer = [&](const Sent& s) -> uint32_t
    { return s.strW0 == "obj" && s.strW1 == "name" ? player.atoms.AddAtom(strAnswer) : 0; };
    EXPECT_EQ(script.GetStringProperty("obj", "name"), "the value");
    EXPECT_EQ(player.atoms.AtomCount(), cAtoms);
    // 255 characters is kStringPropertyMax, the longest text that must come back whole.
    strAnswer = std::string(255, 'v');
    EXPECT_EQ(script.GetStringProperty("obj", "name"), strAnswer);
    EXPECT_EQ(script.GetStringProperty("obj", "other"), ""); // no atom answered
    EXPECT_EQ(player.atoms.AtomCount(), cAtoms);
}

TEST(PageScript, EntityPositionFromTheReplyRecord)
{
    FakePlayer player;
    CvxPageScript script(player);
    // A leftover from an earlier answer. Without clearing the record first, it could be taken for
    // a reply to this call.
    player.reply = {9, 9, 9, 9, 9, 9, 9};
    player.answer = [&](const Sent& s) -> uint32_t
    {
        // The record was cleared before the send; the player copies its answer back meanwhile.
        EXPECT_EQ(player.reply.hEntity, 0u);
        // The answer arrives through the record while the send is still waiting; the send's own
        // result is 0 and says nothing about the position.
        if (s.message == ToPlayer::kGetEntityPosition && s.lParam == 42)
            player.reply = {42, 10, -20, 30, 1.5f, 90.0f, -45.0f};
        return 0;
    };
    std::array<int32_t, 1> x{}, y{}, z{};
    std::array<float, 1> rx{}, ry{}, rz{};
    script.GetEntityPosition(42, x, y, z, rx, ry, rz);
    EXPECT_EQ(x[0], 10);
    EXPECT_EQ(y[0], -20);
    EXPECT_EQ(z[0], 30);
    EXPECT_EQ(rx[0], 1.5f);
    EXPECT_EQ(ry[0], 90.0f);
    EXPECT_EQ(rz[0], -45.0f);
    EXPECT_EQ(player.reply.hEntity, 0u);                 // cleared again
    script.GetEntityPosition(42, {}, y, {}, {}, {}, {}); // short arrays are not written past
    EXPECT_EQ(y[0], -20);

    // A reply about another entity, or none at all, is not this entity's position.
    for (const uint32_t hReplied : {7u, 0u})
    {
        // The record is filled completely in both rounds, so only its handle can tell the script
        // to refuse it.
        player.answer = [&](const Sent&) -> uint32_t
        {
            player.reply = {hReplied, 10, -20, 30, 1.5f, 90.0f, -45.0f};
            return 0;
        };
        // In the first round entity 42 is asked for and 7 answers. In the second both are 0 and so
        // agree, but 0 marks an empty record and still gives no position.
        script.GetEntityPosition(hReplied == 0 ? 0 : 42, x, y, z, rx, ry, rz);
        // x still holds 10 from the first call, so the 0 has to be written by the refused call,
        // not merely left there.
        EXPECT_EQ(x[0], 0) << hReplied;
        EXPECT_EQ(ry[0], 0.0f) << hReplied;
    }
}

TEST(PageScript, NoticesAreSentAndAwaitedWhenTheAdapterAsksSo)
{
    FakePlayer player;
    // With kSent these four calls go through Send, where the default would post them.
    CvxPageScript script(player, EvxPageNotices::kSent);
    script.DeleteEntity(77);
    script.SetEntityShowState(77, 1);
    script.EnableOnViewpointMove(1);
    // The mask is an int16_t, so -1 has all bits set after widening as well.
    script.EnableOnActivateEntity(-1);
    ASSERT_EQ(player.aSent.size(), 4u);
    for (const Sent& s : player.aSent)
        EXPECT_FALSE(s.fPost) << s.message;
    EXPECT_EQ(player.aSent[3].lParam, 0xFFFFFFFFu); // the mask sign-extended
    // Notices need a frame too: without one nothing more is logged.
    player.hwndFrame = 0;
    script.DeleteEntity(77);
    EXPECT_EQ(player.aSent.size(), 4u);
}

TEST(PageScript, PositionsTravelAsDataCopies)
{
    FakePlayer player;
    CvxPageScript script(player);
    // The values differ from field to field, so that fields written in the wrong order would show
    // after decoding.
    script.SetEntityPosition(7, 1, 2, 3, 10.0f, 20.0f, 30.0f);
    script.SetViewpointPosition(-1, -2, -3, 0.5f, 0.25f, 0.125f);
    ASSERT_EQ(player.aCopies.size(), 2u);
    EXPECT_EQ(player.aCopies[0].first, CopyKind::kSetEntityPosition);
    const auto e = DecodeEntityPositionRecord(player.aCopies[0].second.data(), 28);
    // Seven fields of 4 bytes: the handle, three coordinates and three angles.
    ASSERT_EQ(player.aCopies[0].second.size(), 28u);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->hEntity, 7u);
    EXPECT_EQ(e->z, 3);
    EXPECT_EQ(e->rz, 30.0f);
    EXPECT_EQ(player.aCopies[1].first, CopyKind::kSetViewpointPosition);
    // Six fields of 4 bytes, as a viewpoint record has no entity handle.
    ASSERT_EQ(player.aCopies[1].second.size(), 24u);
    const auto v = DecodeViewpointRecord(player.aCopies[1].second.data(), 24);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->x, -1);
    EXPECT_EQ(v->c, 0.125f);
}

TEST(PageScript, BeforeFirstFrameOncePerInstance)
{
    {
        // Advise after the player became ready reports it at once, and only once.
        FakePlayer player;
        CvxPageScript script(player);
        Observer o;
        // Nobody is listening yet, so the report is held back until an observer is stored.
        script.OnPlayerReady();
        script.Advise(&o);
        // Neither storing the observer again nor a second ready notice may repeat the report.
        script.Advise(&o);
        script.OnPlayerReady();
        EXPECT_EQ(o.aCalls, std::vector<std::string>{"before"});
    }
    {
        // Advise before that lets the launch report it.
        FakePlayer player;
        CvxPageScript script(player);
        Observer o;
        // Storing an observer while the player is not ready calls nothing; OnPlayerReady then
        // makes the report.
        script.Advise(&o);
        EXPECT_TRUE(o.aCalls.empty());
        script.OnPlayerReady();
        script.Advise(&o);
        EXPECT_EQ(o.aCalls, std::vector<std::string>{"before"});
    }
}

TEST(PageScript, ObserverCalls)
{
    FakePlayer player;
    CvxPageScript script(player);
    // Without an observer: nothing to call, and six zero movement values.
    EXPECT_TRUE(script.OnPlayerNotification(ToAdapter::kMouseEnter, 0, 0));
    EXPECT_EQ(script.MovementValues().values, (std::array<int16_t, 6>{}));

    Observer o;
    script.Advise(&o);
    // The handle is in lParam and the trigger bit in wParam, but the observer gets the handle
    // first: 3 and 42 become "activate 42 3". CreateEntityComplete is turned round in the same
    // way.
    EXPECT_TRUE(script.OnPlayerNotification(ToAdapter::kActivateEntity, 3, 42));
    EXPECT_TRUE(script.OnPlayerNotification(ToAdapter::kCreateEntityComplete, 1, 43));
    // This event keeps the order of its two words; 0xFFFFFFFF reaches the observer as the signed
    // -1.
    EXPECT_TRUE(script.OnPlayerNotification(AddInToAdapter::kRXLEvent, 0xFFFFFFFF, 8));
    EXPECT_TRUE(script.OnPlayerNotification(ToAdapter::kMouseEnter, 0, 0));
    EXPECT_TRUE(script.OnPlayerNotification(ToAdapter::kMouseLeave, 0, 0));
    // A status text is not for the observer: the answer is false and nothing is logged, which
    // leaves the message to the caller.
    EXPECT_FALSE(script.OnPlayerNotification(ToAdapter::kStatusText, 0, 0));
    script.OnViewpointMove({1, 2, 3, 0.5f, 90.0f, 0.0f});
    // The values must come back in the order of the six arrays: x, y, z, pitch, yaw, roll.
    EXPECT_EQ(script.MovementValues().values, o.movement);
    // Destroying the instance is what reports the last frame, so "after" ends the list.
    script.OnDestroyed();
    script.OnDestroyed(); // once: the observer is let go
    EXPECT_EQ(o.aCalls,
              (std::vector<std::string>{"activate 42 3", "complete 43 1", "rxl -1 8", "enter", "leave",
                                        "viewpoint 1 2 3 0.500000 90.000000 0.000000", "after"}));
}
