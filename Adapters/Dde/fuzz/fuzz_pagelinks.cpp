// Fuzz target of page links and the browser's argument texts: the input, read as a link, runs against two
// launched players, and as an argument text is scanned with a signature taken from its first byte, built
// again and scanned back. Nothing may crash, read past the text, post to a window the relay does not know,
// or lose a text on the way round.
#include "Dde/ddeargs.h"
#include "Dde/pagelinks.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb, size_t cb)
{
    using namespace Quillomere;
    const std::string_view text(reinterpret_cast<const char*>(pb), cb);
    CvxMessageBus atoms;
    CvxPageLinkRelay relay(atoms,
                           [](uint32_t hwnd, uint32_t, uint32_t, uint32_t)
                           {
                               if (hwnd != 11 && hwnd != 22)
                                   std::abort();
                               return true;
                           });
    relay.AddFrame(11, "castle");
    relay.AddFrame(22, "Tower");
    relay.RunPageCommands(text);
    relay.RunPageCommands(std::string(kPageLinkPrefix) + std::string(text));

    static const char* const kSignatures[] = {
        "QCS,QCS,DW,DW,QCS,QCS,CS", "QCS,DW,DW", "DW,QCS,DW", "DW,DW,DW,DW,DW,DW",
        "QCS,QCS,QCS,DW",           "CS,DW",     "BL,QCS"};
    const std::string_view strSignature = kSignatures[cb == 0 ? 0 : pb[0] % std::size(kSignatures)];
    for (const char quote : {'"', '\''})
    {
        const std::vector<SvxDdeValue> a = ScanArgumentText(strSignature, text, quote);
        // A text with neither a quote nor a comma nor a trailing backslash comes back unchanged.
        std::vector<SvxDdeArg> aArgs;
        for (const SvxDdeValue& v : a)
            aArgs.push_back(v.str.find_first_of(std::string(",\\") + quote) == std::string::npos &&
                                    !v.str.empty()
                                ? SvxDdeArg::Text(v.str)
                                : SvxDdeArg::Text("x"));
        const std::string rebuilt = BuildArgumentText("QCS,QCS,QCS,QCS,QCS,QCS,QCS", aArgs, quote);
        const std::vector<SvxDdeValue> b = ScanArgumentText("QCS,QCS,QCS,QCS,QCS,QCS,QCS", rebuilt, quote);
        for (size_t i = 0; i < aArgs.size(); ++i)
            if (b[i].str != aArgs[i].str)
                std::abort();
    }
    ReadReplyData(strSignature, text);
    return 0;
}
