// The reader module as the core drives it: its entry points, its three descriptions, the archive's files
// (old extensions, compressed files, missing files), progress reports, and the prototype world with
// vrmlProtosWorld.
#include "VRMLReader/arcvrmlin.h"
#include "VRMLReader/compliance.h"
#include "VRMLReader/vrmlreader.h"

#include "VRMLReader/tests/reader_environment.h"

#include "HostKit/filefetch.h"
#include "support/errors.h"
#include "support/scenes.h"

#include "Core/base/dynlib.h"
#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "Core/script/executor.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere::Test
{
namespace
{

// The order matters: the tests below pick expected names by index, 0 for the current extension, 1
// for the old extensions and 2 for the old MIME type.
const char16_t* const kDescriptions[] = {
    u"Archives/Input/VRML97",
    u"Archives/Input/VRML97FromOldExtension",
    u"Archives/Input/VRML97FromOldMIMEType",
};

// Gives a path but creates no file, so a caller can also use it as the name of a file that does
// not exist.
std::string TempFile(const std::string& strEnding)
{
    // The process id keeps test programs running side by side apart, and the counter keeps the
    // calls within one process apart.
    static int s_iNext = 0;
    return "/tmp/vrmlreader-test-" + std::to_string(::getpid()) + "-" + std::to_string(++s_iNext) + strEnding;
}

// The file, written plain or through gzip; removed by the destructor.
class CvxTempFile
{
public:
    // fGzip is independent of strEnding: a test can put plain text under a compressed ending or
    // gzip data under ".wrl". The file is complete and closed when the constructor returns, so a
    // reader can open it straight away.
    CvxTempFile(const std::string& strEnding, const std::string& strBytes, bool fGzip)
        : m_strPath(TempFile(strEnding))
    {
        if (fGzip)
        {
            gzFile f = gzopen(m_strPath.c_str(), "wb");
            gzwrite(f, strBytes.data(), static_cast<unsigned>(strBytes.size()));
            gzclose(f);
        }
        else
            std::ofstream(m_strPath, std::ios::binary) << strBytes;
    }
    ~CvxTempFile() { std::remove(m_strPath.c_str()); }
    const std::string& strPath() const { return m_strPath; }

private:
    std::string m_strPath;
};

// The fixture gives each test its own module, registered but without its resources acquired. A
// test that needs the prototype world first names its file with SetProtos and then calls
// AcquireResources itself.
class VRMLReaderModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The error list is shared by the whole process, so it is emptied on both sides of a test;
        // the tests compare its full contents.
        CvxCore::arcError().Reset();
        m_pModule = new CvxModuleVRMLReader(&CvxCore::wldSystem());
        m_pModule->RegisterResources();
    }
    void TearDown() override
    {
        // Expects the module to be registered at this point, so a test that releases it midway
        // registers it again before it ends.
        m_pModule->ReleaseResources();
        delete m_pModule;
        CvxCore::arcError().Reset();
        // The prototype path outlives the module, and without this the next test would start with
        // the path of this one.
        CvxReaderEnvironment::SetProtos("");
    }

    // The reader the file's name selects, for the URL of the file.
    static std::unique_ptr<CvxArchiveInput> Open(const std::string& strPath, CvxURL& url)
    {
        // The name chooses the description, while the reader gets the file through url; the caller
        // owns the reader that comes back.
        return std::unique_ptr<CvxArchiveInput>(
            CvxArchiveDescriptionInput::CreateFromExtension(CvxString::FromUTF8(strPath), url));
    }

    CvxModuleVRMLReader* m_pModule = nullptr;
};

TEST_F(VRMLReaderModule, DescriptionsComeWithRegisterAndGoWithRelease)
{
    // The cast gives null both for a missing entry and for an entry of another type, so one check
    // covers the two.
    for (const char16_t* pszPath : kDescriptions)
        EXPECT_NE(dynamic_cast<CvxArchiveDescriptionInput*>(CvxCore::Registry().Find(CvxString(pszPath))),
                  nullptr)
            << CvxString(pszPath).UTF8();
    // The names cover upper and lower case, the two-part ending ".wrl.gz", and a "#Viewpoint"
    // fragment, which must not hide the ".wrl" before it.
    const struct
    {
        const char16_t* pszName;
        const char16_t* pszDescription;
    } names[] = {
        {u"a.wrl", kDescriptions[0]},    {u"B.WRL", kDescriptions[0]},
        {u"c.wrz", kDescriptions[1]},    {u"d.WRL.GZ", kDescriptions[1]},
        {u"e.wrl.gz", kDescriptions[1]}, {u"f.wrl#Viewpoint", kDescriptions[0]},
    };
    for (const auto& name : names)
    {
        const CvxArchiveDescriptionInput* pFound =
            CvxArchiveDescriptionInput::FindByExtension(CvxString(name.pszName));
        ASSERT_NE(pFound, nullptr) << CvxString(name.pszName).UTF8();
        EXPECT_EQ(pFound->strFullName(), CvxString(name.pszDescription)) << CvxString(name.pszName).UTF8();
        EXPECT_EQ(pFound->Type(), evxArchiveScene);
    }
    const CvxArchiveDescriptionInput* pByType =
        CvxArchiveDescriptionInput::FindByFileType(CvxString(u"x-world/x-vrml"));
    ASSERT_NE(pByType, nullptr);
    EXPECT_EQ(pByType->strFullName(), CvxString(kDescriptions[2]));

    // Released by hand to see the entries leave the registry; the registration at the end gives
    // TearDown something to release.
    m_pModule->ReleaseResources();
    for (const char16_t* pszPath : kDescriptions)
        EXPECT_EQ(CvxCore::Registry().Find(CvxString(pszPath)), nullptr) << CvxString(pszPath).UTF8();
    m_pModule->RegisterResources();
}

TEST_F(VRMLReaderModule, OldExtensionsWarnOnceAndReadCompressedOrPlain)
{
    const std::string strText = "#VRML V2.0 utf8\nGroup { }\n";
    // The prototype world, so that the file's node is made and gives no message of its own.
    CvxReaderEnvironment::SetProtos(NIVREL_PROTOS_FILE);
    m_pModule->AcquireResources();
    // The ending and the compression vary separately. ".wrz" with plain text must still load and
    // still warn, which shows that the warning follows the name and not the contents.
    for (const auto& [pszEnding, fGzip] : {std::pair{".WRZ", true}, std::pair{".wrl.gz", true},
                                           std::pair{".wrz", false}, std::pair{".wrl", false}})
    {
        SCOPED_TRACE(pszEnding);
        CvxCore::arcError().Reset();
        const CvxTempFile file(pszEnding, strText, fGzip);
        CvxURL url(CvxString::FromUTF8(file.strPath()));
        std::unique_ptr<CvxArchiveInput> pReader = Open(file.strPath(), url);
        ASSERT_NE(dynamic_cast<CvxArchiveVRMLIn*>(pReader.get()), nullptr);
        EXPECT_EQ(pReader->Type(), evxArchiveDefault);
        const bool fOld = std::string(pszEnding) != ".wrl";
        if (fOld)
        {
            // The warning is already there before Load is called, so making the reader raises it.
            // The assertion also guards the index into the messages below.
            ASSERT_EQ(ErrorCodes(), std::vector<int32_t>{10000});
            EXPECT_EQ(CvxCore::arcError().Position(0), 0);
            EXPECT_EQ(ErrorMessages()[0],
                      (url.strAbsoluteURL() + ComplianceMessage(kComplianceOldExtension)).UTF8());
        }
        else
            EXPECT_TRUE(ErrorCodes().empty());
        CvxWorldPtr pWorld = NewWorld();
        pReader->Load(*pWorld);
        ASSERT_NE(pWorld->pFileInfo(), nullptr);
        EXPECT_EQ(pWorld->pFileInfo()->strURL(), url.strAbsoluteURL());
        // Counted again after loading: the old ending must not be reported a second time, and the
        // file's text must add no message.
        EXPECT_EQ(ErrorCodes().size(), fOld ? 1u : 0u);
    }
}

TEST_F(VRMLReaderModule, ADamagedCompressedFileThrowsItsFailureNotAnEmptyOrShortText)
{
    CvxReaderEnvironment::SetProtos(NIVREL_PROTOS_FILE);
    m_pModule->AcquireResources();
    // Written through gzip just to obtain valid compressed bytes, which are read back and damaged
    // in memory.
    const CvxTempFile whole(".wrl.gz", "#VRML V2.0 utf8\nGroup { children [ Group { } Group { } ] }\n", true);
    std::ifstream in(whole.strPath(), std::ios::binary);
    const std::string strWhole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the fixed offsets below, byte 12 and the eighth byte from the end.
    ASSERT_GT(strWhole.size(), 20u);
    std::string strBadData = strWhole;
    // Past the ten bytes of gzip's header: the deflate data itself.
    strBadData[12] = static_cast<char>(strBadData[12] ^ 0xff);
    std::string strBadCheck = strWhole;
    // The member's last eight bytes are the data's CRC-32 and its length.
    strBadCheck[strBadCheck.size() - 8] = static_cast<char>(strBadCheck[strBadCheck.size() - 8] ^ 0x55);
    // The undamaged bytes are the control: they show that the failures of the other two come from
    // the one changed byte. An exclusive or with a nonzero mask changes the byte whatever its
    // value was.
    const struct
    {
        const char* pszName;
        std::string strBytes;
        int32_t iCode; // -1: read without throwing
    } cases[] = {
        {"whole", strWhole, -1},
        {"damaged data", strBadData, 5},
        {"damaged check", strBadCheck, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CvxCore::arcError().Reset();
        // The bytes are already compressed, so they are written as they stand. With the plain
        // ".wrl" ending, the reader has to recognise gzip from the contents.
        const CvxTempFile file(".wrl", c.strBytes, false);
        CvxURL url(CvxString::FromUTF8(file.strPath()));
        std::unique_ptr<CvxArchiveInput> pReader = Open(file.strPath(), url);
        CvxWorldPtr pWorld = NewWorld();
        // Keeps -1 when Load returns normally, which is the value the table gives for the
        // undamaged file.
        int32_t iCode = -1;
        std::string strText;
        try
        {
            pReader->Load(*pWorld);
        }
        catch (const XvxArchive& x)
        {
            iCode = x.Error();
            strText = x.strDescription().UTF8();
        }
        EXPECT_EQ(iCode, c.iCode);
        if (c.iCode >= 0)
        {
            // Searching backwards from position 0 can match only at the start, so this tests a
            // prefix and leaves the rest of the description free.
            EXPECT_EQ(strText.rfind("Damaged compressed file '" + file.strPath() + "'", 0), 0u) << strText;
        }
    }
}

TEST_F(VRMLReaderModule, AMissingFileThrowsAfterTheAdvisory)
{
    // Nothing is written at this path. The old ending is deliberate, since it brings the advisory
    // whose code is checked at the end.
    const std::string strPath = TempFile(".wrl.gz");
    CvxURL url(CvxString::FromUTF8(strPath));
    try
    {
        // The exception comes from making the reader, so Load is never reached.
        Open(strPath, url);
        ADD_FAILURE() << "a reader was made";
    }
    catch (const XvxArchive& x)
    {
        EXPECT_EQ(x.Error(), 0);
        EXPECT_EQ(x.strDescription(), CvxString(u"VRML File operation failed for file \"") +
                                          url.strAbsoluteURL() + CvxString(u"\""));
    }
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{10000});
}

// Every value raised at "POI/BootStrap/Progress" while a file is read.
std::vector<int32_t> ProgressOf(const CvxTempFile& file)
{
    // The handler captures nothing, so it reaches the local vector through this static pointer,
    // which is set anew on each call.
    static std::vector<int32_t>* s_pValues = nullptr;
    std::vector<int32_t> values;
    s_pValues = &values;
    auto* pPoint = new BootStrap::CvxProgressPoint(CvxString(BootStrap::kProgress));
    {
        // The inner block ends the handler and the reader before the progress point they work with
        // is deleted.
        CvxFunctor<int32_t, int32_t> handler(pPoint,
                                             [](int32_t& iPercent, int32_t&)
                                             {
                                                 s_pValues->push_back(iPercent);
                                                 return evxFunctorContinue;
                                             });
        CvxURL url(CvxString::FromUTF8(file.strPath()));
        std::unique_ptr<CvxArchiveInput> pReader(CreateVRMLArchive(url));
        CvxWorldPtr pWorld = NewWorld();
        pReader->Load(*pWorld);
    }
    delete pPoint;
    return values;
}

TEST_F(VRMLReaderModule, ProgressRisesThenEndsAtMinusOne)
{
    std::string strText = "#VRML V2.0 utf8\nCoordinate { point [\n";
    // The text ends up 100018 bytes long: 37 bytes of opening, 5881 lines of 17 bytes and 4 bytes
    // of closing.
    while (strText.size() < 100000)
        strText += "0.125 -1.5 2.75,\n";
    strText += "] }\n";
    for (const bool fGzip : {false, true})
    {
        SCOPED_TRACE(fGzip);
        const CvxTempFile file(".wrl", strText, fGzip);
        const std::vector<int32_t> values = ProgressOf(file);
        ASSERT_GE(values.size(), 2u);
        EXPECT_EQ(values.back(), -1);
        // Leaves out the last value, the -1 checked above. Equal neighbours are allowed, as small
        // pieces of a long file can give the same percentage.
        for (size_t i = 0; i + 1 < values.size(); ++i)
        {
            EXPECT_GE(values[i], 0) << i;
            EXPECT_LE(values[i], 99) << i;
            if (i > 0)
            {
                EXPECT_GE(values[i], values[i - 1]) << i;
            }
        }
        // A plain file is read in pieces of 8191 bytes, each reported.
        if (!fGzip)
        {
            // 100018 / 8191 is 12, so 13 values are expected: 12 percentages and the closing -1.
            EXPECT_EQ(values.size(), strText.size() / 8191 + 1);
        }
    }
}

// Calls the function's handler as a script would and pops its integer result: the world's ID, or 0
// when there is no prototype world.
int32_t ProtosWorldResult()
{
    CvxExecutorState state(&CvxCore::wldSystem(), nullptr);
    VRMLReaderHxlFunctions()[0].pfnHandler(&state);
    return state.PopInt();
}

TEST_F(VRMLReaderModule, ThePrototypeWorldLoadsFromTheMacroOrReportsWhyNot)
{
    // Checked first because ProtosWorldResult and the lines below index the first function.
    ASSERT_EQ(VRMLReaderHxlFunctions().size(), 1u);
    EXPECT_STREQ(VRMLReaderHxlFunctions()[0].pszName, "vrmlProtosWorld");
    EXPECT_STREQ(VRMLReaderHxlFunctions()[0].pszSignature, "()w");

    // No macro value: no world and no message.
    m_pModule->AcquireResources();
    EXPECT_EQ(VRMLPrototypeWorld(), nullptr);
    EXPECT_EQ(ProtosWorldResult(), 0);
    EXPECT_TRUE(ErrorCodes().empty());
    // The module is released and registered again around each change of the path, so that every
    // stage starts from a newly acquired state.
    m_pModule->ReleaseResources();

    CvxReaderEnvironment::SetProtos(NIVREL_PROTOS_FILE);
    m_pModule->RegisterResources();
    m_pModule->AcquireResources();
    const CvxWorld* pProtos = VRMLPrototypeWorld();
    ASSERT_NE(pProtos, nullptr);
    EXPECT_NE(pProtos->FindEntity(CvxString(u"Anchor")), nullptr);
    EXPECT_NE(pProtos->FindEntity(CvxString(u"UserPROTO")), nullptr);
    EXPECT_EQ(ProtosWorldResult(), pProtos->ID());
    EXPECT_TRUE(ErrorCodes().empty());
    m_pModule->ReleaseResources();

    // A file that cannot be read: one entry, and no prototype world.
    const std::string strMissing = TempFile(".qws");
    // The path is well formed but no file was created there, so this stage fails on reading and
    // not on choosing a reader.
    CvxReaderEnvironment::SetProtos(strMissing);
    m_pModule->RegisterResources();
    m_pModule->AcquireResources();
    EXPECT_EQ(VRMLPrototypeWorld(), nullptr);
    EXPECT_EQ(ProtosWorldResult(), 0);
    ASSERT_EQ(ErrorCodes(), std::vector<int32_t>{30000});
    EXPECT_EQ(CvxCore::arcError().Position(0), 0);
    EXPECT_EQ(ErrorMessages()[0].rfind(CvxString(kVRMLProtosFailure).UTF8(), 0), 0u) << ErrorMessages()[0];

    // A name no reader takes.
    CvxCore::arcError().Reset();
    m_pModule->ReleaseResources();
    CvxReaderEnvironment::SetProtos("protos.unknown");
    m_pModule->RegisterResources();
    m_pModule->AcquireResources();
    EXPECT_EQ(VRMLPrototypeWorld(), nullptr);
    EXPECT_EQ(ErrorCodes(), std::vector<int32_t>{30000});
}

// Does without the fixture: the module object here is the one the loaded library makes, reached
// through its exported functions.
TEST(VRMLReaderEntryPoints, OneModuleObjectAnnouncedOnEveryEntry)
{
    std::string strError;
    CvxDynamicLibrary::Handle hLibrary =
        CvxDynamicLibrary::Open(std::string(NIVREL_MODULE_DIR) + "/vrmlreader.so", strError);
    ASSERT_NE(hLibrary, nullptr) << strError;
    // The symbol lookup carries no type, so these signatures must be kept in step with the
    // module's entry points by hand; the compiler cannot compare them.
    auto* pfnEntry = reinterpret_cast<void (*)(CvxWorld*, CvxModule**)>(
        CvxDynamicLibrary::Symbol(hLibrary, "ModuleEntryPoint"));
    auto* pfnExit = reinterpret_cast<void (*)()>(CvxDynamicLibrary::Symbol(hLibrary, "ModuleExitPoint"));
    ASSERT_NE(pfnEntry, nullptr);
    ASSERT_NE(pfnExit, nullptr);

    std::ostringstream diagnostics;
    CvxCore::SetDiagnosticStream(&diagnostics);
    CvxModule* pFirst = nullptr;
    CvxModule* pSecond = nullptr;
    pfnEntry(&CvxCore::wldSystem(), &pFirst);
    pfnEntry(&CvxCore::wldSystem(), &pSecond);
    // Detached before the assertions, since a failing one leaves the function and the core would
    // keep a pointer to a destroyed local stream.
    CvxCore::SetDiagnosticStream(nullptr);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(pFirst->strFullName(), CvxString(u"Modules/VRMLReader"));
    std::ostringstream address;
    // Printed as a plain pointer to match the address in the module's own message.
    address << static_cast<const void*>(pFirst);
    // The initialising line appears for both calls and the registration line once, so the second
    // call found the existing object.
    EXPECT_EQ(diagnostics.str(), "-- Initialising VRMLReader module.\n-- Module registered at " +
                                     address.str() + "\n-- Initialising VRMLReader module.\n");
    // Must run before the library is closed, because its code, like that of the module object,
    // lives in the library.
    pfnExit();
    CvxDynamicLibrary::Close(hLibrary);
}

} // namespace
} // namespace Quillomere::Test
