// Natives registered and withdrawn on one thread while other threads verify code that calls natives, or look
// their handlers up as the interpreter does: every verification and every look-up sees whole answers from
// the opcode table and the registry.
#include "Executor/tests/executor_fixture.h"

#include "Executor/opcodes.h"
#include "Executor/verifier.h"

#include <atomic>
#include <functional>
#include <thread>

namespace Quillomere::Test
{
namespace
{

// The image of an assembled program, as properties would set it.
SvxCodeImage ImageOf(const SvxAssembly& assembly)
{
    SvxCodeImage image;
    const std::vector<uint8_t> abCode = assembly.Bytes(1);
    const std::vector<uint8_t> abData = assembly.Bytes(2);
    const std::vector<uint8_t> abPublics = assembly.Bytes(3);
    image.aiCode.SetCount(static_cast<int32_t>(abCode.size() / 4));
    for (int32_t i = 0; i < image.aiCode.Count(); ++i)
        image.aiCode.Data()[i] = ReadLittleEndian32(abCode.data() + 4 * i);
    image.cDataBytes = static_cast<int32_t>(abData.size());
    image.abData.SetCount(4 * SvxCodeImage::DataWords(image.cDataBytes));
    for (size_t i = 0; i < abData.size(); ++i)
        image.abData.Data()[i] = abData[i];
    image.aiPublics.SetCount(static_cast<int32_t>(abPublics.size() / 4));
    for (int32_t i = 0; i < image.aiPublics.Count(); ++i)
        image.aiPublics.Data()[i] = ReadLittleEndian32(abPublics.data() + 4 * i);
    return image;
}

// Runs the reader on three threads while the writer runs on this one; the failures the readers counted.
int32_t FailuresAlongside(const std::function<bool()>& reader, const std::function<void()>& writer)
{
    constexpr int32_t kReaders = 3;
    std::atomic<bool> fStop{false};
    std::atomic<int32_t> cFailures{0};
    std::vector<std::thread> aThreads;
    for (int32_t i = 0; i < kReaders; ++i)
        aThreads.emplace_back(
            [&]
            {
                while (!fStop.load())
                    if (!reader())
                        ++cFailures;
            });
    writer();
    fStop = true;
    for (std::thread& thread : aThreads)
        thread.join();
    return cFailures.load();
}

TEST(OpcodeThreads, VerificationRunsWhileNativesComeAndGo)
{
    const int32_t opcode = RegisterNative("stable@()v");
    ASSERT_GE(opcode, HXLWord::kFirstNative);
    const SvxCodeImage image =
        ImageOf(Assemble("f: function 0 0\nstable@()v\nreturn_v 0\n.data\n.int 0\n.public f ()v f"));

    const int32_t cFailures = FailuresAlongside(
        [&]
        {
            SvxCodeLayout layout;
            CvxString strReason;
            // Natives of the other thread are there or not, never half there.
            const SvxInstruction* p = DescribeOpcode(opcode + 1);
            return CvxCodeVerifier::Verify(image, layout, strReason) &&
                   (p == nullptr || p == &NativeInstruction());
        },
        [&]
        {
            for (int32_t i = 0; i < 2000; ++i)
            {
                const int32_t opcodeChurn = RegisterNative("churn" + std::to_string(i) + "@()v");
                EXPECT_EQ(RemoveNative(opcodeChurn), 1);
            }
        });
    EXPECT_EQ(cFailures, 0);
    EXPECT_EQ(RemoveNative(opcode), 1);
}

void StableNative(CvxExecutorState*) {}
void ChurnNative(CvxExecutorState*) {}

TEST(OpcodeThreads, HandlersAreFoundWithoutALockWhileTheTableGrows)
{
    const int32_t opcode = RegisterNative("stable@(i)v", &StableNative);
    ASSERT_GE(opcode, HXLWord::kFirstNative);
    constexpr int32_t kNatives = 3000;
    const CvxOpcodeTable* pTable = CvxOpcodeTable::pActive();
    std::atomic<int32_t> iNext{0};
    std::vector<int32_t> aiChurn;
    const int32_t cFailures = FailuresAlongside(
        [&]
        {
            // The stable native always, any other either not yet there or whole.
            const PvxNativeFunction pfn = pTable->Handler(opcode + 1 + iNext++ % kNatives);
            return pTable->Handler(opcode) == &StableNative && (pfn == nullptr || pfn == &ChurnNative);
        },
        [&]
        {
            for (int32_t i = 0; i < kNatives; ++i)
                aiChurn.push_back(RegisterNative("grow" + std::to_string(i) + "@()v", &ChurnNative));
        });
    EXPECT_EQ(cFailures, 0);
    // Every handler is where its opcode says, after the table's block was replaced several times.
    for (int32_t opcodeChurn : aiChurn)
        EXPECT_EQ(CvxOpcodeTable::pActive()->Handler(opcodeChurn), &ChurnNative) << opcodeChurn;
    for (int32_t opcodeChurn : aiChurn)
        EXPECT_EQ(RemoveNative(opcodeChurn), 1);
    EXPECT_EQ(CvxOpcodeTable::pActive()->Handler(aiChurn.front()), nullptr);
    EXPECT_EQ(RemoveNative(opcode), 1);
}

} // namespace
} // namespace Quillomere::Test
