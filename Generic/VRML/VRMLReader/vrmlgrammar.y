// The VRML97 grammar: 277 rules in their fixed order (so that rule numbers stay those the actions are
// written against), the token numbers the scanner returns, and the actions, which call the parser's rule
// operations. Built by bison into a table-driven LALR(1) driver with default reductions taken without a
// look-ahead: the marker rules change the identifier look-up mode before the scanner reads the next token.
%require "3.8"
%define api.pure full
%define api.value.type {Quillomere::SvxParserLValue}
%define api.prefix {vx}
%define parse.error simple
%param {Quillomere::CvxVRMLParser& P}
%expect 4

%code requires {
#include "VRMLReader/parservalue.h"
namespace Quillomere { class CvxVRMLParser; }
// The values are plain records, so the driver may grow its stacks by copying them.
#define VXSTYPE_IS_TRIVIAL 1
#define YYSTYPE_IS_TRIVIAL 1
}
%code {
#include "VRMLReader/vrmlparser.h"

#include <cstring>

using namespace Quillomere;

namespace
{
int vxlex(VXSTYPE* pValue, CvxVRMLParser& P)
{
    return P.NextToken(*pValue);
}
void vxerror(CvxVRMLParser& P, const char* pszText)
{
    P.NoteSyntaxError();
    P.Error(CvxString(std::strcmp(pszText, "memory exhausted") == 0 ? u"parser stack overflow" : u"parse error"));
}
} // namespace
}

// Every value whose symbol is dropped during recovery gives its node back. The error token's value is a copy
// of the look-ahead's and never owns a node: the actions of the error alternatives clear it.
%destructor { P.DiscardValue(&$$); } <>

// END_OF_FILE is the driver's end token, so that recovery gives up on it instead of dropping it forever;
// the scanner's 382 is mapped onto it and kept reserved.
%token END_OF_FILE 0
%token PERIOD 46 OPEN_BRACKET 91 CLOSE_BRACKET 93 OPEN_BRACE 123 CLOSE_BRACE 125
%token VRML97_HEADER 258 VRML1_HEADER 259 OTHER_HEADER 260

%token TYPE_SFBool 261
%token TYPE_SFColor 262
%token TYPE_SFFloat 263
%token TYPE_SFImage 264
%token TYPE_SFInt32 265
%token TYPE_SFNode 266
%token TYPE_SFRotation 267
%token TYPE_SFString 268
%token TYPE_SFTime 269
%token TYPE_SFVec2f 270
%token TYPE_SFVec3f 271
%token TYPE_MFColor 272
%token TYPE_MFFloat 273
%token TYPE_MFInt32 274
%token TYPE_MFNode 280
%token TYPE_MFRotation 275
%token TYPE_MFString 276
%token TYPE_MFTime 277
%token TYPE_MFVec2f 278
%token TYPE_MFVec3f 279
%token FIELDNAME_SFBool 281
%token FIELDNAME_SFColor 282
%token FIELDNAME_SFFloat 283
%token FIELDNAME_SFImage 284
%token FIELDNAME_SFInt32 285
%token FIELDNAME_SFNode 286
%token FIELDNAME_SFRotation 287
%token FIELDNAME_SFString 288
%token FIELDNAME_SFTime 289
%token FIELDNAME_SFVec2f 290
%token FIELDNAME_SFVec3f 291
%token FIELDNAME_MFColor 292
%token FIELDNAME_MFFloat 293
%token FIELDNAME_MFInt32 294
%token FIELDNAME_MFNode 300
%token FIELDNAME_MFRotation 295
%token FIELDNAME_MFString 296
%token FIELDNAME_MFTime 297
%token FIELDNAME_MFVec2f 298
%token FIELDNAME_MFVec3f 299
%token ISNAME_SFBool 301
%token ISNAME_SFColor 302
%token ISNAME_SFFloat 303
%token ISNAME_SFImage 304
%token ISNAME_SFInt32 305
%token ISNAME_SFNode 306
%token ISNAME_SFRotation 307
%token ISNAME_SFString 308
%token ISNAME_SFTime 309
%token ISNAME_SFVec2f 310
%token ISNAME_SFVec3f 311
%token ISNAME_MFColor 312
%token ISNAME_MFFloat 313
%token ISNAME_MFInt32 314
%token ISNAME_MFNode 320
%token ISNAME_MFRotation 315
%token ISNAME_MFString 316
%token ISNAME_MFTime 317
%token ISNAME_MFVec2f 318
%token ISNAME_MFVec3f 319
%token INTEGER 321 FLOAT 322 STRING 323 TRUE 324 FALSE 325
%token RESERVED_326 326 PROTO_TYPE 327
%token RESERVED_328 328 RESERVED_329 329 RESERVED_330 330 RESERVED_331 331 RESERVED_332 332 RESERVED_333 333 RESERVED_334 334 RESERVED_335 335 RESERVED_336 336 RESERVED_337 337 RESERVED_338 338 RESERVED_339 339 RESERVED_340 340 RESERVED_341 341 RESERVED_342 342 RESERVED_343 343 RESERVED_344 344 RESERVED_345 345 RESERVED_346 346 RESERVED_347 347 RESERVED_348 348 RESERVED_349 349 RESERVED_350 350 RESERVED_351 351 RESERVED_352 352 RESERVED_353 353 RESERVED_354 354 RESERVED_355 355 RESERVED_356 356 RESERVED_357 357 RESERVED_358 358 RESERVED_359 359 RESERVED_360 360 RESERVED_361 361 RESERVED_362 362 RESERVED_363 363 RESERVED_364 364 RESERVED_365 365 RESERVED_366 366 RESERVED_367 367 RESERVED_368 368 RESERVED_369 369 RESERVED_370 370 RESERVED_371 371 RESERVED_372 372 RESERVED_373 373 RESERVED_374 374 RESERVED_375 375 RESERVED_376 376 RESERVED_377 377 RESERVED_378 378 RESERVED_379 379 RESERVED_380 380 RESERVED_381 381
%token END_OF_FILE_TOKEN 382 IDENTIFIER 383
%token DEF 384 USE 385 PROTO 386 EXTERNPROTO 387 TO 388 IS 389 ROUTE 390 VRML_NULL 391
%token EVENTIN 392 EVENTOUT 393 FIELD 394 EXPOSEDFIELD 395

%start vrmlScene
%%
vrmlScene: VRML97_HEADER statements END_OF_FILE { P.SceneStatement($2); YYACCEPT; }; // 1
vrmlScene: VRML97_HEADER error END_OF_FILE { $$.pNode = nullptr; P.FileMessage(evxMsgSyntax); YYABORT; }; // 2
vrmlScene: VRML1_HEADER { P.FileMessage(evxMsgVRML1); YYABORT; }; // 3
vrmlScene: OTHER_HEADER { P.FileMessage(evxMsgOtherHeader); YYABORT; }; // 4
vrmlScene: END_OF_FILE { P.FileMessage(evxMsgEmpty); YYABORT; }; // 5
statements: statement { P.NewList($$, $1); }; // 6
statements: statements statement { P.AppendList($$, $2); }; // 7
statement: nodeStatement { P.ResolveRoutes(); }; // 8
statement: protoStatement; // 9
statement: routeStatement; // 10
statement: error { $$.pNode = nullptr; P.SyntaxMessage(evxMsgStatement); }; // 11
defKeyword: DEF { P.SetLookupMode(evxLookupPlain); }; // 12
defName: defKeyword IDENTIFIER { P.DefName($$, $2); }; // 13
defName: defKeyword STRING { P.DiscardValue(&$2); P.DefInvalid($$, evxMsgDefQuoted); }; // 14
defName: defKeyword error { P.DefInvalid($$, evxMsgDefInvalid); }; // 15
nodeStatement: node; // 16
nodeStatement: defName node { P.DefNode($$, $2); }; // 17
nodeStatement: USE IDENTIFIER { P.UseName($$, $2); }; // 18
nodeStatement: USE STRING { P.DiscardValue(&$2); P.UseInvalid($$, evxMsgUseQuoted); }; // 19
nodeStatement: USE error { P.UseInvalid($$, evxMsgUseInvalid); }; // 20
protoStatement: proto; // 21
protoStatement: externproto; // 22
proto: protoHeader OPEN_BRACE statements CLOSE_BRACE { P.ProtoBody($$, &$3); }; // 23
proto: protoHeader OPEN_BRACE CLOSE_BRACE { P.ProtoBody($$, nullptr); }; // 24
protoHeader: protoName OPEN_BRACKET interfaceDeclarations CLOSE_BRACKET { P.ProtoInterface($$, &$3); }; // 25
protoHeader: protoName OPEN_BRACKET CLOSE_BRACKET { P.ProtoInterface($$, nullptr); }; // 26
protoName: PROTO IDENTIFIER { P.ProtoName($$, $2); }; // 27
protoName: PROTO STRING { P.DiscardValue(&$2); P.ProtoNameInvalid($$, evxMsgProtoQuoted); }; // 28
protoName: PROTO error { P.ProtoNameInvalid($$, evxMsgProtoInvalid); }; // 29
interfaceDeclarations: interfaceDeclaration { P.NewList($$, $1); }; // 30
interfaceDeclarations: interfaceDeclarations interfaceDeclaration { P.AppendList($$, $2); }; // 31
restrictedInterfaceDeclaration: EVENTIN fieldDeclaration { P.Interface($$, $2, evxInterfaceEventIn); }; // 32
restrictedInterfaceDeclaration: EVENTOUT fieldDeclaration { P.Interface($$, $2, evxInterfaceEventOut); }; // 33
restrictedInterfaceDeclaration: FIELD fieldDeclarationWithValue { P.Interface($$, $2, evxInterfaceField); }; // 34
restrictedInterfaceDeclaration: error { $$.pNode = nullptr; P.SyntaxMessage(evxMsgInterface); }; // 35
scriptFieldWithoutValue: FIELD fieldDeclaration { P.Interface($$, $2, evxInterfaceField); }; // 36
interfaceDeclaration: restrictedInterfaceDeclaration; // 37
interfaceDeclaration: EXPOSEDFIELD fieldDeclaration { P.Interface($$, $2, evxInterfaceExposedField); }; // 38
interfaceDeclaration: EXPOSEDFIELD fieldDeclarationWithValue { P.Interface($$, $2, evxInterfaceExposedField); }; // 39
externproto: externprotoName OPEN_BRACKET externInterfaceDeclarations CLOSE_BRACKET mfstringValue { P.ExternProto($$, &$3, $5); }; // 40
externproto: externprotoName OPEN_BRACKET CLOSE_BRACKET mfstringValue { P.ExternProto($$, nullptr, $4); }; // 41
externprotoName: EXTERNPROTO IDENTIFIER { P.ExternProtoName($$, $2); }; // 42
externprotoName: EXTERNPROTO STRING { P.DiscardValue(&$2); P.ExternProtoNameInvalid($$, evxMsgExternQuoted); }; // 43
externprotoName: EXTERNPROTO error { P.ExternProtoNameInvalid($$, evxMsgExternInvalid); }; // 44
externInterfaceDeclarations: externInterfaceDeclaration { P.NewList($$, $1); }; // 45
externInterfaceDeclarations: externInterfaceDeclarations externInterfaceDeclaration { P.AppendList($$, $2); }; // 46
externInterfaceDeclaration: EVENTIN fieldDeclaration { P.Interface($$, $2, evxInterfaceEventIn); }; // 47
externInterfaceDeclaration: EVENTOUT fieldDeclaration { P.Interface($$, $2, evxInterfaceEventOut); }; // 48
externInterfaceDeclaration: FIELD fieldDeclaration { P.Interface($$, $2, evxInterfaceField); }; // 49
externInterfaceDeclaration: EXPOSEDFIELD fieldDeclaration { P.Interface($$, $2, evxInterfaceExposedField); }; // 50
routeKeyword: ROUTE { P.SetLookupMode(evxLookupPlain); }; // 51
routeStatement: routeKeyword IDENTIFIER PERIOD IDENTIFIER TO IDENTIFIER PERIOD IDENTIFIER { P.Route($$, $2, $4, $6, $8); }; // 52
node: nodeTypeId OPEN_BRACE nodeBody CLOSE_BRACE { P.Node($$, &$3); }; // 53
node: nodeTypeId OPEN_BRACE CLOSE_BRACE { P.Node($$, nullptr); }; // 54
nodeTypeId: IDENTIFIER { P.NodeTypeName($$); }; // 55
nodeTypeId: PROTO_TYPE { P.NodeTypeProto($$); }; // 56
nodeBody: scriptBodyElement { P.NewList($$, $1); }; // 57
nodeBody: nodeBody scriptBodyElement { P.AppendList($$, $2); }; // 58
nodeBodyElement: fieldAssignment; // 59
nodeBodyElement: fieldIs isName { P.FieldIs($$, $2); }; // 60
nodeBodyElement: routeStatement; // 61
nodeBodyElement: protoStatement; // 62
nodeBodyElement: IDENTIFIER sfboolValue { P.NotAMember($$, nullptr, false); }; // 63
nodeBodyElement: IDENTIFIER sffloatValues { P.NotAMember($$, &$2, false); }; // 64
nodeBodyElement: IDENTIFIER sfnodeValue { P.NotAMember($$, &$2, true); }; // 65
nodeBodyElement: IDENTIFIER sfstringValue { P.NotAMember($$, &$2, false); }; // 66
nodeBodyElement: IDENTIFIER OPEN_BRACKET sffloatValues CLOSE_BRACKET { P.NotAMember($$, &$3, false); }; // 67
nodeBodyElement: IDENTIFIER OPEN_BRACKET nodeStatements CLOSE_BRACKET { P.NotAMember($$, &$3, true); }; // 68
nodeBodyElement: IDENTIFIER OPEN_BRACKET sfstringValues CLOSE_BRACKET { P.NotAMember($$, &$3, false); }; // 69
nodeBodyElement: IDENTIFIER OPEN_BRACKET CLOSE_BRACKET { P.NotAMember($$, nullptr, false); }; // 70
scriptBodyElement: nodeBodyElement; // 71
scriptBodyElement: restrictedInterfaceDeclaration; // 72
scriptBodyElement: interfaceIsMapping; // 73
scriptBodyElement: scriptFieldWithoutValue { P.ScriptFieldWithoutValue($$); }; // 74
fieldIs: fieldName IS { P.SetLookupMode(evxLookupIS); }; // 75
interfaceIs: restrictedInterfaceDeclaration IS { P.SetLookupMode(evxLookupIS); }; // 76
interfaceIs: scriptFieldWithoutValue IS { P.SetLookupMode(evxLookupIS); }; // 77
interfaceIs: error IS { $$.pNode = nullptr; P.SyntaxMessage(evxMsgBeforeIS); P.SetLookupMode(evxLookupAll); }; // 78
interfaceIsMapping: interfaceIs isName { P.InterfaceIs($$, $2); }; // 79
interfaceIsMapping: interfaceIs error { P.SyntaxMessage(evxMsgAfterIS); P.SetLookupMode(evxLookupAll); }; // 80
keywordMFColor: TYPE_MFColor { P.SetLookupMode(evxLookupPlain); }; // 81
keywordMFFloat: TYPE_MFFloat { P.SetLookupMode(evxLookupPlain); }; // 82
keywordMFInt32: TYPE_MFInt32 { P.SetLookupMode(evxLookupPlain); }; // 83
keywordMFNode: TYPE_MFNode { P.SetLookupMode(evxLookupPlain); }; // 84
keywordMFRotation: TYPE_MFRotation { P.SetLookupMode(evxLookupPlain); }; // 85
keywordMFString: TYPE_MFString { P.SetLookupMode(evxLookupPlain); }; // 86
keywordMFTime: TYPE_MFTime { P.SetLookupMode(evxLookupPlain); }; // 87
keywordMFVec2f: TYPE_MFVec2f { P.SetLookupMode(evxLookupPlain); }; // 88
keywordMFVec3f: TYPE_MFVec3f { P.SetLookupMode(evxLookupPlain); }; // 89
keywordSFBool: TYPE_SFBool { P.SetLookupMode(evxLookupPlain); }; // 90
keywordSFColor: TYPE_SFColor { P.SetLookupMode(evxLookupPlain); }; // 91
keywordSFFloat: TYPE_SFFloat { P.SetLookupMode(evxLookupPlain); }; // 92
keywordSFImage: TYPE_SFImage { P.SetLookupMode(evxLookupPlain); }; // 93
keywordSFInt32: TYPE_SFInt32 { P.SetLookupMode(evxLookupPlain); }; // 94
keywordSFNode: TYPE_SFNode { P.SetLookupMode(evxLookupPlain); }; // 95
keywordSFRotation: TYPE_SFRotation { P.SetLookupMode(evxLookupPlain); }; // 96
keywordSFString: TYPE_SFString { P.SetLookupMode(evxLookupPlain); }; // 97
keywordSFTime: TYPE_SFTime { P.SetLookupMode(evxLookupPlain); }; // 98
keywordSFVec2f: TYPE_SFVec2f { P.SetLookupMode(evxLookupPlain); }; // 99
keywordSFVec3f: TYPE_SFVec3f { P.SetLookupMode(evxLookupPlain); }; // 100
declaredMFColor: keywordMFColor IDENTIFIER { P.Declared($$, $2); }; // 101
declaredMFFloat: keywordMFFloat IDENTIFIER { P.Declared($$, $2); }; // 102
declaredMFInt32: keywordMFInt32 IDENTIFIER { P.Declared($$, $2); }; // 103
declaredMFNode: keywordMFNode IDENTIFIER { P.Declared($$, $2); }; // 104
declaredMFRotation: keywordMFRotation IDENTIFIER { P.Declared($$, $2); }; // 105
declaredMFString: keywordMFString IDENTIFIER { P.Declared($$, $2); }; // 106
declaredMFTime: keywordMFTime IDENTIFIER { P.Declared($$, $2); }; // 107
declaredMFVec2f: keywordMFVec2f IDENTIFIER { P.Declared($$, $2); }; // 108
declaredMFVec3f: keywordMFVec3f IDENTIFIER { P.Declared($$, $2); }; // 109
declaredSFBool: keywordSFBool IDENTIFIER { P.Declared($$, $2); }; // 110
declaredSFColor: keywordSFColor IDENTIFIER { P.Declared($$, $2); }; // 111
declaredSFFloat: keywordSFFloat IDENTIFIER { P.Declared($$, $2); }; // 112
declaredSFImage: keywordSFImage IDENTIFIER { P.Declared($$, $2); }; // 113
declaredSFInt32: keywordSFInt32 IDENTIFIER { P.Declared($$, $2); }; // 114
declaredSFNode: keywordSFNode IDENTIFIER { P.Declared($$, $2); }; // 115
declaredSFRotation: keywordSFRotation IDENTIFIER { P.Declared($$, $2); }; // 116
declaredSFString: keywordSFString IDENTIFIER { P.Declared($$, $2); }; // 117
declaredSFTime: keywordSFTime IDENTIFIER { P.Declared($$, $2); }; // 118
declaredSFVec2f: keywordSFVec2f IDENTIFIER { P.Declared($$, $2); }; // 119
declaredSFVec3f: keywordSFVec3f IDENTIFIER { P.Declared($$, $2); }; // 120
fieldDeclaration: declaredMFColor { P.NamedField($$, 11); }; // 121
fieldDeclaration: declaredMFFloat { P.NamedField($$, 12); }; // 122
fieldDeclaration: declaredMFInt32 { P.NamedField($$, 13); }; // 123
fieldDeclaration: declaredMFNode { P.NamedField($$, 14); }; // 124
fieldDeclaration: declaredMFRotation { P.NamedField($$, 15); }; // 125
fieldDeclaration: declaredMFString { P.NamedField($$, 16); }; // 126
fieldDeclaration: declaredMFTime { P.NamedField($$, 17); }; // 127
fieldDeclaration: declaredMFVec2f { P.NamedField($$, 18); }; // 128
fieldDeclaration: declaredMFVec3f { P.NamedField($$, 19); }; // 129
fieldDeclaration: declaredSFBool { P.NamedField($$, 0); }; // 130
fieldDeclaration: declaredSFColor { P.NamedField($$, 1); }; // 131
fieldDeclaration: declaredSFFloat { P.NamedField($$, 2); }; // 132
fieldDeclaration: declaredSFImage { P.NamedField($$, 3); }; // 133
fieldDeclaration: declaredSFInt32 { P.NamedField($$, 4); }; // 134
fieldDeclaration: declaredSFNode { P.NamedField($$, 5); }; // 135
fieldDeclaration: declaredSFRotation { P.NamedField($$, 6); }; // 136
fieldDeclaration: declaredSFString { P.NamedField($$, 7); }; // 137
fieldDeclaration: declaredSFTime { P.NamedField($$, 8); }; // 138
fieldDeclaration: declaredSFVec2f { P.NamedField($$, 9); }; // 139
fieldDeclaration: declaredSFVec3f { P.NamedField($$, 10); }; // 140
fieldDeclarationWithValue: declaredSFBool sfboolValue { P.NamedFieldWithValue($$, 0, $2); }; // 141
fieldDeclarationWithValue: declaredSFColor sfcolorValue { P.NamedFieldWithValue($$, 1, $2); }; // 142
fieldDeclarationWithValue: declaredSFFloat sffloatValue { P.NamedFieldWithValue($$, 2, $2); }; // 143
fieldDeclarationWithValue: declaredSFImage sfimageValue { P.NamedFieldWithValue($$, 3, $2); }; // 144
fieldDeclarationWithValue: declaredSFInt32 sfint32Value { P.NamedFieldWithValue($$, 4, $2); }; // 145
fieldDeclarationWithValue: declaredSFNode sfnodeValue { P.NamedFieldWithValue($$, 5, $2); }; // 146
fieldDeclarationWithValue: declaredSFRotation sfrotationValue { P.NamedFieldWithValue($$, 6, $2); }; // 147
fieldDeclarationWithValue: declaredSFString sfstringValue { P.NamedFieldWithValue($$, 7, $2); }; // 148
fieldDeclarationWithValue: declaredSFTime sftimeValue { P.NamedFieldWithValue($$, 8, $2); }; // 149
fieldDeclarationWithValue: declaredSFVec2f sfvec2fValue { P.NamedFieldWithValue($$, 9, $2); }; // 150
fieldDeclarationWithValue: declaredSFVec3f sfvec3fValue { P.NamedFieldWithValue($$, 10, $2); }; // 151
fieldDeclarationWithValue: declaredMFColor mfcolorValue { P.NamedFieldWithValue($$, 11, $2); }; // 152
fieldDeclarationWithValue: declaredMFFloat mffloatValue { P.NamedFieldWithValue($$, 12, $2); }; // 153
fieldDeclarationWithValue: declaredMFInt32 mfint32Value { P.NamedFieldWithValue($$, 13, $2); }; // 154
fieldDeclarationWithValue: declaredMFNode mfnodeValue { P.NamedFieldWithValue($$, 14, $2); }; // 155
fieldDeclarationWithValue: declaredMFRotation mfrotationValue { P.NamedFieldWithValue($$, 15, $2); }; // 156
fieldDeclarationWithValue: declaredMFString mfstringValue { P.NamedFieldWithValue($$, 16, $2); }; // 157
fieldDeclarationWithValue: declaredMFTime mftimeValue { P.NamedFieldWithValue($$, 17, $2); }; // 158
fieldDeclarationWithValue: declaredMFVec2f mfvec2fValue { P.NamedFieldWithValue($$, 18, $2); }; // 159
fieldDeclarationWithValue: declaredMFVec3f mfvec3fValue { P.NamedFieldWithValue($$, 19, $2); }; // 160
fieldAssignment: FIELDNAME_SFBool sfboolValue { P.FieldAssignment($$, 0, $2); }; // 161
fieldAssignment: FIELDNAME_SFColor sfcolorValue { P.FieldAssignment($$, 1, $2); }; // 162
fieldAssignment: FIELDNAME_SFFloat sffloatValue { P.FieldAssignment($$, 2, $2); }; // 163
fieldAssignment: FIELDNAME_SFImage sfimageValue { P.FieldAssignment($$, 3, $2); }; // 164
fieldAssignment: FIELDNAME_SFInt32 sfint32Value { P.FieldAssignment($$, 4, $2); }; // 165
fieldAssignment: FIELDNAME_SFNode sfnodeValue { P.FieldAssignment($$, 5, $2); }; // 166
fieldAssignment: FIELDNAME_SFRotation sfrotationValue { P.FieldAssignment($$, 6, $2); }; // 167
fieldAssignment: FIELDNAME_SFString sfstringValue { P.FieldAssignment($$, 7, $2); }; // 168
fieldAssignment: FIELDNAME_SFTime sftimeValue { P.FieldAssignment($$, 8, $2); }; // 169
fieldAssignment: FIELDNAME_SFVec2f sfvec2fValue { P.FieldAssignment($$, 9, $2); }; // 170
fieldAssignment: FIELDNAME_SFVec3f sfvec3fValue { P.FieldAssignment($$, 10, $2); }; // 171
fieldAssignment: FIELDNAME_MFColor mfcolorValue { P.FieldAssignment($$, 11, $2); }; // 172
fieldAssignment: FIELDNAME_MFFloat mffloatValue { P.FieldAssignment($$, 12, $2); }; // 173
fieldAssignment: FIELDNAME_MFInt32 mfint32Value { P.FieldAssignment($$, 13, $2); }; // 174
fieldAssignment: FIELDNAME_MFNode mfnodeValue { P.FieldAssignment($$, 14, $2); }; // 175
fieldAssignment: FIELDNAME_MFRotation mfrotationValue { P.FieldAssignment($$, 15, $2); }; // 176
fieldAssignment: FIELDNAME_MFString mfstringValue { P.FieldAssignment($$, 16, $2); }; // 177
fieldAssignment: FIELDNAME_MFTime mftimeValue { P.FieldAssignment($$, 17, $2); }; // 178
fieldAssignment: FIELDNAME_MFVec2f mfvec2fValue { P.FieldAssignment($$, 18, $2); }; // 179
fieldAssignment: FIELDNAME_MFVec3f mfvec3fValue { P.FieldAssignment($$, 19, $2); }; // 180
fieldName: FIELDNAME_SFBool; // 181
fieldName: FIELDNAME_SFColor; // 182
fieldName: FIELDNAME_SFFloat; // 183
fieldName: FIELDNAME_SFImage; // 184
fieldName: FIELDNAME_SFInt32; // 185
fieldName: FIELDNAME_SFNode; // 186
fieldName: FIELDNAME_SFRotation; // 187
fieldName: FIELDNAME_SFString; // 188
fieldName: FIELDNAME_SFTime; // 189
fieldName: FIELDNAME_SFVec2f; // 190
fieldName: FIELDNAME_SFVec3f; // 191
fieldName: FIELDNAME_MFColor; // 192
fieldName: FIELDNAME_MFFloat; // 193
fieldName: FIELDNAME_MFInt32; // 194
fieldName: FIELDNAME_MFNode; // 195
fieldName: FIELDNAME_MFRotation; // 196
fieldName: FIELDNAME_MFString; // 197
fieldName: FIELDNAME_MFTime; // 198
fieldName: FIELDNAME_MFVec2f; // 199
fieldName: FIELDNAME_MFVec3f; // 200
isName: ISNAME_SFBool; // 201
isName: ISNAME_SFColor; // 202
isName: ISNAME_SFFloat; // 203
isName: ISNAME_SFImage; // 204
isName: ISNAME_SFInt32; // 205
isName: ISNAME_SFNode; // 206
isName: ISNAME_SFRotation; // 207
isName: ISNAME_SFString; // 208
isName: ISNAME_SFTime; // 209
isName: ISNAME_SFVec2f; // 210
isName: ISNAME_SFVec3f; // 211
isName: ISNAME_MFColor; // 212
isName: ISNAME_MFFloat; // 213
isName: ISNAME_MFInt32; // 214
isName: ISNAME_MFNode; // 215
isName: ISNAME_MFRotation; // 216
isName: ISNAME_MFString; // 217
isName: ISNAME_MFTime; // 218
isName: ISNAME_MFVec2f; // 219
isName: ISNAME_MFVec3f; // 220
sfboolValue: TRUE { $$.aNumbers[0].i = 1; }; // 221
sfboolValue: FALSE { $$.aNumbers[0].i = 0; }; // 222
sfcolorValue: sffloatValue sffloatValue sffloatValue { P.Numbers($$, $1, $2, $3); }; // 223
sffloatValue: FLOAT; // 224
sffloatValue: INTEGER { $$.aNumbers[0].f = static_cast<float>($1.aNumbers[0].i); }; // 225
sfimageValue: sfint32Value sfint32Value sfint32Value { P.Image($$, $1, $2, $3, nullptr); }; // 226
sfimageValue: sfint32Value sfint32Value sfint32Value sfint32Values { P.Image($$, $1, $2, $3, &$4); }; // 227
sfint32Value: INTEGER; // 228
sfnodeValue: nodeStatement { P.NodeValueLine($$); }; // 229
sfnodeValue: VRML_NULL; // 230
sfrotationValue: sffloatValue sffloatValue sffloatValue sffloatValue { P.Numbers($$, $1, $2, $3, $4); }; // 231
sfstringValue: STRING; // 232
sftimeValue: sffloatValue; // 233
sfvec2fValue: sffloatValue sffloatValue { P.Numbers($$, $1, $2); }; // 234
sfvec3fValue: sffloatValue sffloatValue sffloatValue { P.Numbers($$, $1, $2, $3); }; // 235
mfcolorValue: sfcolorValue { P.SingleMF($$, 11); }; // 236
mfcolorValue: OPEN_BRACKET CLOSE_BRACKET { P.EmptyMF($$, 11); }; // 237
mfcolorValue: OPEN_BRACKET sfcolorValues CLOSE_BRACKET { P.CloseMF($$, 11, $2); }; // 238
sfcolorValues: sfcolorValue { P.NewMulti($$, 11); }; // 239
sfcolorValues: sfcolorValues sfcolorValue { P.AppendMulti($$, 11, $2); }; // 240
mffloatValue: sffloatValue { P.SingleMF($$, 12); }; // 241
mffloatValue: OPEN_BRACKET CLOSE_BRACKET { P.EmptyMF($$, 12); }; // 242
mffloatValue: OPEN_BRACKET sffloatValues CLOSE_BRACKET { P.CloseMF($$, 12, $2); }; // 243
sffloatValues: sffloatValue { P.NewMulti($$, 12); }; // 244
sffloatValues: sffloatValues sffloatValue { P.AppendMulti($$, 12, $2); }; // 245
mfint32Value: sfint32Value { P.SingleMF($$, 13); }; // 246
mfint32Value: OPEN_BRACKET CLOSE_BRACKET { P.EmptyMF($$, 13); }; // 247
mfint32Value: OPEN_BRACKET sfint32Values CLOSE_BRACKET { P.CloseMF($$, 13, $2); }; // 248
sfint32Values: sfint32Value { P.NewMulti($$, 13); }; // 249
sfint32Values: sfint32Values sfint32Value { P.AppendMulti($$, 13, $2); }; // 250
mfnodeValue: sfnodeValue { P.SingleMF($$, 14); }; // 251
mfnodeValue: OPEN_BRACKET CLOSE_BRACKET { P.EmptyMF($$, 14); }; // 252
mfnodeValue: OPEN_BRACKET nodeStatements CLOSE_BRACKET { P.CloseMF($$, 14, $2); }; // 253
nodeStatements: sfnodeValue { P.NewList($$, $1); }; // 254
nodeStatements: nodeStatements sfnodeValue { P.AppendValue($$, $2); }; // 255
nodeStatements: nodeStatements routeStatement { P.RouteInNodeList($2); }; // 256
mfrotationValue: sfrotationValue { P.SingleMF($$, 15); }; // 257
mfrotationValue: OPEN_BRACKET CLOSE_BRACKET { P.EmptyMF($$, 15); }; // 258
mfrotationValue: OPEN_BRACKET sfrotationValues CLOSE_BRACKET { P.CloseMF($$, 15, $2); }; // 259
sfrotationValues: sfrotationValue { P.NewMulti($$, 15); }; // 260
sfrotationValues: sfrotationValues sfrotationValue { P.AppendMulti($$, 15, $2); }; // 261
mfstringValue: sfstringValue { P.SingleMF($$, 16); }; // 262
mfstringValue: OPEN_BRACKET CLOSE_BRACKET { P.EmptyMF($$, 16); }; // 263
mfstringValue: OPEN_BRACKET sfstringValues CLOSE_BRACKET { P.CloseMF($$, 16, $2); }; // 264
sfstringValues: sfstringValue { P.NewList($$, $1); }; // 265
sfstringValues: sfstringValues sfstringValue { P.AppendValue($$, $2); }; // 266
mftimeValue: mffloatValue { P.TimesFromFloats($$); }; // 267
mfvec2fValue: sfvec2fValue { P.SingleMF($$, 18); }; // 268
mfvec2fValue: OPEN_BRACKET CLOSE_BRACKET { P.EmptyMF($$, 18); }; // 269
mfvec2fValue: OPEN_BRACKET sfvec2fValues CLOSE_BRACKET { P.CloseMF($$, 18, $2); }; // 270
sfvec2fValues: sfvec2fValue { P.NewMulti($$, 18); }; // 271
sfvec2fValues: sfvec2fValues sfvec2fValue { P.AppendMulti($$, 18, $2); }; // 272
mfvec3fValue: sfvec3fValue { P.SingleMF($$, 19); }; // 273
mfvec3fValue: OPEN_BRACKET CLOSE_BRACKET { P.EmptyMF($$, 19); }; // 274
mfvec3fValue: OPEN_BRACKET sfvec3fValues CLOSE_BRACKET { P.CloseMF($$, 19, $2); }; // 275
sfvec3fValues: sfvec3fValue { P.NewMulti($$, 19); }; // 276
sfvec3fValues: sfvec3fValues sfvec3fValue { P.AppendMulti($$, 19, $2); }; // 277
%%

int32_t Quillomere::CvxVRMLParser::Parse()
{
    const int32_t iResult = vxparse(*this);
    // The driver's stacks ran out: the file was not read to its end, which the reader must not pass over as a
    // world it read.
    if (iResult == 2)
        FileMessage(evxMsgTooDeep);
    return iResult;
}
