// The control's library as a server: its registration records in a settings store of the test's own, their
// removal, the failures' codes, and the class factory and registration entry a host loads it through.
#include "Control/tembraxlib.h"
#include "Control/zemserver.h"
#include "Controls/control.h"
#include "Controls/factory.h"
#include "Controls/headlesshost.h"
#include "Controls/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Quillomere;

namespace
{
// Gives each test a new folder below /tmp for its settings stores, so nothing is written to the
// user's own registrations and no test sees the keys of another.
class ServerTest : public ::testing::Test
{
protected:
    ServerTest()
    {
        // mkdtemp writes the chosen name over the X characters, so the template has to be a
        // writable array and not a literal.
        char szDir[] = "/tmp/zemctl-server-XXXXXX";
        EXPECT_NE(mkdtemp(szDir), nullptr);
        m_strDir = szDir;
    }
    ~ServerTest() override
    {
        // The overload with an error code does not throw on a failed removal, which in a
        // destructor would end the process.
        std::error_code ec;
        std::filesystem::remove_all(m_strDir, ec);
    }
    std::string m_strDir;
};

// The backslash separates key levels, and the checks append the names of the subkeys to this text.
const std::string kClass = "CLSID\\" + std::string(kTembraxClassId);
} // namespace

TEST_F(ServerTest, RegistrationWritesTheClassCategoriesAndFileTypes)
{
    CvxSettingsStore store(m_strDir + "/classes");
    // Keys an earlier registration left, which the file-type step removes.
    ASSERT_TRUE(store.SetValue(kClass + "\\Insertable", "@", ""));
    ASSERT_TRUE(store.SetValue("Zaridid_Uzizuz\\DocObject", "@", ""));
    ASSERT_EQ(ZemRegisterServer(store, "zemctl.so"), kSOk);

    struct Entry
    {
        std::string strKey, strName, strValue;
    };
    // The numeric status is stored as decimal text: 0x20191 is written as "131473". The file types
    // have keys of their own outside the class, which is why they can outlive it.
    const Entry aEntries[] = {
        {kClass, "@", "Quillomere Tembrax"},
        {kClass + "\\InprocServer32", "@", "zemctl.so"},
        {kClass + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {kClass + "\\ProgID", "@", "Zaridid_Uzizuz"},
        {kClass + "\\MiscStatus\\1", "@", std::to_string(0x20191)},
        {kClass + "\\ToolboxBitmap32", "@", "zemctl.so, 201"},
        {kClass + "\\TypeLib", "@", std::string(kTembraxTypeLibraryId)},
        {"Zaridid_Uzizuz\\CLSID", "@", std::string(kTembraxClassId)},
        {"TypeLib\\" + std::string(kTembraxTypeLibraryId) + "\\1.0", "@", "Quillomere Tembrax"},
        {"Component Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "409",
         "Controls that are safely scriptable"},
        {"Component Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}", "409",
         "Controls safely initializable from persistent data"},
        {kClass + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "@", ""},
        {kClass + "\\EnableFullPage\\.JKW", "@", ""},
        {".ZEM", "@", "Zaridid_Uzizuz"},
        {".KVW", "Content Type", "x-world/x-kvw"},
        {".JKW", "Content Type", "x-world/x-kvw"},
        {"MIME\\Database\\Content Type\\x-world\\x-kvw", "Extension", ".KVW"},
        {"MIME\\Database\\Content Type\\x-world\\x-kvw", "CLSID", std::string(kTembraxClassId)},
    };
    for (const Entry& e : aEntries)
        EXPECT_EQ(store.GetValue(e.strKey, e.strName).value_or("<none>"), e.strValue)
            << e.strKey << " " << e.strName;
    EXPECT_FALSE(store.KeyExists(kClass + "\\Insertable"));
    EXPECT_FALSE(store.KeyExists("Zaridid_Uzizuz\\DocObject"));

    // Unregistering removes the library and the class; the categories and file types stay.
    ASSERT_EQ(ZemUnregisterServer(store), kSOk);
    EXPECT_FALSE(store.KeyExists(kClass));
    EXPECT_FALSE(store.KeyExists("Zaridid_Uzizuz"));
    EXPECT_FALSE(store.KeyExists("TypeLib\\" + std::string(kTembraxTypeLibraryId)));
    EXPECT_EQ(store.GetValue(".KVW", "Content Type").value_or(""), "x-world/x-kvw");
}

TEST_F(ServerTest, FailuresAnswerTheSelfRegistrationCodes)
{
    // The second argument opens the store read-only, so the first write fails. The type library is
    // written first, hence its code.
    CvxSettingsStore readOnly(m_strDir + "/ro", true);
    EXPECT_EQ(ZemRegisterServer(readOnly, "zemctl.so"), kSelfRegTypeLibFailed);
    CvxSettingsStore store(m_strDir + "/classes");
    // A library name with a path in it is refused at the type library step as well, although this
    // store can be written.
    EXPECT_EQ(ZemRegisterServer(store, "../elsewhere/zemctl.so"), kSelfRegTypeLibFailed);
    // A file where the class keys go: the type library is written, the class is not.
    std::filesystem::create_directories(m_strDir + "/classes");
    // The temporary stream closes at the end of the statement, so the blocking file exists before
    // the next registration runs.
    std::ofstream(m_strDir + "/classes/CLSID") << "in the way";
    EXPECT_EQ(ZemRegisterServer(store, "zemctl.so"), kSelfRegClassFailed);
    // The codes have their top bit set and are negative as signed numbers, so they are compared as
    // unsigned.
    EXPECT_EQ(static_cast<uint32_t>(kSelfRegTypeLibFailed), 0x80040200u);
    EXPECT_EQ(static_cast<uint32_t>(kSelfRegClassFailed), 0x80040201u);
}

TEST_F(ServerTest, HostsCreateTheControlFromTheLibrary)
{
    CvxClassRegistry registry;
    CvxControlLibrary library;
    std::string strError;
    ASSERT_TRUE(library.Load(ZEMCTL_LIBRARY, registry, strError)) << strError;
    SvxClassId clsid;
    ASSERT_TRUE(registry.ClassIdOfProgId("Zaridid_Uzizuz", clsid));
    EXPECT_EQ(clsid, TembraxClassId());

    CvxServerLibrary server;
    ASSERT_TRUE(server.Load(ZEMCTL_LIBRARY, strError)) << strError;
    // A class the library does not serve gives null, not an object that fails later.
    EXPECT_EQ(server.GetClassObject(*SvxClassId::Parse("{00000000-0000-0000-0000-000000000001}")), nullptr);
    {
        // The inner scope ends the control's life before the library is unloaded. The control is
        // declared after its host and so goes first. While it exists its code is in use and
        // CanUnloadNow must be false.
        CvxHeadlessHost host;
        auto pControl = server.CreateControl(TembraxClassId(), host);
        ASSERT_NE(pControl, nullptr);
        EXPECT_FALSE(server.CanUnloadNow());
        EXPECT_EQ(pControl->Description().strName, u"ITembrax");
        EXPECT_EQ(pControl->Events().Description().strName, u"ITembraxEvents");
        CvxVariant v;
        ASSERT_EQ(pControl->GetProperty(evxTxReadyState, v), evxDispOk);
        // A new control is in ready state 1. It reaches 4 through a ready player, or through Start
        // outside user mode.
        EXPECT_EQ(v.AsLong(), 1);
        ASSERT_EQ(pControl->GetProperty(evxTxBarForegroundVal, v), evxDispOk);
        EXPECT_EQ(v.AsDouble(), 8.0);
    }
    EXPECT_TRUE(server.CanUnloadNow());
    EXPECT_TRUE(server.Unload());
    library.Unload();

    const SvxTypeLibrary& lib = TembraxTypeLibrary();
    EXPECT_EQ(lib.strName, u"TembraxLib");
    EXPECT_EQ(lib.uLocale, 0x409u);
    // The addresses are compared: the class must refer to the same interface descriptions the
    // accessors return, not to equal copies.
    EXPECT_EQ(lib.apCoClasses[0]->pDefault, &TembraxInterface());
    EXPECT_EQ(lib.apCoClasses[0]->pDefaultSource, &TembraxEventInterface());
    // Twelve properties and 31 methods, matching the cases in the control's OnGetProperty and
    // OnInvoke. A member added there changes this sum.
    EXPECT_EQ(TembraxInterface().aMembers.size(), 12u + 31u);
    EXPECT_EQ(TembraxEventInterface().aMembers.size(), 10u);
}
