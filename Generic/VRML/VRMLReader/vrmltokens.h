// The token numbers of the VRML97 grammar: what the scanner returns and the parser's rules name.
#pragma once

#include <cstdint>

namespace Quillomere
{

// One-character tokens are the character's own code (46 ".", 91 "[", 93 "]", 123 "{", 125 "}", and any
// other character that begins no token); the numbered tokens follow. FIELDNAME and ISNAME tokens come in
// blocks of twenty, one per value type, in the order of the type keywords (MFNode last).
enum EvxVRMLToken : int32_t
{
    evxTokPeriod = 46,
    evxTokOpenBracket = 91,
    evxTokCloseBracket = 93,
    evxTokOpenBrace = 123,
    evxTokCloseBrace = 125,

    evxTokVRML97Header = 258,
    evxTokVRML1Header = 259,
    evxTokOtherHeader = 260,

    evxTokTypeSFBool = 261, // ... 271 TYPE_SFVec3f, in the order of the value types
    evxTokTypeSFColor = 262,
    evxTokTypeSFFloat = 263,
    evxTokTypeSFImage = 264,
    evxTokTypeSFInt32 = 265,
    evxTokTypeSFNode = 266,
    evxTokTypeSFRotation = 267,
    evxTokTypeSFString = 268,
    evxTokTypeSFTime = 269,
    evxTokTypeSFVec2f = 270,
    evxTokTypeSFVec3f = 271,
    evxTokTypeMFColor = 272,
    evxTokTypeMFFloat = 273,
    evxTokTypeMFInt32 = 274,
    evxTokTypeMFRotation = 275,
    evxTokTypeMFString = 276,
    evxTokTypeMFTime = 277,
    evxTokTypeMFVec2f = 278,
    evxTokTypeMFVec3f = 279,
    evxTokTypeMFNode = 280,

    evxTokFieldNameFirst = 281, // FIELDNAME_SFBool; 300 FIELDNAME_MFNode
    evxTokISNameFirst = 301,    // ISNAME_SFBool; 320 ISNAME_MFNode

    evxTokInteger = 321,
    evxTokFloat = 322,
    evxTokString = 323,
    evxTokTrue = 324,
    evxTokFalse = 325,
    evxTokProtoType = 327,
    evxTokEndOfFile = 382,
    evxTokIdentifier = 383,

    evxTokDEF = 384,
    evxTokUSE = 385,
    evxTokPROTO = 386,
    evxTokEXTERNPROTO = 387,
    evxTokTO = 388,
    evxTokIS = 389,
    evxTokROUTE = 390,
    evxTokNULL = 391,
    evxTokEventIn = 392,
    evxTokEventOut = 393,
    evxTokField = 394,
    evxTokExposedField = 395,
};

} // namespace Quillomere
