// The AudioClip: conversion of written samples (layouts, rates, limits), reading frames with and without
// looping, the duration, the active state by time with the events it raises, properties and copies.
#include "VRMLNodes/tests/anim/anim_fixture.h"

#include "VRMLNodes/audioclip.h"

#include "Core/model/renumber.h"
#include "support/errors.h"

#include <cstdint>
#include <vector>

namespace Quillomere::Test
{
namespace
{

using C = CvxAttrVRMLAudioClip;

// Drives a clip directly, without frame steps: samples go in through WriteSamples and come back
// through GetSamples as packed 32-bit stereo frames, while Update is called with chosen times to
// play the clock. The helpers make a clip with a recorder beside it and unpack what is read. A
// clip takes samples once and remembers that it has started, so most cases that write or play
// begin with a new clip. Events are read from the recorder after an update and compared as text
// with their time.
class AudioClip : public AnimTest
{
protected:
    // Puts the recorder on the same entity as the clip, where it sees the clip's events.
    // m_pRecorder is overwritten by each call, so it belongs to the clip made last.
    C* NewClip()
    {
        auto* pEntity = new CvxEntity(m_pWorld->pentRoot());
        m_pRecorder = new CvxAttrTestRecorder(pEntity);
        m_pRecorder->Watch(SymbolID(u"isActive", u"(i)v"), "isActive", 'i');
        m_pRecorder->Watch(SymbolID(u"duration_changed", u"(d)v"), "duration_changed", 'd');
        return new C(pEntity);
    }
    // A clip holding n frames, frame i being i (left) and -i (right).
    C* ClipOfFrames(int32_t n)
    {
        C* pClip = NewClip();
        std::vector<int16_t> a;
        for (int32_t i = 0; i < n; ++i)
        {
            // Values past 32767 do not fit and wrap, so the contents are plain to read only for
            // short clips; the longer ones here serve for durations and active states.
            a.push_back(static_cast<int16_t>(i));
            a.push_back(static_cast<int16_t>(-i));
        }
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a pointer. The rate and layout are the clip's own, so the frames
        // are stored unconverted.
        EXPECT_EQ(pClip->WriteSamples(nullptr, C::evxStereo16, 22050, a.data(), uint32_t(n), nullptr), 1);
        return pClip;
    }
    static std::vector<uint32_t> AllFrames(C* pClip)
    {
        std::vector<uint32_t> a(size_t(pClip->SampleCount(nullptr)));
        // An empty vector may have a null data pointer, so a clip without frames is not read at
        // all.
        if (!a.empty())
        {
            EXPECT_EQ(pClip->GetSamples(a.data(), 0, int32_t(a.size()), nullptr), int32_t(a.size()));
        }
        return a;
    }
    static std::vector<int32_t> Lefts(const std::vector<uint32_t>& a)
    {
        std::vector<int32_t> ai;
        for (uint32_t u : a)
            ai.push_back(static_cast<int16_t>(u & 0xFFFF));
        // The left channel is the low half, and the cast to int16_t restores its sign: 0xFFFEFFFF
        // gives 0xFFFF, which is -1.
        return ai;
    }
    static void Set(C* pClip, int32_t id, const CvxPropertyValue& value)
    {
        const int32_t path[] = {id, 0};
        pClip->SetPropertyValue(path, value);
    }

    CvxAttrTestRecorder* m_pRecorder = nullptr;
};

uint32_t Frame(int32_t l, int32_t r)
{
    // Each channel passes through uint16_t so that a negative sample does not spread its sign bits
    // over the other half. Frame(-1, -2) is 0xFFFEFFFF; widened straight from int16_t, the left -1
    // would set all 32 bits.
    return uint32_t(uint16_t(int16_t(l))) | (uint32_t(uint16_t(int16_t(r))) << 16);
}

TEST_F(AudioClip, WrittenSamplesBecomeStereo16At22050InEveryLayout)
{
    struct Case
    {
        const char* pszName;
        int32_t iLayout;
        uint32_t uRate;
        std::vector<uint8_t> ab;
        // Counts source frames, not bytes or single samples: the 32 bytes of the 16-bit stereo
        // case at 44100 Hz are 8 frames of 4 bytes.
        uint32_t cFrames;
        // 8-bit samples become (value - 128) * 256, so 138 gives 2560, 0 gives -32768 and 255
        // gives 32512. The frame added between 128 and 138 is half of 2560, which is 1280.
        std::vector<uint32_t> expected;
    };
    // 16-bit samples are written in host order; the test machine is little-endian.
    const Case cases[] = {
        {"8-bit mono at 11025 Hz: every second frame adds half the step, the last repeats",
         C::evxMono8,
         11025,
         {128, 138, 148, 158},
         4,
         {Frame(0, 0), Frame(1280, 1280), Frame(2560, 2560), Frame(3840, 3840), Frame(5120, 5120),
          Frame(6400, 6400), Frame(7680, 7680), Frame(7680, 7680)}},
        {"8-bit stereo at 22050 Hz: each channel centred on 128",
         C::evxStereo8,
         22050,
         {0, 255, 128, 129},
         2,
         {Frame(-32768, 32512), Frame(0, 256)}},
        {"16-bit mono at 22050 Hz: both channels",
         C::evxMono16,
         22050,
         {0x34, 0x12, 0x00, 0x80},
         2,
         {Frame(0x1234, 0x1234), Frame(-32768, -32768)}},
        {"16-bit stereo at 44100 Hz: source frames 0, 2, 4, 6 unchanged",
         C::evxStereo16,
         44100,
         {0,  0, 1,  0, 10, 0, 11, 0, 20, 0, 21, 0, 30, 0, 31, 0,
          40, 0, 41, 0, 50, 0, 51, 0, 60, 0, 61, 0, 70, 0, 71, 0},
         8,
         {Frame(0, 1), Frame(20, 21), Frame(40, 41), Frame(60, 61)}},
        {"16-bit stereo at 22050 Hz: copied",
         C::evxStereo16,
         22050,
         {1, 0, 2, 0, 0xFF, 0xFF, 0xFE, 0xFF},
         2,
         {Frame(1, 2), Frame(-1, -2)}},
        {"an unknown layout: silent frames, data all the same", 7, 22050, {1, 2, 3, 4}, 2, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // A clip that holds data refuses another write, so each case needs its own.
        C* pClip = NewClip();
        EXPECT_EQ(pClip->WriteSamples(nullptr, c.iLayout, c.uRate, c.ab.data(), c.cFrames, nullptr), 1);
        EXPECT_TRUE(pClip->HasData());
        EXPECT_EQ(AllFrames(pClip), c.expected);
    }
}

TEST_F(AudioClip, UpsamplingInterpolatesBetweenSourceFramesAndAnyRateGivesTheFrameCountOfItsLength)
{
    // 8000 Hz: 2.75625 output frames per source frame, the repeats stepping towards the next frame.
    C* pClip = NewClip();
    // Centred on 128 these are 0, 100 and -100, hence the steps of 100 and -200 below.
    const uint8_t ab[] = {128, 228, 28};
    ASSERT_EQ(pClip->WriteSamples(nullptr, C::evxMono8, 8000, ab, 3, nullptr), 1);
    // 3 * 22050 / 8000 is 8.27, and the fraction of a frame is dropped.
    EXPECT_EQ(pClip->SampleCount(nullptr), 8);
    // b = 0.36281 a frame: output frames 1 and 2 add b and 2b of the step 100 (36 and 72), frames 4 and 5 the
    // same shares of the step -200 (-72 and -145), and from source frame 2 on the last frame repeats.
    EXPECT_EQ(Lefts(AllFrames(pClip)), (std::vector<int32_t>{0, 36 * 256, 72 * 256, 100 * 256, 28 * 256,
                                                             -45 * 256, -100 * 256, -100 * 256}));

    struct Case
    {
        uint32_t uRate;
        uint32_t cFrames;
        int32_t cExpected;
    };
    // The count is cFrames * 22050 / rate, rounded down: 101 frames at 44100 Hz give 50.5 and so
    // 50, and 3 frames at 96000 Hz give 0.69 and so none.
    for (const Case& c : {Case{11025, 100, 200}, Case{44100, 101, 50}, Case{88200, 10, 2}, Case{96000, 3, 0}})
    {
        C* pRate = NewClip();
        std::vector<int16_t> a(size_t(c.cFrames), 0);
        pRate->WriteSamples(nullptr, C::evxMono16, c.uRate, a.data(), c.cFrames, nullptr);
        EXPECT_EQ(pRate->SampleCount(nullptr), c.cExpected) << c.uRate << " Hz, " << c.cFrames << " frames";
    }
}

TEST_F(AudioClip, AWriteWithoutARateFramesOrSamplesOrIntoAClipWithDataWritesNothing)
{
    const int16_t a[4] = {1, 2, 3, 4};
    C* pClip = NewClip();
    EXPECT_EQ(pClip->WriteSamples(nullptr, C::evxMono16, 0, a, 4, nullptr), 0);
    EXPECT_EQ(pClip->WriteSamples(nullptr, C::evxMono16, 22050, a, 0, nullptr), 0);
    EXPECT_EQ(pClip->WriteSamples(nullptr, C::evxMono16, 22050, nullptr, 4, nullptr), 0);
    // The three refused writes must leave the clip as it was made, and reading from it must give
    // zero frames.
    EXPECT_FALSE(pClip->HasData());
    EXPECT_EQ(pClip->SampleCount(nullptr), 0);
    EXPECT_EQ(pClip->Duration(nullptr), 0.0f);
    uint32_t u = 0;
    EXPECT_EQ(pClip->GetSamples(&u, 0, 1, nullptr), 0);

    ASSERT_EQ(pClip->WriteSamples(nullptr, C::evxMono16, 22050, a, 4, nullptr), 1);
    // The refused write asks for 2 frames, so the count of 4 checked next shows that the first
    // data was neither replaced nor added to.
    EXPECT_EQ(pClip->WriteSamples(nullptr, C::evxMono16, 22050, a, 2, nullptr), 0);
    EXPECT_EQ(pClip->SampleCount(nullptr), 4);
}

TEST_F(AudioClip, ReadCopiesWithinTheClipAndALoopingClipWrapsOnce)
{
    // The range is half open: Run(90, 100) ends with 99, the last frame of the clip.
    const auto Run = [](int32_t iFrom, int32_t iTo)
    {
        std::vector<int32_t> a;
        for (int32_t i = iFrom; i < iTo; ++i)
            a.push_back(i);
        return a;
    };
    const auto Join = [](std::vector<int32_t> a, const std::vector<int32_t>& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case
    {
        int32_t iLoop;
        int32_t iFirst;
        int32_t cFrames;
        std::vector<int32_t> expected;
    };
    // From frame 90 a request for 20 finds 10 frames before the end; looping adds 0 to 9 from the
    // start, and without looping the read stops there. A first frame outside 0 to 99 gives
    // nothing, even when looping.
    const Case cases[] = {
        {1, 90, 20, Join(Run(90, 100), Run(0, 10))},
        {0, 90, 20, Run(90, 100)},
        {1, 10, 20, Run(10, 30)},
        // From the last frame, then the whole clip once, however many were asked for.
        {1, 99, 250, Join({99}, Run(0, 100))},
        {0, 100, 5, {}},
        {1, 100, 5, {}},
        {1, -1, 5, {}},
        {0, 0, 0, {}},
        {1, 5, -3, {}},
    };
    C* pClip = ClipOfFrames(100);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.iLoop) + " " + std::to_string(c.iFirst) + " " +
                     std::to_string(c.cFrames));
        pClip->SetLoop(c.iLoop, nullptr);
        // 300 slots leave room beyond the longest read of 1 + 100 = 101 frames. The filler cannot
        // be mistaken for a frame, since the left values of this clip run from 0 to 99.
        std::vector<uint32_t> a(300, 0xDEADBEEF);
        const int32_t cRead = pClip->GetSamples(a.data(), c.iFirst, c.cFrames, nullptr);
        // This has to be an ASSERT, because cRead is used as an index right after it.
        ASSERT_EQ(cRead, int32_t(c.expected.size()));
        EXPECT_EQ(a[size_t(cRead)], 0xDEADBEEFu) << "written past the frames read";
        a.resize(size_t(cRead));
        EXPECT_EQ(Lefts(a), c.expected);
    }
}

TEST_F(AudioClip, TheDurationIsTheFrameCountTimesTheFloatFrameLength)
{
    // The floats are compared exactly, so a change in the order or precision of the arithmetic can
    // break this test.
    EXPECT_EQ(ClipOfFrames(44100)->Duration(nullptr), 2.0f);
    EXPECT_EQ(ClipOfFrames(22050)->Duration(nullptr), 1.0f);
    EXPECT_EQ(ClipOfFrames(1)->Duration(nullptr), 1.0f / 22050.0f);
    EXPECT_EQ(NewClip()->Duration(nullptr), 0.0f);
}

TEST_F(AudioClip, UpdateStartsOncePerStartTimeAndEndsAfterTheDurationAndASecond)
{
    C* pClip = ClipOfFrames(22050);
    Set(pClip, C::kPropStartTime, CvxPropertyValueDouble(5.0));
    struct Step
    {
        double dNow;
        int32_t iActive;
        std::vector<std::string> events;
    };
    // The clip lasts 1 second, so the end time is 5 + 1 + 1 = 7. At exactly 7 it is still active;
    // the first update after that ends it and stamps the event with its own time, 7.5. The
    // duration is announced once, by the first update, before the clip starts. At 9 the start time
    // is long past, yet the clip does not start a second time.
    const Step steps[] = {
        {4.0, 0, {"duration_changed 1 @4"}},
        {5.0, 1, {"isActive 1 @5"}},
        {6.9, 1, {}},
        {7.0, 1, {}},
        {7.5, 0, {"isActive 0 @7.5"}},
        {9.0, 0, {}},
    };
    for (const Step& step : steps)
    {
        pClip->Update(step.dNow, nullptr);
        EXPECT_EQ(pClip->IsActive(nullptr), step.iActive) << step.dNow;
        EXPECT_EQ(m_pRecorder->TakeEvents(), step.events) << step.dNow;
        if (step.dNow == 5.0)
        {
            EXPECT_EQ(pClip->EndTime(), 7.0);
        }
    }
    // Writing the start time again lets it play again.
    Set(pClip, C::kPropStartTime, CvxPropertyValueDouble(8.0));
    // This time is earlier than the last update at 9, and the clip starts all the same.
    pClip->Update(8.0, nullptr);
    EXPECT_EQ(pClip->IsActive(nullptr), 1);
    EXPECT_EQ(m_pRecorder->TakeEvents(), (std::vector<std::string>{"isActive 1 @8"}));
}

TEST_F(AudioClip, StopTimeLoopAndBothTimesZeroDecideTheStart)
{
    struct Case
    {
        const char* pszName;
        double dStart;
        double dStop;
        int32_t iLoop;
        std::vector<int32_t> active; // at 1, 3, 5, 30
    };
    // The clip lasts 1 second, so a clip that starts at 3 ends after 5.
    const Case cases[] = {
        {"both 0, not looping: never", 0, 0, 0, {0, 0, 0, 0}},
        {"both 0, looping: at once, for ever", 0, 0, 1, {1, 1, 1, 1}},
        {"a stop time after the start ends it there", 2, 4, 1, {0, 1, 0, 0}},
        {"a stop time already past does not start it", 2, 2.5, 0, {0, 0, 0, 0}},
        {"a stop time before the start is ignored: looping for ever", 2, 1, 1, {0, 1, 1, 1}},
        {"a stop time before the start is ignored: once", 2, 1, 0, {0, 1, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // The started state would carry over from one case to the next, so the clip is made anew.
        C* pClip = ClipOfFrames(22050);
        pClip->SetLoop(c.iLoop, nullptr);
        pClip->SetStartTime(c.dStart, nullptr);
        pClip->SetStopTime(c.dStop, nullptr);
        std::vector<int32_t> active;
        for (double dNow : {1.0, 3.0, 5.0, 30.0})
        {
            // A start is noticed only by an update, and the end counts from that update. With a
            // start time of 2 the clip starts at 3 and ends after 3 + 1 + 1 = 5, so it is still
            // active at 5; counted from 2 it would have ended after 4.
            pClip->Update(dNow, nullptr);
            active.push_back(pClip->IsActive(nullptr));
        }
        EXPECT_EQ(active, c.active);
    }
}

TEST_F(AudioClip, PropertiesReadBackEveryWriteStampsAndACopyKeepsSettingsWithoutData)
{
    C* pClip = ClipOfFrames(10);
    Set(pClip, C::kPropDescription, CvxPropertyValueString(CvxString(u"beep")));
    Set(pClip, C::kPropLoop, CvxPropertyValueInt(1));
    Set(pClip, C::kPropPitch, CvxPropertyValueFloat(2.5f));
    Set(pClip, C::kPropStopTime, CvxPropertyValueDouble(9.0));
    Set(pClip, C::kPropDurationChanged, CvxPropertyValueInt(3));
    Set(pClip, C::kPropIsActive, CvxPropertyValueInt(1));
    // The flag must be set before StartTime is written, or the check that the write clears it
    // would prove nothing.
    pClip->SetStarted(1, nullptr);
    Set(pClip, C::kPropStartTime, CvxPropertyValueDouble(4.0));
    EXPECT_EQ(pClip->Started(nullptr), 0) << "writing StartTime allows a new start";
    const uint32_t uBefore = pClip->LastChange();
    // The change stamp has to move even for ID 99, which is none of the properties read back
    // below.
    Set(pClip, 99, CvxPropertyValueInt(1));
    EXPECT_NE(pClip->LastChange(), uBefore);

    // The type of the value passed in decides what is read. The result refers to that same
    // temporary, which lives until the end of the full expression, so it must be used there and
    // not kept by reference.
    const auto Get = [](C* p, int32_t id, CvxPropertyValue&& value) -> CvxPropertyValue&&
    {
        const int32_t path[] = {id, 0};
        p->GetPropertyValue(path, &value);
        return std::move(value);
    };
    EXPECT_EQ(Get(pClip, C::kPropDescription, CvxPropertyValueString()).String(), CvxString(u"beep"));
    EXPECT_EQ(Get(pClip, C::kPropLoop, CvxPropertyValueInt()).Int(), 1);
    EXPECT_EQ(Get(pClip, C::kPropPitch, CvxPropertyValueFloat()).Float(), 2.5f);
    EXPECT_EQ(Get(pClip, C::kPropStartTime, CvxPropertyValueDouble()).Double(), 4.0);
    EXPECT_EQ(Get(pClip, C::kPropStopTime, CvxPropertyValueDouble()).Double(), 9.0);
    EXPECT_EQ(Get(pClip, C::kPropDurationChanged, CvxPropertyValueInt()).Int(), 3);
    EXPECT_EQ(Get(pClip, C::kPropIsActive, CvxPropertyValueInt()).Int(), 1);

    CvxRenumber renumber;
    auto* pCopy = static_cast<C*>(pClip->Duplicate(renumber));
    EXPECT_EQ(pCopy->Loop(nullptr), 1);
    EXPECT_EQ(pCopy->Pitch(nullptr), 2.5f);
    EXPECT_EQ(pCopy->StartTime(nullptr), 4.0);
    EXPECT_EQ(pCopy->StopTime(nullptr), 9.0);
    // The original was set active above, so the 0 shows that the playing state is not copied along
    // with the settings.
    EXPECT_EQ(pCopy->IsActive(nullptr), 0);
    EXPECT_FALSE(pCopy->HasData());
    EXPECT_EQ(pCopy->SampleCount(nullptr), 0);
    // The copy was not linked to an entity, so the test deletes it itself.
    delete pCopy;
}

TEST_F(AudioClip, AURLWithAnEndingNoReaderTakesIsReportedOnceAndFetchesNothing)
{
    C* pClip = NewClip();
    Set(pClip, C::kPropURL, CvxPropertyValueString(CvxString(u"beep.xyz")));
    pClip->Initialize();
    EXPECT_EQ(CvxCore::arcError().cErrors(), 0) << "a warning, not an error";
    // Comparing the whole list, not just looking for the code, is what proves the single report.
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{10000});
    EXPECT_EQ(ErrorMessages(), std::vector<std::string>{"File \"beep.xyz\" is not a supported format."});
    EXPECT_EQ(pClip->RequestKey(), "");
    EXPECT_EQ(pClip->URL(), CvxString(u"beep.xyz"));
    // The error record is reached through CvxCore and not through the fixture, so the expected
    // warning is cleared before the test ends.
    CvxCore::arcError().Reset();
}

} // namespace
} // namespace Quillomere::Test
