/* The HXL grammar: its tokens with their numbers, the precedence of its operators, and its rules in order,
   each with the action that builds its part of the parse tree. A rule without an action keeps the value of
   its first symbol; a rule whose action is not written yet keeps its first symbol's value and drops the
   others. The error rules report their syntax messages. */
%require "3.8"
%define api.pure full
%define api.value.type {Quillomere::SvxParserLValue}
%define parse.error verbose
%define api.prefix {hxlparse_}
%param {Quillomere::CvxHXLParser* pParser}

%code requires {
#include "Hxl/Compiler/parservalue.h"
namespace Quillomere { class CvxHXLParser; }
}

%code {
#include "Hxl/Compiler/parser.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/statements.h"

#include <array>
#include <cstdio>

using Quillomere::SvxParserLValue;

namespace
{
int hxlparse_lex(SvxParserLValue* pValue, Quillomere::CvxHXLParser* pParser)
{
    const int iToken = pParser->Scan();
    *pValue = pParser->TakeCurrentValue();
    return iToken;
}

void hxlparse_error(Quillomere::CvxHXLParser* pParser, const char* pszText)
{
    pParser->GenericError(pszText);
}
} // namespace

// The parser's stacks start at 200 entries and grow to at most 10000.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
// The generic messages in the parser's own words.
#define YY_(text) Quillomere::CvxHXLParser::GenericText(text)
}

%destructor { pParser->DiscardValue(&$$); } <>

%token tokASM 258
%token tokAUTO 259
%token tokBREAK 260
%token tokCASE 261
%token tokCATCH 262
%token tokCHAR 263
%token tokCLASS 264
%token tokCONST 265
%token tokCONTINUE 266
%token tokDEFAULT 267
%token tokDELETE 268
%token tokDO 269
%token tokDOUBLE 270
%token tokELSE 271
%token tokENUM 272
%token tokEXTERN 273
%token tokFLOAT 274
%token tokFOR 275
%token tokFRIEND 276
%token tokGOTO 277
%token tokIF 278
%token tokINLINE 279
%token tokINT 280
%token tokLONG 281
%token tokNEW 282
%token tokOPERATOR 283
%token tokPRIVATE 284
%token tokPROTECTED 285
%token tokPUBLIC 286
%token tokREGISTER 287
%token tokRETURN 288
%token tokSHORT 289
%token tokSIGNED 290
%token tokSIZEOF 291
%token tokSTATIC 292
%token tokSTRUCT 293
%token tokSWITCH 294
%token tokTEMPLATE 295
%token tokTHIS 296
%token tokTHROW 297
%token tokTRY 298
%token tokTYPEDEF 299
%token tokUNION 300
%token tokUNSIGNED 301
%token tokVIRTUAL 302
%token tokVOID 303
%token tokVOLATILE 304
%token tokWHILE 305
%token tokID 306
%token tokINTLIT 307
%token tokFLOATLIT 308
%token tokCHARLIT 309
%token tokSTRINGLIT 310
%token tokFUNCTIONNAME 311
%token tokVARIABLENAME 312
%token tokTYPEDEFNAME 313
%token tokSCOPENAME 314
%token tokATTRTYPENAME 315
%token tokATTRPROPNAME 316
%token tokINTERFACENAME 317
%token tokATTRNAME 318
%token tokENTITYNAME 319
%token tokPUBLICVARIABLENAME 320
%token tokCOMPTYPENAME 321
%token tokATTRIBUTE 322
%token tokENTITY 323
%token tokWORLD 324
%token tokSTRING 325
%token tokVECTOR 326
%token tokVECTOR2D 327
%token tokMATRIX 328
%token tokCOLOR 329
%token tokELLIPSIS 330
%token tokIGNORE 331
%token tokENDOFFILE 332
%token tokASSIGN 333
%token tokMULASSIGN 334
%token tokDIVASSIGN 335
%token tokMODASSIGN 336
%token tokADDASSIGN 337
%token tokSUBASSIGN 338
%token tokLSHIFTASSIGN 339
%token tokRSHIFTASSIGN 340
%token tokANDASSIGN 341
%token tokXORASSIGN 342
%token tokORASSIGN 343
%token tokOROR 344
%token tokANDAND 345
%token tokEQUALS 346
%token tokNOTEQUALS 347
%token tokLESSEQ 348
%token tokGREATEQ 349
%token tokLSHIFT 350
%token tokRSHIFT 351
%token tokMINUS 352
%token tokPLUS 353
%token tokMUL 354
%token tokDIV 355
%token tokMOD 356
%token tokDOTSTAR 357
%token tokPOINTSTOSTAR 358
%token tokPLUSPLUS 359
%token tokMINUSMINUS 360
%token tokUMINUS 361
%token tokUPLUS 362
%token tokADDRESS 363
%token tokDEREF 364
%token tokREINTERPRETCAST 365
%token tokSTATICCAST 366
%token tokDYNAMICCAST 367
%token tokCONSTCAST 368
%token tokFUNCTION 369
%token tokPOINTSTO 370
%token tokSUBSCRIPT 371
%token tokPTR_OPERATION 372
%token tokSCOPE 373
%token tokBRACKETED_EXPRESSION 374

/* From the loosest-binding level to the tightest. Three conflicts remain, each resolved by shifting: an else
   belongs to the nearest if, a [ after an interface name indexes the interface, and a ) after a bracketed
   declarator name closes that bracket. */
%right '=' tokMULASSIGN tokDIVASSIGN tokMODASSIGN tokADDASSIGN tokSUBASSIGN tokLSHIFTASSIGN tokRSHIFTASSIGN tokANDASSIGN tokORASSIGN tokXORASSIGN tokASSIGN
%left '?' ':'
%left tokOROR
%left tokANDAND
%left '|'
%left '^'
%left '&'
%left tokEQUALS tokNOTEQUALS
%left '<' '>' tokLESSEQ tokGREATEQ
%left tokLSHIFT tokRSHIFT
%left '+' '-' tokPLUS tokMINUS
%left '*' '/' '%' tokMUL tokDIV tokMOD
%right tokUMINUS tokUPLUS '~' '!' tokADDRESS tokDEREF
%left tokPLUSPLUS tokMINUSMINUS '[' '.' tokFUNCTION tokSUBSCRIPT tokPTR_OPERATION tokPOINTSTO tokBRACKETED_EXPRESSION

%expect 3
%start program

%%

program
    : slist tokENDOFFILE  /* 1 */
        { $$ = SvxParserLValue{}; pParser->AcceptProgram(&$1, &$2); YYACCEPT; }
    | error tokENDOFFILE  /* 2 */
        { $$ = SvxParserLValue{$1.iLine, nullptr}; pParser->DiscardValue(&$2); pParser->SyntaxMessage(30004, u"Cannot recover from previous syntax errors."); }
    ;

slist
    : stmt  /* 3 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>($1.iLine, {&$1}); }
    | slist stmt  /* 4 */
        { $$ = $1; pParser->AdoptLast(&$$, &$2); }
    ;

stmt
    : label stmt  /* 5 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>(0, {&$1, &$2}); }
    | expression_stmt  /* 6 */
    | ignore_stmt  /* 7 */
    | if_stmt  /* 8 */
    | switch_stmt  /* 9 */
    | while_stmt  /* 10 */
    | for_stmt  /* 11 */
    | compound_stmt  /* 12 */
        { $$ = pParser->ScopeBlock(&$1); }
    | definition  /* 13 */
    | tokBREAK ';'  /* 14 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructBreak>($1.iLine, {}); pParser->DiscardValue(&$2); }
    | tokCONTINUE ';'  /* 15 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructContinue>($1.iLine, {}); pParser->DiscardValue(&$2); }
    | tokRETURN ';'  /* 16 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructReturn>($1.iLine, {}); pParser->DiscardValue(&$2); }
    | tokRETURN expr ';'  /* 17 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructReturn>($1.iLine, {&$2}); pParser->DiscardValue(&$3); }
    ;

label
    : tokCASE expr ':'  /* 18 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructCase>($1.iLine, {&$2}); pParser->DiscardValue(&$3); }
    | tokDEFAULT ':'  /* 19 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructDefault>($1.iLine, {}); pParser->DiscardValue(&$2); }
    ;

expression_stmt
    : expr ';'  /* 20 */
        { $$ = pParser->DropValue(&$1); pParser->DiscardValue(&$2); }
    | ';'  /* 21 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>($1.iLine, {}); }
    ;

ignore_stmt
    : tokIGNORE '(' arg_list ')' ';'  /* 22 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>($1.iLine, {}); pParser->DiscardValue(&$2); pParser->DiscardValue(&$3); pParser->DiscardValue(&$4); pParser->DiscardValue(&$5); }
    ;

if_stmt
    : tokIF bracketed_expr stmt  /* 23 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructIf>($1.iLine, {&$2, &$3}); }
    | tokIF bracketed_expr stmt tokELSE stmt  /* 24 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructIf>($1.iLine, {&$2, &$3, &$5}); pParser->DiscardValue(&$4); }
    ;

switch_stmt
    : tokSWITCH bracketed_expr stmt  /* 25 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructSwitch>($1.iLine, {&$2, &$3}); }
    ;

while_stmt
    : tokWHILE bracketed_expr stmt  /* 26 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructWhile>($1.iLine, {&$2, &$3}); }
    | tokDO stmt tokWHILE bracketed_expr ';'  /* 27 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructDo>($1.iLine, {&$4, &$2}); pParser->DiscardValue(&$3); pParser->DiscardValue(&$5); }
    ;

for_stmt
    : tokFOR '(' for_init expr ';' expr ')' stmt  /* 28 */
        { $$ = pParser->ForLoop($1, &$3, &$4, &$6, &$8); pParser->DiscardValue(&$1); pParser->DiscardValue(&$2); pParser->DiscardValue(&$5); pParser->DiscardValue(&$7); }
    | tokFOR '(' for_init ';' expr ')' stmt  /* 29 */
        { $$ = pParser->ForLoop($1, &$3, nullptr, &$5, &$7); pParser->DiscardValue(&$1); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); pParser->DiscardValue(&$6); }
    | tokFOR '(' for_init expr ';' ')' stmt  /* 30 */
        { $$ = pParser->ForLoop($1, &$3, &$4, nullptr, &$7); pParser->DiscardValue(&$1); pParser->DiscardValue(&$2); pParser->DiscardValue(&$5); pParser->DiscardValue(&$6); }
    | tokFOR '(' for_init ';' ')' stmt  /* 31 */
        { $$ = pParser->ForLoop($1, &$3, nullptr, nullptr, &$6); pParser->DiscardValue(&$1); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); pParser->DiscardValue(&$5); }
    | tokFOR '(' error ')' stmt  /* 32 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>(0, {}); pParser->DiscardValue(&$1); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); pParser->DiscardValue(&$5); pParser->SyntaxMessage(30001, u"Syntax error in for statement."); }
    ;

for_init
    : expression_stmt  /* 33 */
    | declaration '=' expr ';'  /* 34 */
        { $$ = $1; pParser->ConstructDeclared(&$$, &$3); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); }
    ;

compound_stmt
    : '{' slist '}'  /* 35 */
        { $$ = $2; if ($$.pNode != nullptr) $$.pNode->SetPosition($3.iLine); $$.iLine = $3.iLine; pParser->DiscardValue(&$1); pParser->DiscardValue(&$3); }
    | '{' '}'  /* 36 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>($2.iLine, {}); pParser->DiscardValue(&$1); pParser->DiscardValue(&$2); }
    | '{' error '}'  /* 37 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>(0, {}); pParser->DiscardValue(&$1); pParser->DiscardValue(&$3); pParser->SyntaxMessage(30001, u"Syntax error in compound statement."); }
    ;

expr
    : simple_expr  /* 38 */
    | error  /* 39 */
        { $$ = SvxParserLValue{0, new Quillomere::CvxParseLiteralInt(0, 0)}; pParser->SyntaxMessage(30001, u"Syntax error in expression."); }
    ;

bracketed_expr
    : '(' expr ')'  /* 40 */
        { $$ = $2; pParser->DiscardValue(&$1); pParser->DiscardValue(&$3); }
    ;

simple_expr
    : bracketed_expr  /* 41 */
    | variable_name  /* 42 */
    | attribute_property  /* 43 */
    | tokATTRNAME  /* 44 */
    | tokENTITYNAME  /* 45 */
    | tokTHIS  /* 46 */
        { $$ = pParser->ThisReference(&$1); }
    | tokINTLIT  /* 47 */
    | tokCHARLIT  /* 48 */
    | tokFLOATLIT  /* 49 */
    | string_literal  /* 50 */
    | attrtype_introducer tokATTRTYPENAME  /* 51 */
        { $$ = $2; pParser->DiscardValue(&$1); }
    | membership_qualifier tokATTRTYPENAME  /* 52 */
        { $$ = $1; pParser->AddMemberType(&$$, &$2, nullptr); }
    | membership_qualifier tokINTERFACENAME  /* 53 */
        { $$ = $1; pParser->AddMemberType(&$$, &$2, nullptr); }
    | membership_qualifier tokINTERFACENAME '[' expr ']'  /* 54 */
        { $$ = $1; pParser->AddMemberType(&$$, &$2, &$4); pParser->DiscardValue(&$3); pParser->DiscardValue(&$5); }
    | membership_qualifier tokCOMPTYPENAME  /* 55 */
        { $$ = $1; pParser->AddMemberType(&$$, &$2, nullptr); }
    | expr '[' expr ']'  /* 56 */
        { $$ = pParser->IndexExpression(&$1, &$2, &$3); pParser->DiscardValue(&$4); }
    | function_name '(' arg_list ')'  /* 57 */
        { $$ = $1; pParser->ApplyArguments(&$$, &$3); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); }
    | tokPLUSPLUS expr %prec tokUMINUS  /* 58 */
        { $$ = pParser->CallOperator(u"++operator", &$1, {&$2}); }
    | expr tokPLUSPLUS  /* 59 */
        { $$ = pParser->CallOperator(u"operator++", &$2, {&$1}); }
    | tokMINUSMINUS expr %prec tokUMINUS  /* 60 */
        { $$ = pParser->CallOperator(u"--operator", &$1, {&$2}); }
    | expr tokMINUSMINUS  /* 61 */
        { $$ = pParser->CallOperator(u"operator--", &$2, {&$1}); }
    | '~' expr %prec tokUMINUS  /* 62 */
        { $$ = pParser->CallOperator(u"operator~", &$1, {&$2}); }
    | '!' expr %prec tokUMINUS  /* 63 */
        { $$ = pParser->CallOperator(u"operator!", &$1, {&$2}); }
    | '-' expr %prec tokUMINUS  /* 64 */
        { $$ = pParser->CallOperator(u"operator-", &$1, {&$2}); }
    | '+' expr %prec tokUMINUS  /* 65 */
        { $$ = $2; pParser->DiscardValue(&$1); }
    | expr '*' expr  /* 66 */
        { $$ = pParser->CallOperator(u"operator*", &$2, {&$1, &$3}); }
    | expr '/' expr  /* 67 */
        { $$ = pParser->CallOperator(u"operator_div", &$2, {&$1, &$3}); }
    | expr '%' expr  /* 68 */
        { $$ = pParser->CallOperator(u"operator%", &$2, {&$1, &$3}); }
    | expr '+' expr  /* 69 */
        { $$ = pParser->CallOperator(u"operator+", &$2, {&$1, &$3}); }
    | expr '-' expr  /* 70 */
        { $$ = pParser->CallOperator(u"operator-", &$2, {&$1, &$3}); }
    | expr tokLSHIFT expr  /* 71 */
        { $$ = pParser->CallOperator(u"operator<<", &$2, {&$1, &$3}); }
    | expr tokRSHIFT expr  /* 72 */
        { $$ = pParser->CallOperator(u"operator>>", &$2, {&$1, &$3}); }
    | expr '<' expr  /* 73 */
        { $$ = pParser->CallOperator(u"operator<", &$2, {&$1, &$3}); }
    | expr '>' expr  /* 74 */
        { $$ = pParser->CallOperator(u"operator>", &$2, {&$1, &$3}); }
    | expr tokLESSEQ expr  /* 75 */
        { $$ = pParser->CallOperator(u"operator<=", &$2, {&$1, &$3}); }
    | expr tokGREATEQ expr  /* 76 */
        { $$ = pParser->CallOperator(u"operator>=", &$2, {&$1, &$3}); }
    | expr tokEQUALS expr  /* 77 */
        { $$ = pParser->CallOperator(u"operator==", &$2, {&$1, &$3}); }
    | expr tokNOTEQUALS expr  /* 78 */
        { $$ = pParser->CallOperator(u"operator!=", &$2, {&$1, &$3}); }
    | expr '&' expr  /* 79 */
        { $$ = pParser->CallOperator(u"operator&", &$2, {&$1, &$3}); }
    | expr '^' expr  /* 80 */
        { $$ = pParser->CallOperator(u"operator^", &$2, {&$1, &$3}); }
    | expr '|' expr  /* 81 */
        { $$ = pParser->CallOperator(u"operator|", &$2, {&$1, &$3}); }
    | expr tokANDAND expr  /* 82 */
        { $$ = pParser->CallOperator(u"operator&&", &$2, {&$1, &$3}); }
    | expr tokOROR expr  /* 83 */
        { $$ = pParser->CallOperator(u"operator||", &$2, {&$1, &$3}); }
    | expr '?' expr ':' expr  /* 84 */
        { $$ = pParser->Construct<Quillomere::CvxParseConstructConditional>($2.iLine, {&$1, &$3, &$5}); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); }
    | expr '=' expr  /* 85 */
        { $$ = pParser->CallOperator(u"operator=", &$2, {&$1, &$3}); }
    | expr tokMULASSIGN expr  /* 86 */
        { $$ = pParser->CallOperator(u"operator*=", &$2, {&$1, &$3}); }
    | expr tokDIVASSIGN expr  /* 87 */
        { $$ = pParser->CallOperator(u"operator_div=", &$2, {&$1, &$3}); }
    | expr tokMODASSIGN expr  /* 88 */
        { $$ = pParser->CallOperator(u"operator%=", &$2, {&$1, &$3}); }
    | expr tokADDASSIGN expr  /* 89 */
        { $$ = pParser->CallOperator(u"operator+=", &$2, {&$1, &$3}); }
    | expr tokSUBASSIGN expr  /* 90 */
        { $$ = pParser->CallOperator(u"operator-=", &$2, {&$1, &$3}); }
    | expr tokLSHIFTASSIGN expr  /* 91 */
        { $$ = pParser->CallOperator(u"operator<<=", &$2, {&$1, &$3}); }
    | expr tokRSHIFTASSIGN expr  /* 92 */
        { $$ = pParser->CallOperator(u"operator>>=", &$2, {&$1, &$3}); }
    | expr tokANDASSIGN expr  /* 93 */
        { $$ = pParser->CallOperator(u"operator&=", &$2, {&$1, &$3}); }
    | expr tokORASSIGN expr  /* 94 */
        { $$ = pParser->CallOperator(u"operator|=", &$2, {&$1, &$3}); }
    | expr tokXORASSIGN expr  /* 95 */
        { $$ = pParser->CallOperator(u"operator^=", &$2, {&$1, &$3}); }
    | tokID  /* 96 */
        { $$ = $1; pParser->UnknownName(&$$); }
    | scope_qualifier tokID  /* 97 */
        { $$ = $1; pParser->NotAMember(&$$, &$2); }
    | membership_qualifier tokID  /* 98 */
        { $$ = $1; pParser->NotAMember(&$$, &$2); }
    ;

string_literal
    : tokSTRINGLIT  /* 99 */
    | string_literal tokSTRINGLIT  /* 100 */
        { $$ = $1; pParser->JoinStrings(&$$, &$2); }
    ;

attribute_property
    : membership_qualifier tokATTRPROPNAME  /* 101 */
        { $$ = $1; pParser->AddMemberProperty(&$$, &$2); }
    ;

variable_name
    : tokVARIABLENAME  /* 102 */
        { $$ = $1; pParser->ReferVariable(&$$); }
    | scope_qualifier tokVARIABLENAME  /* 103 */
        { $$ = $2; pParser->QualifiedName(&$$, &$1, u"Variable"); }
    | membership_qualifier tokVARIABLENAME  /* 104 */
        { $$ = $1; pParser->AddMemberVariable(&$$, &$2); }
    | membership_qualifier tokPUBLICVARIABLENAME  /* 105 */
        { $$ = $2; pParser->ObjectFirst(&$$, &$1); }
    ;

function_name
    : tokFUNCTIONNAME  /* 106 */
    | scope_qualifier tokFUNCTIONNAME  /* 107 */
        { $$ = $2; pParser->QualifiedName(&$$, &$1, u"Function"); }
    | membership_qualifier tokFUNCTIONNAME  /* 108 */
        { $$ = $2; pParser->ObjectFirst(&$$, &$1); }
    ;

arg_list
    : arg_list ',' expr  /* 109 */
        { $$ = $1; pParser->AdoptLast(&$$, &$3); pParser->DiscardValue(&$2); }
    | expr  /* 110 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>(0, {&$1}); }
    | %empty  /* 111 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>(0, {}); }
    ;

scope_qualifier
    : function_name '.'  /* 112 */
        { $$ = pParser->ScopeQualifier(&$1, &$2); }
    ;

attrtype_introducer
    : '.'  /* 113 */
        { $$ = pParser->AttributeTypeIntroducer(&$1); }
    ;

membership_qualifier
    : expr '.'  /* 114 */
        { $$ = pParser->MemberAccess(&$1, &$2); }
    ;

definition
    : function_definition  /* 115 */
    | function_declaration ';'  /* 116 */
        { $$ = pParser->Construct<Quillomere::CvxParseNode>($1.iLine, {}); pParser->DiscardValue(&$1); pParser->DiscardValue(&$2); }
    | declaration ';'  /* 117 */
        { $$ = $1; pParser->ConstructDeclared(&$$, nullptr); pParser->DiscardValue(&$2); }
    | declaration '=' expr ';'  /* 118 */
        { $$ = $1; pParser->ConstructDeclared(&$$, &$3); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); }
    ;

function_definition
    : function_declaration compound_stmt  /* 119 */
        { $$ = pParser->DefineFunction(&$1, &$2); }
    ;

function_declaration
    : decl_specifier simple_function  /* 120 */
        { $$ = pParser->DeclareFunction(&$1, &$2); }
    ;

declaration
    : decl_specifier declarator  /* 121 */
        { $$ = pParser->DeclareVariable(&$1, &$2); }
    | tokTYPEDEF decl_specifier declarator  /* 122 */
        { $$ = pParser->DeclareType(&$2, &$3); pParser->DiscardValue(&$1); }
    | tokSTRUCT tokID '{' member_decl_list '}'  /* 123 */
        { $$ = pParser->DefineStruct(&$2, &$4); pParser->DiscardValue(&$1); pParser->DiscardValue(&$3); pParser->DiscardValue(&$5); }
    | tokSTRUCT tokID '{' error '}'  /* 124 */
        { $$ = $1; pParser->DiscardValue(&$2); pParser->DiscardValue(&$3); pParser->DiscardValue(&$5); pParser->SyntaxMessage(30001, u"Syntax error in member list for structure declaration."); }
    ;

decl_specifier
    : tokPUBLIC decl_specifier  /* 125 */
        { $$ = $2; pParser->Specify(&$$, &Quillomere::CvxParseTypeRef::MakePublic); pParser->DiscardValue(&$1); }
    | tokSTATIC decl_specifier  /* 126 */
        { $$ = $2; pParser->Specify(&$$, &Quillomere::CvxParseTypeRef::MakeStatic); pParser->DiscardValue(&$1); }
    | tokCONST decl_specifier  /* 127 */
        { $$ = $2; pParser->Specify(&$$, &Quillomere::CvxParseTypeRef::MakeConst); pParser->DiscardValue(&$1); }
    | type_specifier  /* 128 */
    ;

type_specifier
    : tokINT  /* 129 */
        { $$ = pParser->TypeSpecifier(u"i", $1.iLine); pParser->DiscardValue(&$1); }
    | tokFLOAT  /* 130 */
        { $$ = pParser->TypeSpecifier(u"f", $1.iLine); pParser->DiscardValue(&$1); }
    | tokDOUBLE  /* 131 */
        { $$ = pParser->TypeSpecifier(u"d", $1.iLine); pParser->DiscardValue(&$1); }
    | tokCHAR  /* 132 */
        { $$ = pParser->TypeSpecifier(u"c", $1.iLine); pParser->DiscardValue(&$1); }
    | tokVOID  /* 133 */
        { $$ = pParser->TypeSpecifier(u"v", $1.iLine); pParser->DiscardValue(&$1); }
    | tokWORLD  /* 134 */
        { $$ = pParser->TypeSpecifier(u"w", $1.iLine); pParser->DiscardValue(&$1); }
    | tokENTITY  /* 135 */
        { $$ = pParser->TypeSpecifier(u"e", $1.iLine); pParser->DiscardValue(&$1); }
    | tokATTRIBUTE  /* 136 */
        { $$ = pParser->TypeSpecifier(u"t", $1.iLine); pParser->DiscardValue(&$1); }
    | tokSTRING  /* 137 */
        { $$ = pParser->TypeSpecifier(u"s", $1.iLine); pParser->DiscardValue(&$1); }
    | tokVECTOR  /* 138 */
        { $$ = pParser->TypeSpecifier(u"j", $1.iLine); pParser->DiscardValue(&$1); }
    | tokVECTOR2D  /* 139 */
        { $$ = pParser->TypeSpecifier(u"x", $1.iLine); pParser->DiscardValue(&$1); }
    | tokMATRIX  /* 140 */
        { $$ = pParser->TypeSpecifier(u"m", $1.iLine); pParser->DiscardValue(&$1); }
    | tokCOLOR  /* 141 */
        { $$ = pParser->TypeSpecifier(u"g", $1.iLine); pParser->DiscardValue(&$1); }
    | tokTYPEDEFNAME  /* 142 */
    | tokSCOPENAME  /* 143 */
        { $$ = pParser->StructType(&$1); }
    ;

declarator
    : prefixed_name  /* 144 */
    | complex_declarator  /* 145 */
    ;

complex_declarator
    : '(' complex_declarator ')'  /* 146 */
        { $$ = $2; pParser->DiscardValue(&$1); pParser->DiscardValue(&$3); }
    | '(' prefixed_name ')'  /* 147 */
        { $$ = $2; pParser->DiscardValue(&$1); pParser->DiscardValue(&$3); }
    | '(' error ')'  /* 148 */
        { $$ = pParser->ErrorDeclarator(); pParser->DiscardValue(&$1); pParser->DiscardValue(&$3); pParser->SyntaxMessage(30001, u"Syntax error in bracketed part of declaration expression."); }
    | complex_declarator '(' arg_decl_list ')'  /* 149 */
        { $$ = $1; pParser->AppendArgumentsType(&$$, &$3); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); }
    | complex_declarator '(' error ')'  /* 150 */
        { $$ = $1; pParser->AppendDeclaratorType(&$$, u"()"); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); pParser->SyntaxMessage(30001, u"Syntax error in argument list of declaration."); }
    | complex_declarator '(' ')'  /* 151 */
        { $$ = $1; pParser->AppendDeclaratorType(&$$, u"()"); pParser->DiscardValue(&$2); pParser->DiscardValue(&$3); }
    | complex_declarator '[' ']'  /* 152 */
        { $$ = $1; pParser->AppendDeclaratorType(&$$, u"["); pParser->DiscardValue(&$2); pParser->DiscardValue(&$3); }
    | prefixed_name '[' ']'  /* 153 */
        { $$ = $1; pParser->AppendDeclaratorType(&$$, u"["); pParser->DiscardValue(&$2); pParser->DiscardValue(&$3); }
    | complex_declarator '[' tokELLIPSIS ']'  /* 154 */
        { $$ = $1; pParser->AppendDeclaratorType(&$$, u"!"); pParser->DiscardValue(&$2); pParser->DiscardValue(&$3); pParser->DiscardValue(&$4); }
    | prefixed_name '[' tokELLIPSIS ']'  /* 155 */
        { $$ = $1; pParser->AppendDeclaratorType(&$$, u"!"); pParser->DiscardValue(&$2); pParser->DiscardValue(&$3); pParser->DiscardValue(&$4); }
    | complex_declarator '[' expr ']'  /* 156 */
        { $$ = $1; pParser->AppendDimension(&$$, &$3); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); }
    | prefixed_name '[' expr ']'  /* 157 */
        { $$ = $1; pParser->AppendDimension(&$$, &$3); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); }
    ;

simple_function
    : prefixed_name '(' arg_decl_list ')'  /* 158 */
        { $$ = $1; pParser->PrependArguments(&$$, &$3); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); }
    | prefixed_name '(' error ')'  /* 159 */
        { $$ = $1; pParser->PrependArguments(&$$, nullptr); pParser->DiscardValue(&$2); pParser->DiscardValue(&$4); pParser->SyntaxMessage(30001, u"Syntax error in argument list of declaration."); }
    | prefixed_name '(' ')'  /* 160 */
        { $$ = $1; pParser->PrependArguments(&$$, nullptr); pParser->DiscardValue(&$2); pParser->DiscardValue(&$3); }
    ;

prefixed_name
    : dname  /* 161 */
    | '(' dname ')'  /* 162 */
        { $$ = $2; pParser->DiscardValue(&$1); pParser->DiscardValue(&$3); }
    ;

dname
    : tokID  /* 163 */
    | tokFUNCTIONNAME  /* 164 */
        { $$ = $1; pParser->Redeclare(&$$); }
    | tokTYPEDEFNAME  /* 165 */
        { $$ = $1; pParser->Redeclare(&$$); }
    | tokVARIABLENAME  /* 166 */
        { $$ = $1; pParser->Redeclare(&$$); }
    ;

arg_decl_list
    : arg_declaration  /* 167 */
        { $$ = Quillomere::SvxParserLValue{$1.iLine, nullptr}; pParser->AddArgument(&$$, &$1); }
    | arg_decl_list ',' arg_declaration  /* 168 */
        { $$ = $1; pParser->AddArgument(&$$, &$3); pParser->DiscardValue(&$2); }
    ;

arg_declaration
    : decl_specifier declarator  /* 169 */
        { $$ = pParser->DeclareArgument(&$1, &$2); }
    ;

member_decl_list
    : member_declaration ';'  /* 170 */
        { $$ = Quillomere::SvxParserLValue{$1.iLine, nullptr}; pParser->AddMember(&$$, &$1); pParser->DiscardValue(&$2); }
    | member_decl_list member_declaration ';'  /* 171 */
        { $$ = $1; pParser->AddMember(&$$, &$2); pParser->DiscardValue(&$3); }
    ;

member_declaration
    : decl_specifier declarator  /* 172 */
        { $$ = pParser->DeclareMember(&$1, &$2); }
    ;

%%

namespace Quillomere
{

int32_t CvxHXLParser::RunGrammar()
{
    return hxlparse_parse(this);
}

const char* CvxHXLParser::TokenName(int32_t iToken)
{
    // A character's own token, named as the grammar writes it ('+'); other characters by their code.
    static const auto s_aCharacterNames = []
    {
        std::array<std::array<char, 12>, 256> a{};
        for (int c = 1; c < 256; ++c)
        {
            if (c > ' ' && c < 127)
                std::snprintf(a[c].data(), a[c].size(), "'%c'", c);
            else
                std::snprintf(a[c].data(), a[c].size(), "char %d", c);
        }
        return a;
    }();
    if (iToken == 0)
        return "end of input";
    if (iToken > 0 && iToken < 256)
        return s_aCharacterNames[iToken].data();
    if (iToken < 256 || iToken > 374)
        return "$undefined";
    return yysymbol_name(YYTRANSLATE(iToken));
}

} // namespace Quillomere
