// The parser as the tests drive it: the prototype world the build writes, loaded once through the reader
// module, and VRML text read into a new world with the messages it gave.
#pragma once

#include "VRMLReader/tests/event_values.h"

#include "VRMLReader/scanner.h"
#include "VRMLReader/tests/reader_environment.h"
#include "VRMLReader/vrmlparser.h"
#include "VRMLReader/vrmlreader.h"

#include "support/errors.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/io/stream.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{

struct SvxMessageEntry
{
    int32_t iLine;
    int32_t iCode;
    std::string strText;
    bool operator==(const SvxMessageEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SvxMessageEntry& m)
{
    return os << m.iLine << " " << m.iCode << " " << m.strText;
}

// The entity's child entities in order.
inline std::vector<CvxEntity*> Children(const CvxEntity* pParent)
{
    std::vector<CvxEntity*> children;
    if (pParent != nullptr)
        for (IvxChildren it(pParent); it.This() != nullptr; it.Next())
            children.push_back(dynamic_cast<CvxEntity*>(it.This()));
    return children;
}

struct SvxParsed
{
    CvxWorldPtr pWorld;
    int32_t iResult = -1;
    std::vector<SvxMessageEntry> messages;
    std::vector<SvxExternProtoDeclaration> externs;

    // The entity named so in the world, or null.
    CvxEntity* Find(const char16_t* pszName) const
    {
        return pWorld->FindEntity(pWorld->FindID(CvxString(pszName)));
    }
};

class VRMLParserTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        CvxReaderEnvironment::SetProtos(NIVREL_PROTOS_FILE);
        s_pModule = new CvxModuleVRMLReader(&CvxCore::wldSystem());
        s_pModule->RegisterResources();
        s_pModule->AcquireResources();
        ASSERT_NE(VRMLPrototypeWorld(), nullptr);
    }
    static void TearDownTestSuite()
    {
        s_pModule->ReleaseResources();
        delete s_pModule;
        s_pModule = nullptr;
        CvxReaderEnvironment::SetProtos("");
    }

    // The text after the VRML97 header line, read into a new world.
    static SvxParsed Read(const std::string& strBody) { return ReadFile("#VRML V2.0 utf8\n" + strBody); }
    // The whole file, read with the prototype world (or with pProtos when fOwnProtos).
    static SvxParsed ReadFile(const std::string& strText, bool fOwnProtos = false,
                              CvxWorld* pProtos = nullptr,
                              int32_t cMaxFieldValues = CvxVRMLParser::kMaxFieldValues)
    {
        SvxParsed parsed;
        parsed.pWorld = NewWorld();
        CvxErrorList errors;
        CvxMemoryInputStream stream(strText.data(), strText.size());
        CvxVRMLScanner scanner(&stream);
        CvxVRMLParser parser(&scanner, &errors, *parsed.pWorld, fOwnProtos ? pProtos : VRMLPrototypeWorld());
        parser.SetMaxFieldValues(cMaxFieldValues);
        scanner.SetParser(&parser);
        parsed.iResult = parser.Parse();
        scanner.SetParser(nullptr);
        const std::vector<std::string> texts = ErrorMessages(errors);
        const std::vector<int32_t> codes = ErrorCodes(errors);
        for (size_t i = 0; i < texts.size(); ++i)
            parsed.messages.push_back({errors.Position(static_cast<int32_t>(i)), codes[i], texts[i]});
        parsed.externs = parser.ExternProtos();
        return parsed;
    }

    static CvxModuleVRMLReader* s_pModule;
};
inline CvxModuleVRMLReader* VRMLParserTest::s_pModule = nullptr;

} // namespace Quillomere::Test
