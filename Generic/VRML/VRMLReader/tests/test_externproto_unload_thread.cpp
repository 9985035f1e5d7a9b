// The reader module going while EXTERNPROTO loads are pending: it waits for them, and withdraws those that do
// not end in time, so that no fetch calls into its code afterwards.
#include "VRMLReader/tests/externproto_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

namespace Quillomere::Test
{
namespace
{

// A diagnostic stream that hands each line to a function.
class CvxLineStream : private std::streambuf, public std::ostream
{
public:
    explicit CvxLineStream(std::function<void(const std::string&)> fnLine)
        : std::ostream(static_cast<std::streambuf*>(this)), m_fnLine(std::move(fnLine))
    {
        CvxCore::SetDiagnosticStream(this);
    }
    CvxLineStream(const CvxLineStream&) = delete;
    CvxLineStream& operator=(const CvxLineStream&) = delete;
    ~CvxLineStream() override { CvxCore::SetDiagnosticStream(nullptr); }

private:
    int overflow(int c) override
    {
        if (c == '\n')
        {
            m_fnLine(m_strLine);
            m_strLine.clear();
        }
        else if (c != std::char_traits<char>::eof())
            m_strLine.push_back(static_cast<char>(c));
        return 0;
    }

    std::function<void(const std::string&)> m_fnLine;
    std::string m_strLine;
};

class ExternProtoUnloading : public ExternProtoLoading
{
protected:
    // A file with an instance of E from lib.wrl, read while the library's fetch is held back.
    CvxWorld& ReadWhileHeld()
    {
        Write("lib.wrl", kLibrary);
        CvxWorld& world = ReadOnly("main.wrl", std::string("#VRML V2.0 utf8\n") + kDeclaration +
                                                   "\"lib.wrl#E\"\nDEF e E { }\n");
        EXPECT_TRUE(m_gate.WaitFetches(1));
        return world;
    }

    CvxFetchGate m_gate{"lib.wrl", true};
};

TEST_F(ExternProtoUnloading, TheReaderGoingWaitsForAPendingLoadToBind)
{
    CvxWorld& world = ReadWhileHeld();
    // The library arrives only once the module has begun to wait for it.
    const CvxLineStream diagnostics(
        [&](const std::string& strLine)
        {
            if (strLine.find("EXTERNPROTO loads before the VRML reader goes") != std::string::npos)
                m_gate.Open();
        });
    m_pModule->ReleaseResources();
    // Nothing of the load is left to run: the definition is bound and the handler gone.
    EXPECT_TRUE(fBound(world));
    EXPECT_EQ(CvxPendingLoads::cPending(world.ID()), 0);
    EXPECT_TRUE(CvxExternProtoList::Instance().WaitAndCollect(0));
    EXPECT_TRUE(ErrorMessages().empty()) << ErrorMessages()[0];
}

TEST_F(ExternProtoUnloading, ALoadThatDoesNotEndInTimeIsWithdrawnWhenTheReaderGoes)
{
    CvxWorld& world = ReadWhileHeld();
    // The fetch stays held for the whole wait.
    EXPECT_TRUE(CvxExternProtoList::Instance().Shutdown(100));
    EXPECT_EQ(
        ErrorMessages(),
        std::vector<std::string>{"EXTERNPROTO loading withdrawn as the VRML reader is unloaded : lib.wrl#E"});
    // The load was given up: the world waits for nothing, and the stub stays the prototype.
    EXPECT_EQ(CvxPendingLoads::cPending(world.ID()), 0);
    EXPECT_FALSE(fBound(world));
    ASSERT_NE(Proto(world, u"E"), nullptr);
    // When the library arrives now, nobody is told: the handler is gone.
    m_gate.Open();
}

} // namespace
} // namespace Quillomere::Test
