// VRMLProtos.qwb as the build writes it: read back it is the world the builder makes, event by event; nivrel
// converts it to text and back to the same bytes; the tool writes the same file again; and the host's
// "VRMLProtos" macro names it.
#include "VRMLProtos/tests/protos_fixture.h"

#include "HostKit/bootstrap.h"
#include "HostKit/hostoptions.h"

#include "support/files.h"
#include "support/nivrel.h"

#include "Core/model/description.h"
#include "Core/model/errorlist.h"

#include <filesystem>
#include <map>
#include <vector>

#ifndef NIVREL_PROGRAM
#error "NIVREL_PROGRAM names the host program"
#endif
#ifndef NIVREL_TOOL
#error "NIVREL_TOOL names the prototype world's tool"
#endif
#ifndef NIVREL_PROTOS_FILE
#error "NIVREL_PROTOS_FILE names the prototype world the build writes"
#endif

namespace Quillomere::Test
{
namespace
{

// Dump indexes this array with KindOf, so the order here has to follow the values of the event
// kinds.
const char* const kKinds[] = {"field", "exposedField", "eventIn", "eventOut"};

// The description path of an attribute, or "?".
std::string TypePath(const CvxAttribute* pAttribute)
{
    // A null attribute is never asked for its type. It ends in the same "?" as a type that no
    // description translates.
    const CvxDescription* pDescription =
        pAttribute != nullptr ? CvxDescription::TranslateID(pAttribute->Type()) : nullptr;
    return pDescription != nullptr ? Text(pDescription->strFullName()) : "?";
}

// Every prototype, line by line: its name, node type and number, its attributes' types, then each event's
// kind, type, name and value, and the type and path of the native property it mirrors into.
std::vector<std::string> Dump(const CvxWorld& world)
{
    // A world without the prototypes root gives an empty list, which is why the first test asserts
    // the number of lines before it compares two dumps.
    std::vector<std::string> a;
    const CvxEntity* pRoot = world.pentRoot(CvxString(kVRMLPrototypesRoot));
    if (pRoot == nullptr)
        return a;
    for (CvxChildIterator<CvxEntity> it(pRoot); it.This() != nullptr; it.Next())
    {
        CvxEntity* pEntity = it.This();
        CvxAttrEventInfo* pTable = EventTable(pEntity);
        // An entity without an event table still gets its own line, so the gap shows up as a
        // difference instead of shifting the lines unnoticed.
        if (pTable == nullptr)
        {
            a.push_back(Text(pEntity->strName()) + " without events");
            continue;
        }
        std::string strNode = Text(pEntity->strName()) + " " + Text(pTable->strNodeType()) + " " +
                              std::to_string(pTable->NodeType()) + ":";
        for (CvxTreeIterator<CvxAttribute, IvxDepthFirst> at = pEntity->pAllAttributes();
             at.This() != nullptr; at.Next())
            strNode += " " + TypePath(at.This());
        a.push_back(strNode);
        for (int32_t i = 0; i < pTable->cElements(); ++i)
        {
            CvxVRMLEvent* pEvent = (*pTable)[i];
            std::string s = std::string("  ") + kKinds[KindOf(pEvent)] + " " + Text(pEvent->strTypeName()) +
                            " " + Text(pEvent->strName()) + " = " + Text(VRMLEventValueText(*pEvent));
            // A NativeAttrID of 0 means the event mirrors into nothing, and its line then ends
            // after the value.
            if (auto* pMirrored = dynamic_cast<CvxVRMLMirroredEvent*>(pEvent);
                pMirrored && pMirrored->NativeAttrID())
            {
                // The attribute's ID itself is not written, only what it leads to, so that two
                // worlds with different IDs can give equal dumps. An ID that finds nothing, or
                // finds another entity's attribute, reads "elsewhere".
                const CvxAttribute* pNative = world.FindAttribute(pMirrored->NativeAttrID());
                s += " -> " +
                     (pNative != nullptr && pNative->Entity() == pEntity ? TypePath(pNative) : "elsewhere");
                for (int32_t k = 0; k < pMirrored->aPropertyID().Count(); ++k)
                    s += " " + std::to_string(pMirrored->aPropertyID().Data()[k]);
            }
            a.push_back(s);
        }
    }
    return a;
}

std::string Convert(const std::string& strIn, const std::string& strOut)
{
    // The checks here are EXPECTs, so the output file is read even after a failed run. The text
    // test asserts that what it gets back is not empty.
    const SvxRun run = Nivrel("convert " + Quote(strIn) + " " + Quote(strOut));
    EXPECT_EQ(run.iStatus, 0) << strIn << " -> " << strOut << ": " << run.strErr;
    EXPECT_EQ(run.strErr, "");
    return ReadFile(strOut);
}

TEST(PrototypeFile, ReadsBackIntoTheWorldTheBuilderMakes)
{
    const std::string strFile = ReadFile(NIVREL_PROTOS_FILE);
    ASSERT_FALSE(strFile.empty());
    // The error list is shared by the process. Without the reset, errors from an earlier test
    // would count against this load.
    CvxCore::arcError().Reset();
    CvxWorldPtr pRead = Load(strFile, true);
    EXPECT_EQ(CvxCore::arcError().cErrors() + CvxCore::arcError().cWarnings(), 0);
    SvxProtoWorld built;
    const std::vector<std::string> aBuilt = Dump(*built.pWorld);
    size_t cLines = 0;
    // Each node gives one line and each of its fields another, so a node with three fields adds 4.
    for (const SvxVRMLNodeEntry& node : VRMLNodeTable())
        cLines += 1 + node.fields.size();
    ASSERT_EQ(aBuilt.size(), cLines);
    EXPECT_EQ(Dump(*pRead), aBuilt);
}

TEST(PrototypeFile, BinaryToTextToBinaryIsTheSameBytes)
{
    CvxTempFolder folder("nivrel-protos");
    const std::string strBinary = ReadFile(NIVREL_PROTOS_FILE);
    const std::string strText = Convert(NIVREL_PROTOS_FILE, folder.File("protos.qws"));
    ASSERT_FALSE(strText.empty());
    SvxProtoWorld built(evxVRMLProtoFull);
    EXPECT_EQ(Dump(*Load(strText, false)), Dump(*built.pWorld));
    // Both conversions start from the text. The first shows that the text keeps all that the
    // binary file holds, the second that writing the text again changes nothing.
    EXPECT_EQ(Convert(folder.File("protos.qws"), folder.File("again.qwb")), strBinary);
    EXPECT_EQ(Convert(folder.File("protos.qws"), folder.File("again.qws")), strText);
}

TEST(PrototypeFile, TheToolWritesTheSameFileAgain)
{
    CvxTempFolder folder("nivrel-protos");
    const SvxRun run = RunCommand(Quote(NIVREL_TOOL) + " " + Quote(folder.File("VRMLProtos.qwb")));
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    EXPECT_EQ(ReadFile(folder.File("VRMLProtos.qwb")), ReadFile(NIVREL_PROTOS_FILE));
    // The finished file has to stand alone, with no ".part" file left beside it.
    EXPECT_FALSE(std::filesystem::exists(folder.File("VRMLProtos.qwb.part")));
}

TEST(PrototypeFile, TheToolRefusesWhatItCannotDo)
{
    CvxTempFolder folder("nivrel-protos");
    struct SvxCase
    {
        std::string strArguments;
        int iStatus;
    };
    // Status 2 stands for arguments that do not fit: none, two, or an unknown option. Status 1
    // stands for a single path that cannot be written, either because its folder is missing or
    // because of its extension.
    const SvxCase kCases[] = {
        {"", 2},
        {"a.qws b.qws", 2},
        {"--unknown a.qws", 2},
        {Quote(folder.File("missing/VRMLProtos.qws")), 1},
        {Quote(folder.File("VRMLProtos.txt")), 1},
    };
    for (const SvxCase& c : kCases)
    {
        const SvxRun run = RunCommand(Quote(NIVREL_TOOL) + " " + c.strArguments);
        EXPECT_EQ(run.iStatus, c.iStatus) << c.strArguments;
        EXPECT_NE(run.strErr, "") << c.strArguments;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(PrototypeFile, TheHostsMacroNamesTheFileTheBuildWrites)
{
    const std::filesystem::path program(NIVREL_PROGRAM);
    // The macros are worked out from the folder of the host program, so this test also ties the
    // program's place in the build to that of the prototype file.
    const auto macros = HostMacros(SvxHostOptions(), program.parent_path().string(), "/");
    const std::map<std::string, std::string> byName(macros.begin(), macros.end());
    // A macro that is not there makes at() throw, which fails the test. Comparing paths instead of
    // strings lets doubled separators pass.
    EXPECT_EQ(std::filesystem::path(byName.at("VRMLProtos")), std::filesystem::path(NIVREL_PROTOS_FILE));
}

} // namespace
} // namespace Quillomere::Test
