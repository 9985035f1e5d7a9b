// The reader's hand-over to the parser: one parser per file, fed by the file's scanner.
#include "VRMLReader/vrmlparse.h"

#include "VRMLReader/externproto.h"
#include "VRMLReader/scanner.h"
#include "VRMLReader/vrmlparser.h"

namespace Quillomere
{

void ParseVRMLFile(CvxVRMLScanner& scanner, CvxErrorInterface* pErrors, CvxWorld& world,
                   CvxWorld* pPrototypes, bool fCheckCompliance)
{
    CvxVRMLParser parser(&scanner, pErrors, world, pPrototypes);
    parser.SetCheckCompliance(fCheckCompliance);
    scanner.SetParser(&parser);
    parser.Parse();
    scanner.SetParser(nullptr);
    // The declarations outlive the parser: their handlers fetch and bind the definitions in the background.
    CvxExternProtoList::Instance().StartAll(parser.ExternProtos(), world);
}

} // namespace Quillomere
