// Fuzz target of the world-state handlers: a damaged name table and property table, axis exponents, and a run
// of messages and WM_COPYDATA payloads, all from the input, against the fixture world. Nothing may crash,
// read or write outside the tables, hang, or leave the colour-set mappings behind.
#include "Bus/mapping.h"
#include "Protocol/handlers.h"
#include "Protocol/tests/world_fixture.h"

#include <cstdlib>

namespace
{
using namespace Quillomere;

// The input read from the front; zeros once it runs out.
struct Reader
{
    const uint8_t* pb;
    size_t cb;
    bool Empty() const { return cb == 0; }
    uint8_t U8()
    {
        if (cb == 0)
            return 0;
        --cb;
        return *pb++;
    }
    uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
    uint32_t U32() { return U16() | static_cast<uint32_t>(U16()) << 16; }
    std::vector<uint8_t> Bytes(size_t n)
    {
        n = std::min(n, cb);
        std::vector<uint8_t> out(pb, pb + n);
        pb += n;
        cb -= n;
        return out;
    }
};

// Message numbers the handlers know, and a few they do not.
constexpr uint32_t kMessages[] = {0x400, 0x401, 0x402, 0x403, 0x404,       0x405,      0x406,   0x407,
                                  0x408, 0x40a, 0x40b, 0x40c, 0x40d,       0x40e,      0x411,   0x412,
                                  0x413, 0x414, 0x421, 0x422, 0x423,       0x424,      0x425,   0x426,
                                  0x427, 0x428, 0x42a, 0x42b, WM_COPYDATA, WM_KEYDOWN, WM_KEYUP};
const char* const kNames[] = {"Door", "Lamp", "power", "label", "glow", "lit", "7", "Ghost", "a longer text"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    Reader in{pData, cBytes};
    FixtureWorld w;
    BuildStandardWorld(w);
    // The first bytes may replace the name table and object 12's property table with damaged ones.
    if (in.U8() & 1)
        w.names = in.Bytes(in.U16() % 512);
    if (in.U8() & 1)
        w.properties[12] = in.Bytes(in.U16() % 512);
    for (auto& axis : w.axes)
        axis.scaleExponent = static_cast<int8_t>(in.U8());

    CvxMessageBus atoms;
    uint16_t aAtoms[std::size(kNames)];
    for (size_t i = 0; i < std::size(kNames); ++i)
        aAtoms[i] = atoms.AddAtom(kNames[i]);
    SvxFrameHooks hooks;
    hooks.repaintMovementBar = [] {};
    hooks.postQuit = [] {};
    CvxWorldStateHandlers handlers(w, atoms, hooks);
    const auto atom = [&](uint8_t b) -> uint32_t
    { return b < 0xF0 ? aAtoms[b % std::size(aAtoms)] : kAtomFirst + b; };

    for (int cMessages = 0; !in.Empty() && cMessages < 64; ++cMessages)
    {
        const uint32_t message = kMessages[in.U8() % std::size(kMessages)];
        const uint8_t shape = in.U8();
        uint32_t wParam = in.U32();
        uint32_t lParam = in.U32();
        // Atoms and atom pairs that name real entries most of the time.
        if (shape & 1)
            wParam = atom(static_cast<uint8_t>(wParam)) | atom(static_cast<uint8_t>(wParam >> 8)) << 16;
        if (shape & 2)
            lParam = atom(static_cast<uint8_t>(lParam));
        if (message == WM_COPYDATA)
        {
            const std::vector<uint8_t> payload = in.Bytes(in.U8() % 40);
            const SvxCopyData copy{in.U8() % 8u, static_cast<uint32_t>(payload.size()), payload.data()};
            handlers.Handle(message, wParam, lParam, payload.empty() && (shape & 4) ? nullptr : &copy);
            continue;
        }
        const uint32_t uResult = handlers.Handle(message, wParam, lParam, nullptr).value_or(0);
        if (message == ToPlayer::kGetColourSet)
            CvxNamedMapping::Remove(ColourSetMappingName(lParam));
        // An atom answered to the caller is the caller's to delete.
        if (message == ToPlayer::kGetStringProperty && uResult)
            atoms.DeleteAtom(static_cast<uint16_t>(uResult));
    }
    // The movement commands queued stay within their cap.
    for (const auto& [word, value] : w.queued)
        if (value <= 0 || value > 0x7FFF)
            std::abort();
    return 0;
}
