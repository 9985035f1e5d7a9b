// Fuzz target of the DDE server's command texts: random texts run against the test player. Nothing may
// crash, hang, read past the text or let the reply grow past its bound.
#include "Dde/ddecommands.h"
#include "Dde/tests/ddeworld.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pb, size_t cb)
{
    using namespace Quillomere;
    DdeWorld world;
    CvxDdeCommands commands(world);
    commands.Execute(std::string_view(reinterpret_cast<const char*>(pb), cb));
    if (commands.Reply().size() > kDdeReplyMax)
        std::abort();
    return 0;
}
