// The reader's hand-over to the parser. Until the grammar is in place the file is read through to its end,
// token by token, so that the whole of it is scanned (progress included) and nothing is built.
#include "vrmlparse.h"

#include "scanner.h"
#include "vrmltokens.h"

namespace Quillomere
{

void ParseVRMLFile(CvxVRMLScanner& scanner, CvxErrorInterface*, CvxWorld&, CvxWorld*)
{
    // The parser takes over here: made with the scanner, the error list, the world and the prototype world,
    // given to the scanner with SetParser, and run once with Parse.
    while (scanner.Scan() != evxTokEndOfFile)
    {
    }
}

} // namespace Quillomere
