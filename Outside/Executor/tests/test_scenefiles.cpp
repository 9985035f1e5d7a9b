// Compiled objects in scene files: the writer lists the opcodes and symbols the code uses, a reader maps them
// to the numbers of its own run, the forms read back byte for byte, and an edited file's code is refused when
// it is read (nivrel convert reports it and exits 1).
#include "Executor/tests/assembler/hxlprograms.h"
#include "Executor/tests/executor_fixture.h"

#include "SceneStore/arcstdbin.h"
#include "SceneStore/arcstdin.h"
#include "SceneStore/arcstdout.h"
#include "SceneStore/scenestore.h"

#include "support/files.h"
#include "support/nivrel.h"

#include "Core/io/stream.h"
#include "Core/io/url.h"

#include <cstdio>

namespace Quillomere::Test
{
namespace
{

// Only fixed instructions, so that nivrel, which registers no natives, reads it too.
const char* const kLoop = R"(
spin:   function 4 0
top:    push_1
        jz @end
        jmp @top
end:    return_v 0
.data   .int 0
.public spin ()v spin)";

std::string Save(CvxWorld& world, bool fBinary)
{
    auto pStream = std::make_unique<CvxMemoryOutputStream>();
    CvxMemoryOutputStream* pOut = pStream.get();
    std::unique_ptr<CvxArchiveStdOut> pWriter =
        fBinary ? std::make_unique<CvxArchiveStdOutBin>(std::move(pStream))
                : std::make_unique<CvxArchiveStdOut>(std::move(pStream));
    pWriter->Save(world);
    EXPECT_TRUE(pWriter->Close());
    return pOut->Data();
}

CvxWorldPtr Load(const std::string& strBytes, bool fBinary)
{
    CvxWorldPtr pWorld(new CvxWorld(CvxString(u"")));
    auto pStream =
        std::make_unique<CvxMemoryInputStream>(std::vector<uint8_t>(strBytes.begin(), strBytes.end()));
    const CvxURL url(CvxString(fBinary ? u"memory.qwb" : u"memory.qws"));
    std::unique_ptr<CvxArchiveStdIn> pReader =
        fBinary ? std::make_unique<CvxArchiveStdInBin>(std::move(pStream), url)
                : std::make_unique<CvxArchiveStdIn>(std::move(pStream), url);
    pReader->Load(*pWorld);
    return pWorld;
}

// The compiled object of the world's entity "Thing".
CvxAttrHXLObject* ObjectOf(const CvxWorld& world)
{
    CvxEntity* pEntity = world.FindEntity(CvxString(u"Thing"));
    return pEntity != nullptr
               ? dynamic_cast<CvxAttrHXLObject*>(pEntity->FindAttributeType(CvxAttrHXLObject::m_Type))
               : nullptr;
}

// The "Name" strings of one registry section of a text file.
std::vector<std::string> SectionNames(const std::string& strText, const std::string& strSection)
{
    std::vector<std::string> astrNames;
    const size_t iStart = strText.find("\t" + strSection + ": \n");
    if (iStart == std::string::npos)
        return astrNames;
    const size_t iEnd = strText.find("\n\t} \n", iStart);
    const std::string strBody = strText.substr(iStart, iEnd - iStart);
    const std::string strName = "Name: \"";
    for (size_t i = strBody.find(strName); i != std::string::npos; i = strBody.find(strName, i))
    {
        i += strName.size();
        const size_t iQuote = strBody.find('"', i);
        if (iQuote == std::string::npos)
            break;
        astrNames.push_back(strBody.substr(i, iQuote - i));
        i = iQuote + 1;
    }
    return astrNames;
}

class SceneFiles : public ExecutorObject
{
protected:
    static void SetUpTestSuite()
    {
        s_pStore = new CvxModuleSceneStore(&CvxCore::wldSystem());
        s_pStore->RegisterResources();
    }
    static void TearDownTestSuite()
    {
        s_pStore->FreeResources();
        delete s_pStore;
    }

    static CvxModuleSceneStore* s_pStore;
};
CvxModuleSceneStore* SceneFiles::s_pStore = nullptr;

TEST_F(SceneFiles, TheWriterListsWhatTheCodeUsesByName)
{
    const int32_t idCast = Native("reinterpret_cast<I>@(&I)i");
    const int32_t idPlus = Native("operator+@(i,i)i");
    Native("unused@()v");
    ASSERT_TRUE(Compile(Programs::kAdd));
    const std::string strText = Save(*m_pWorld, false);
    EXPECT_EQ(SectionNames(strText, "Opcodes"),
              (std::vector<std::string>{"argument", "function", "return", "reinterpret_cast<I>@(&I)i",
                                        "operator+@(i,i)i"}));
    EXPECT_NE(
        strText.find("Instance: { ID: " + std::to_string(idCast) + " Name: \"reinterpret_cast<I>@(&I)i\" }"),
        std::string::npos);
    EXPECT_NE(strText.find("Instance: { ID: " + std::to_string(idPlus) + " Name: \"operator+@(i,i)i\" }"),
              std::string::npos);
    EXPECT_EQ(SectionNames(strText, "Publics"), std::vector<std::string>{"add"});
    EXPECT_NE(strText.find("Name: \"add\" Type: \"(i,i)i\""), std::string::npos);
}

TEST_F(SceneFiles, AReaderMapsTheNativesToTheNumbersOfItsOwnRun)
{
    const int32_t idCast = Native("reinterpret_cast<I>@(&I)i");
    const int32_t idPlus = Native("operator+@(i,i)i");
    ASSERT_TRUE(Compile(Programs::kAdd));
    const std::string strDump = Dump();
    const std::string strText = Save(*m_pWorld, false);
    const std::string strBinary = Save(*m_pWorld, true);

    // The same functions registered the other way round, after another one.
    RemoveNative(idCast);
    RemoveNative(idPlus);
    m_aiNatives.clear();
    Native("other@()v");
    const int32_t idPlusNow = Native("operator+@(i,i)i");
    const int32_t idCastNow = Native("reinterpret_cast<I>@(&I)i");
    ASSERT_NE(idPlusNow, idPlus);
    for (const bool fBinary : {false, true})
    {
        CvxCore::arcError().Reset();
        CvxWorldPtr pLoaded = Load(fBinary ? strBinary : strText, fBinary);
        const CvxAttrHXLObject* pObject = ObjectOf(*pLoaded);
        ASSERT_NE(pObject, nullptr);
        ASSERT_TRUE(pObject->HoldsCode()) << (Errors().empty() ? "" : Errors()[0]);
        const int32_t* piCode = pObject->Image().aiCode.Data();
        EXPECT_EQ(piCode[5], idCastNow);
        EXPECT_EQ(piCode[8], idCastNow);
        EXPECT_EQ(piCode[9], idPlusNow);
        EXPECT_EQ(DumpObject(*ObjectOf(*pLoaded)).Latin1(), strDump);
    }
}

TEST_F(SceneFiles, TextToBinaryToTextIsByteIdentical)
{
    Native("reinterpret_cast<I>@(&I)i");
    Native("operator+@(i,i)i");
    ASSERT_TRUE(Compile(Programs::kAdd));
    const std::string strText = Save(*m_pWorld, false);
    // Each world goes before the next is read, so that every one is named as the file names it.
    m_pWorld.reset();
    CvxWorldPtr pFromText = Load(strText, false);
    const std::string strBinary = Save(*pFromText, true);
    pFromText.reset();
    CvxWorldPtr pFromBinary = Load(strBinary, true);
    EXPECT_EQ(Save(*pFromBinary, false), strText);
}

// A file of the loop whose jump leads out of the code.
std::string EditedLoop(CvxWorld& world)
{
    std::string strText = Save(world, false);
    // The "jmp" (6) back to word 3 has the displacement -5; 1000 sends it past the end.
    const std::string strJump = " 6 -5 ";
    const size_t i = strText.find(strJump);
    EXPECT_NE(i, std::string::npos) << strText;
    return i == std::string::npos ? strText : strText.replace(i, strJump.size(), " 6 1000 ");
}

const char* const kEditedReason =
    "30010 Compiled code of entity \"Thing\" rejected: the jmp at word 6 leads to "
    "word 1008, outside the code.";

TEST_F(SceneFiles, CodeReadFromAFileIsVerifiedAfterRenumbering)
{
    ASSERT_TRUE(Compile(kLoop));
    const std::string strEdited = EditedLoop(*m_pWorld);
    CvxCore::arcError().Reset();
    CvxWorldPtr pLoaded = Load(strEdited, false);
    const CvxAttrHXLObject* pObject = ObjectOf(*pLoaded);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->State(), CvxAttrHXLObject::evxStateRejected);
    EXPECT_EQ(Errors(), std::vector<std::string>{kEditedReason});
}

TEST_F(SceneFiles, NivrelConvertReportsTheRejectionAndExitsOne)
{
    // The file names the executor in its module section, as a world that holds compiled objects does.
    CvxLoadModuleLibrary::Create(CvxString(u"executor"), CvxString(u"%LibPath%\\executor.dll"))
        ->LinkLastChild(m_pWorld->pmodLoadModuleRoot());
    m_pWorld->LoadModules();
    m_pWorld->RegisterModulesResources();
    m_pWorld->AcquireModulesResources();
    ASSERT_TRUE(Compile(kLoop));
    const CvxTempFolder folder;
    folder.Write("good.qws", Save(*m_pWorld, false));
    folder.Write("edited.qws", EditedLoop(*m_pWorld));

    const SvxRun good = Nivrel("convert good.qws out.qwb", folder.Path());
    EXPECT_EQ(good.iStatus, 0) << good.strErr;
    const SvxRun edited = Nivrel("convert edited.qws out.qwb", folder.Path());
    EXPECT_EQ(edited.iStatus, 1);
    EXPECT_NE(edited.strErr.find("30010"), std::string::npos) << edited.strErr;
    EXPECT_NE(edited.strErr.find(std::string(kEditedReason).substr(6)), std::string::npos) << edited.strErr;
}

} // namespace
} // namespace Quillomere::Test
