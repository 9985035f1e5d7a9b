// Entities from the page: shared fetches, completions, deletion at every stage, the entity operations and
// the activation reports, over a small world of objects and a recording adapter.
#include "Protocol/entities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace Quillomere
{
namespace
{

// Runs CvxPageEntities against an in-memory object map and links that record what is sent. A test
// usually calls Create, which passes the URL as an atom and makes the adapter link hand out a
// download number, then Ready, which delivers a file path for the requesting handle. That leads to
// UnpackWorld and LoadEntityFile on the world, and to completions recorded for both adapter and
// client. Tests then look at the recorded vectors, the objects and the request and file states.
// Handles identify requests, while object numbers identify what was loaded for them.
struct Obj
{
    // A value of -1 marks a root, where a walk up the parents ends.
    int32_t parent = -1;
    // Bit 31 set means hidden; showing the entity clears it.
    uint32_t state = 0;
    uint16_t trigger = 0;
    std::array<int32_t, 3> pos{};
    bool hasRotation = true;
    std::array<uint16_t, 3> rot{};
    bool entity = false;
    uint32_t handle = 0;
    std::string name;
    int32_t gesture = 0;
};

// The accessors use map::at, so an object number that is not in the map throws instead of quietly
// reading defaults. Callers therefore have to check ObjectExists first when an object may be gone.
class EntityWorld : public IvxEntityWorld
{
public:
    std::map<int32_t, Obj> objects;
    std::set<std::string> badFiles;     // LoadEntityFile fails for these
    std::set<std::string> packedFiles;  // unpacked to path + ".unpacked"
    std::set<std::string> corruptFiles; // packed and corrupt
    std::vector<std::pair<std::string, uint32_t>> loads;
    std::vector<int32_t> unloads;
    std::vector<std::string> removed;
    // Starts at 100 to stay clear of the small numbers, such as 5 and 6, that tests insert by
    // hand.
    int32_t nextObject = 100;

    int32_t UnpackWorld(std::string& strPath) override
    {
        // Corrupt is tested first, so a path in both sets counts as corrupt. The path is left as
        // it was unless unpacking succeeds.
        if (corruptFiles.count(strPath))
            return kPackedCorrupt;
        if (!packedFiles.count(strPath))
            return kNotPacked;
        // Changes the caller's string, so a caller that still needs the packed file's path must
        // keep a copy before the call.
        strPath += ".unpacked";
        return kUnpacked;
    }
    int32_t LoadEntityFile(const std::string& strPath, uint32_t hEntity) override
    {
        // Recorded before the failure check, so loads counts attempts, not successes.
        loads.emplace_back(strPath, hEntity);
        if (badFiles.count(strPath))
            return 0;
        Obj o;
        o.entity = true;
        o.handle = hEntity;
        // A new entity starts hidden and has to be shown explicitly.
        o.state = 0x80000000u;
        objects[nextObject] = o;
        return nextObject++;
    }
    void UnloadEntity(int32_t iObject) override
    {
        unloads.push_back(iObject);
        // Removes just the named object; children placed by a test would stay in the map.
        objects.erase(iObject);
    }
    bool ObjectExists(int32_t i) const override { return objects.count(i) != 0; }
    int32_t Parent(int32_t i) const override { return objects.at(i).parent; }
    uint32_t StateWord(int32_t i) const override { return objects.at(i).state; }
    void SetStateWord(int32_t i, uint32_t u) override { objects.at(i).state = u; }
    uint16_t TriggerWord(int32_t i) const override { return objects.at(i).trigger; }
    void SetTriggerWord(int32_t i, uint16_t u) override { objects.at(i).trigger = u; }
    std::array<int32_t, 3> Position(int32_t i) const override { return objects.at(i).pos; }
    void SetPosition(int32_t i, const std::array<int32_t, 3>& a) override { objects.at(i).pos = a; }
    bool Rotation(int32_t i, std::array<uint16_t, 3>& a) const override
    {
        // The angles are written even when the result is false, so the return value alone tells
        // whether they count.
        a = objects.at(i).rot;
        return objects.at(i).hasRotation;
    }
    void SetRotation(int32_t i, const std::array<uint16_t, 3>& a) override { objects.at(i).rot = a; }
    bool HasEntityRecord(int32_t i) const override { return objects.at(i).entity; }
    uint32_t EntityHandle(int32_t i) const override { return objects.at(i).handle; }
    void SetEntityName(int32_t i, const std::string& s) override { objects.at(i).name = s; }
    void SetGesture(int32_t i, int32_t g) override { objects.at(i).gesture = g; }
    bool IsPlayerFile(const std::string& s) const override { return s.rfind("/own/", 0) == 0; }
    void RemoveFile(const std::string& s) override { removed.push_back(s); }
};

// One recorded call. The defaulted comparison lets tests compare whole vectors, and so the order
// of calls too. In the client vector, message is a tag made up here: 0 for a completion, 1 for an
// activation.
struct Sent
{
    uint32_t message, wParam, lParam;
    bool operator==(const Sent&) const = default;
};

struct EntityFixture : ::testing::Test
{
    CvxMessageBus atoms;
    EntityWorld world;
    std::vector<Sent> sent, posted, client;
    std::vector<std::vector<uint8_t>> copies;
    // The first fetch gets download number 7 and the next 8. These come back in the release
    // messages.
    uint32_t nextDownload = 7;
    // Declared last, because members are built in order: the world, the atoms and the recording
    // vectors must exist before it, and they also outlive it on destruction.
    CvxPageEntities entities{world, atoms, Links()};

    SvxEntityLinks Links()
    {
        SvxEntityLinks l;
        l.sendToAdapter = [this](uint32_t m, uint32_t w, uint32_t p)
        {
            sent.push_back({m, w, p});
            // Only a fetch gets a nonzero reply, the download number; other sent messages are
            // answered with 0.
            return m == ToAdapter::kFetchEntity ? nextDownload++ : 0u;
        };
        l.postToAdapter = [this](uint32_t m, uint32_t w, uint32_t p)
        {
            posted.push_back({m, w, p});
            return true;
        };
        l.copyToAdapter = [this](uint32_t, const uint8_t* pb, uint32_t cb)
        {
            // Keeps its own copy of the bytes, so a test can decode them after the call has
            // returned.
            copies.emplace_back(pb, pb + cb);
            return 1u;
        };
        l.clientCreateComplete = [this](uint32_t w, uint32_t p) { client.push_back({0, w, p}); };
        l.clientActivate = [this](uint32_t w, uint32_t p) { client.push_back({1, w, p}); };
        return l;
    }
    uint32_t Create(const std::string& url) { return entities.CreateEntity(atoms.AddAtom(url)); }
    void Ready(uint32_t h, const std::string& path) { entities.EntityFileReady(atoms.AddAtom(path), h); }
    size_t Fetches() const
    {
        size_t n = 0;
        for (const Sent& s : sent)
            n += s.message == ToAdapter::kFetchEntity;
        return n;
    }
    // Builds the expected completion: the result in wParam, with 0 for success, and the entity's
    // handle in lParam.
    static Sent Completion(uint32_t r, uint32_t h) { return {ToAdapter::kCreateEntityComplete, r, h}; }
};

TEST_F(EntityFixture, OneFetchServesEveryRequestForTheUrl)
{
    const uint32_t a = Create("http://x/e.zem");
    const uint32_t b = Create("http://x/e.zem");
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    // The second request finds the fetch already running and waits on it instead of starting
    // another.
    ASSERT_EQ(Fetches(), 1u);
    // The fetch carries the first requester's handle, and the arrival is reported under that same
    // handle.
    EXPECT_EQ(sent[0].lParam, a);
    EXPECT_EQ(entities.RequestState(b), EvxRequestState::kWaiting);
    EXPECT_TRUE(posted.empty());

    Ready(a, "/dl/e.zem");
    // One arrival completes both requests, in the order they were created.
    EXPECT_EQ(posted, (std::vector<Sent>{Completion(0, a), Completion(0, b)}));
    EXPECT_EQ(client, (std::vector<Sent>{{0, 0, a}, {0, 0, b}}));
    EXPECT_EQ(entities.RequestState(a), EvxRequestState::kLoaded);
    EXPECT_EQ(entities.RequestState(b), EvxRequestState::kLoaded);
    EXPECT_EQ(entities.FileState("http://x/e.zem"), EvxEntityFileState::kAvailable);

    // After arrival: loaded at once, no new fetch.
    posted.clear();
    // The file record remembers the delivered path, so this request is loaded and completed inside
    // CreateEntity, with no Ready call.
    const uint32_t c = Create("http://x/e.zem");
    EXPECT_EQ(Fetches(), 1u);
    EXPECT_EQ(posted, (std::vector<Sent>{Completion(0, c)}));
    EXPECT_EQ(world.loads.back(), std::make_pair(std::string("/dl/e.zem"), c));
    // Counts the requests on the file: a, b and c.
    EXPECT_EQ(entities.FileCount("http://x/e.zem"), 3);
}

TEST_F(EntityFixture, DeletingTheRequesterBeforeArrivalTellsNothingAndLoadsNothingForIt)
{
    // With another request on the file, the arrival still serves that one.
    const uint32_t a = Create("u");
    const uint32_t b = Create("u");
    // The running fetch names a, so its record has to stay until the arrival; otherwise the
    // arrival could not be matched to the file b is waiting for.
    entities.DeleteEntity(a);
    EXPECT_EQ(entities.RequestState(a), EvxRequestState::kDeletedWhileFetching);
    EXPECT_TRUE(posted.empty());
    Ready(a, "/dl/u");
    EXPECT_EQ(posted, (std::vector<Sent>{Completion(0, b)}));
    ASSERT_EQ(world.loads.size(), 1u);
    EXPECT_EQ(world.loads[0].second, b);
    // With the arrival handled, the kept record has done its work and goes, leaving b as the one
    // request on the file.
    EXPECT_FALSE(entities.RequestState(a).has_value());
    EXPECT_EQ(entities.FileCount("u"), 1);
}

TEST_F(EntityFixture, DeletingTheLastRequestOfAFetchReleasesTheDownload)
{
    const uint32_t a = Create("u");
    const uint32_t b = Create("u");
    // b only waits, so the fetch goes on for a. Deleting a then leaves nobody to serve, and
    // download 7 is released.
    entities.DeleteEntity(b);
    entities.DeleteEntity(a);
    EXPECT_EQ(posted, (std::vector<Sent>{{ToAdapter::kReleaseEntityFile, 0, 7}}));
    EXPECT_EQ(entities.RequestCount(), 0u);
    EXPECT_EQ(entities.FileRecordCount(), 0u);
    // A late arrival for the freed request does nothing.
    Ready(a, "/dl/u");
    EXPECT_TRUE(world.loads.empty());
    // The URL is fetched afresh.
    Create("u");
    // The file record went with its last request, so nothing remembers the URL and a second fetch
    // starts.
    EXPECT_EQ(Fetches(), 2u);
}

TEST_F(EntityFixture, DeletedRequesterWithTheWaiterGoneToo)
{
    const uint32_t a = Create("u");
    const uint32_t b = Create("u");
    entities.DeleteEntity(a);
    // The reverse order of the test before: a is already deleted but kept for b's sake. Once b
    // goes as well, both records, the file record and the download must all go, with a single
    // release.
    entities.DeleteEntity(b);
    EXPECT_EQ(posted, (std::vector<Sent>{{ToAdapter::kReleaseEntityFile, 0, 7}}));
    EXPECT_EQ(entities.RequestCount(), 0u);
    EXPECT_EQ(entities.FileRecordCount(), 0u);
}

TEST_F(EntityFixture, AFailedFetchCompletesEveryRequestOnTheFile)
{
    const uint32_t a = Create("u");
    const uint32_t b = Create("u");
    // The reason 5 is reported for the waiting request too, not just for the one named in the
    // failure.
    entities.EntityFetchFailed(5, a);
    EXPECT_EQ(posted, (std::vector<Sent>{Completion(5, a), Completion(5, b)}));
    EXPECT_EQ(entities.RequestState(b), EvxRequestState::kFailed);
    EXPECT_EQ(entities.FileState("u"), EvxEntityFileState::kFailed);
    posted.clear();
    // The failed file record still exists, so a new request fails at once with 1, not with the
    // earlier reason 5, and no second fetch is tried.
    const uint32_t c = Create("u");
    EXPECT_EQ(posted, (std::vector<Sent>{Completion(1, c)}));
    EXPECT_EQ(Fetches(), 1u);
}

TEST_F(EntityFixture, ALoadFailureCompletesWithOneAndStaysUntilDeleted)
{
    // The failure is keyed on the delivered path, since that is what LoadEntityFile receives, not
    // the URL.
    world.badFiles.insert("/dl/bad");
    const uint32_t a = Create("u");
    Ready(a, "/dl/bad");
    EXPECT_EQ(posted, (std::vector<Sent>{Completion(1, a)}));
    EXPECT_EQ(entities.RequestState(a), EvxRequestState::kFailed);
    entities.DeleteEntity(a);
    EXPECT_FALSE(entities.RequestState(a).has_value());
    // The failed request never had an object, so deleting it must not unload anything.
    EXPECT_TRUE(world.unloads.empty());
}

TEST_F(EntityFixture, DeletingALoadedEntityUnloadsItsTree)
{
    const uint32_t a = Create("u");
    Ready(a, "/dl/u");
    // Read before the deletion, since the request and its object number are gone afterwards.
    const int32_t o = entities.RequestObject(a);
    entities.DeleteEntity(a);
    EXPECT_EQ(world.unloads, std::vector<int32_t>{o});
    EXPECT_EQ(entities.RequestCount(), 0u);
    // Twice, or a handle never given out: nothing.
    entities.DeleteEntity(a);
    entities.DeleteEntity(0);
    entities.DeleteEntity(0xDEADBEEF);
    EXPECT_EQ(world.unloads.size(), 1u);
}

TEST_F(EntityFixture, PackedFilesAreUnpackedAndOnlyOwnFilesDeleted)
{
    world.packedFiles = {"/own/p.kvw", "/dl/q.kvw"};
    const uint32_t a = Create("p");
    // The path becomes "/own/p.kvw.unpacked", that file is loaded, and the delivered original is
    // removed at once because it starts with "/own/".
    Ready(a, "/own/p.kvw");
    const uint32_t b = Create("q");
    // Also unpacked, but the delivered file lies outside "/own/" and stays.
    Ready(b, "/dl/q.kvw");
    const uint32_t c = Create("r");
    Ready(c, "/elsewhere/r.zem");
    const uint32_t d = Create("s");
    Ready(d, "/own/s.zem");
    EXPECT_EQ(world.loads[0].first, "/own/p.kvw.unpacked");
    // The delivered packed file goes only when it lies in the player's folder.
    EXPECT_EQ(world.removed, std::vector<std::string>{"/own/p.kvw"});
    // Files go newest first: the player's own s.zem, then the two unpacked files. An unpacked file
    // is removed wherever it lies, as the one in "/dl/" shows, while "/elsewhere/r.zem" is left
    // alone.
    entities.Close();
    EXPECT_EQ(world.removed, (std::vector<std::string>{"/own/p.kvw", "/own/s.zem", "/dl/q.kvw.unpacked",
                                                       "/own/p.kvw.unpacked"}));
}

TEST_F(EntityFixture, ACorruptPackedFileLeavesTheRequestPending)
{
    world.corruptFiles.insert("/dl/c");
    const uint32_t a = Create("u");
    Ready(a, "/dl/c");
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(entities.RequestState(a), EvxRequestState::kFetchRequested);
}

TEST_F(EntityFixture, ClosingReleasesRunningFetches)
{
    Create("u");
    Create("v");
    entities.Close();
    // The later fetch, number 8, is released before the earlier one, number 7.
    EXPECT_EQ(posted, (std::vector<Sent>{{ToAdapter::kReleaseEntityFile, 0, 8},
                                         {ToAdapter::kReleaseEntityFile, 0, 7}}));
}

TEST_F(EntityFixture, ShowStateAndGesture)
{
    const uint32_t a = Create("u");
    // A request without an object answers 0, the same as a hidden entity, so the caller cannot
    // tell the two apart by this value.
    EXPECT_EQ(entities.GetEntityShowState(a), 0u); // not loaded yet
    Ready(a, "/dl/u");
    const int32_t o = entities.RequestObject(a);
    EXPECT_EQ(entities.GetEntityShowState(a), 0u); // loaded hidden
    entities.SetEntityShowState(a, true);
    // Showing clears bit 31 of 0x80000000, which leaves 0; hiding sets it again.
    EXPECT_EQ(world.objects[o].state, 0u);
    EXPECT_EQ(entities.GetEntityShowState(a), 1u);
    entities.SetEntityShowState(a, false);
    EXPECT_EQ(world.objects[o].state, 0x80000000u);
    // The handle travels in wParam and the gesture in lParam.
    EXPECT_EQ(entities.Handle(ToPlayer::kDoEntityGesture, a, 12, nullptr), 0u);
    EXPECT_EQ(world.objects[o].gesture, 12);
    // An object without an entity record is left alone.
    world.objects[o].entity = false;
    entities.DoEntityGesture(a, 3);
    EXPECT_EQ(world.objects[o].gesture, 12);
}

TEST_F(EntityFixture, NamesAreCutTo63Characters)
{
    const uint32_t a = Create("u");
    Ready(a, "/dl/u");
    const std::string strLong(100, 'n');
    // The name arrives as an atom in lParam, and 100 characters are cut to 63, which leaves room
    // for a terminating zero in a 64-byte field.
    entities.Handle(ToPlayer::kSetEntityName, a, atoms.AddAtom(strLong), nullptr);
    EXPECT_EQ(world.objects[entities.RequestObject(a)].name, std::string(63, 'n'));
}

TEST_F(EntityFixture, PositionsTravelInDegrees)
{
    const uint32_t a = Create("u");
    Ready(a, "/dl/u");
    const int32_t o = entities.RequestObject(a);
    world.objects[o].pos = {10, -20, 30};
    // A full turn is 65536 units: 0x4000 is 16384, or 90 degrees. 0xC000 is read as a signed
    // -16384, so it gives -90 rather than 270.
    world.objects[o].rot = {0x4000, 0xC000, 0};
    // Here the handle is in lParam. The reply 1 reports success only; the position itself arrives
    // as a copied record.
    EXPECT_EQ(entities.Handle(ToPlayer::kGetEntityPosition, 0, a, nullptr), 1u);
    ASSERT_EQ(copies.size(), 1u);
    const auto rec = DecodeEntityPositionRecord(copies[0].data(), uint32_t(copies[0].size()));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->hEntity, a);
    EXPECT_EQ(rec->x, 10);
    EXPECT_EQ(rec->y, -20);
    EXPECT_FLOAT_EQ(rec->rx, 90.0f);
    EXPECT_FLOAT_EQ(rec->ry, -90.0f);

    SvxEntityPositionRecord set{a, 1, 2, 3, 45.0f, 180.0f, -90.0f};
    const auto bytes = EncodeEntityPositionRecord(set);
    const SvxCopyData copy{CopyKind::kSetEntityPosition, kEntityPositionRecordSize, bytes.data()};
    EXPECT_EQ(entities.Handle(WM_COPYDATA, 0, 0, &copy), 1u);
    EXPECT_EQ(world.objects[o].pos, (std::array<int32_t, 3>{1, 2, 3}));
    // The way back: 45 degrees is 8192 units, or 0x2000; 180 gives 0x8000; and -90 wraps to
    // 0xC000.
    EXPECT_EQ(world.objects[o].rot, (std::array<uint16_t, 3>{0x2000, 0x8000, 0xC000}));
    // A short record, or a handle that names nothing, changes nothing.
    const SvxCopyData shortCopy{CopyKind::kSetEntityPosition, 8, bytes.data()};
    EXPECT_EQ(entities.Handle(WM_COPYDATA, 0, 0, &shortCopy), 0u);
    EXPECT_EQ(entities.Handle(ToPlayer::kGetEntityPosition, 0, a + 1000, nullptr), 0u);
    // The failed query must not send a record either, so the count is still that of the first one.
    EXPECT_EQ(copies.size(), 1u);
}

TEST_F(EntityFixture, ActivationWalksUpToTheEntityAndReportsMaskedBits)
{
    const uint32_t a = Create("u");
    Ready(a, "/dl/u");
    const int32_t root = entities.RequestObject(a);
    world.objects[root].trigger = 0x0001;
    // A child of the loaded root whose trigger bits are 1, 2 and 8. Asked for 0x0104, it matches
    // on bits 2 and 8.
    world.objects[5] = Obj{root, 0, 0x0106, {}, true, {}, false, 0, {}, 0};
    // The walk starts at this child of 5. Its bit 4 is outside the mask, so it adds nothing to the
    // report.
    world.objects[6] = Obj{5, 0, 0x0010, {}, true, {}, false, 0, {}, 0};
    entities.ReportEntityActivation(6, 0x0104);
    // Each matching bit is a message of its own carrying the bit's position, lowest first: 0x0004
    // gives 2, then 0x0100 gives 8. The handle is that of the entity record found at the root.
    EXPECT_EQ(sent.back(), (Sent{ToAdapter::kActivateEntity, 8, a}));
    EXPECT_EQ(sent[sent.size() - 2], (Sent{ToAdapter::kActivateEntity, 2, a}));
    EXPECT_EQ(client, (std::vector<Sent>{{0, 0, a}, {1, 2, a}, {1, 8, a}}));
    // The reported bits are cleared on the way, the others kept.
    EXPECT_EQ(world.objects[5].trigger, 0x0002);
    EXPECT_EQ(world.objects[6].trigger, 0x0010);

    // Without an entity record up to the root, nothing is reported.
    const size_t n = sent.size();
    // A root with a matching bit but no entity record, so there is no handle to report it under.
    world.objects[7] = Obj{-1, 0, 0x0004, {}, true, {}, false, 0, {}, 0};
    entities.ReportEntityActivation(7, 0x0004);
    EXPECT_EQ(sent.size(), n);
}

TEST_F(EntityFixture, AParentCycleEndsTheWalk)
{
    // Objects 1 and 2 are each other's parent, so the walk never meets a -1 and must stop by
    // itself. Neither has an entity record, so nothing may be sent.
    world.objects[1] = Obj{2, 0, 1, {}, true, {}, false, 0, {}, 0};
    world.objects[2] = Obj{1, 0, 1, {}, true, {}, false, 0, {}, 0};
    entities.ReportEntityActivation(1, 1);
    EXPECT_TRUE(sent.empty());
}

} // namespace
} // namespace Quillomere
