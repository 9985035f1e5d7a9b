// The 73 fixed instructions of the executor that the compiler emits, by registry name and by the static of
// CvxParseNode that holds each opcode, in the order InitOpCodes reads them.
#pragma once

// VX_HXL_FIXED_OPCODE (name, static) once per instruction.
#define VX_HXL_FIXED_OPCODES(VX_HXL_FIXED_OPCODE)                                                            \
    VX_HXL_FIXED_OPCODE("drop", m_OpCodeDrop)                       /* discard a value: operand its size */  \
    VX_HXL_FIXED_OPCODE("drop_C", m_OpCodeDropC)                    /* discard a char */                     \
    VX_HXL_FIXED_OPCODE("drop_I", m_OpCodeDropI)                    /* discard 4 bytes */                    \
    VX_HXL_FIXED_OPCODE("drop_F", m_OpCodeDropF)                    /* discard a float */                    \
    VX_HXL_FIXED_OPCODE("drop_D", m_OpCodeDropD)                    /* discard 8 bytes */                    \
    VX_HXL_FIXED_OPCODE("jmp", m_OpCodeJmp)                         /* jump */                               \
    VX_HXL_FIXED_OPCODE("jz", m_OpCodeJz)                           /* pop a condition, jump when zero */    \
    VX_HXL_FIXED_OPCODE("jnz", m_OpCodeJnz)                         /* pop, jump when not zero */            \
    VX_HXL_FIXED_OPCODE("jznp", m_OpCodeJzNP)                       /* jump when zero, no pop (&&) */        \
    VX_HXL_FIXED_OPCODE("jnznp", m_OpCodeJnzNP)                     /* jump when not zero, no pop (||) */    \
    VX_HXL_FIXED_OPCODE("push_C", m_OpCodeLiteralChar)              /* push a char */                        \
    VX_HXL_FIXED_OPCODE("push_I", m_OpCodeLiteralInt)               /* push an int */                        \
    VX_HXL_FIXED_OPCODE("push_Y", m_OpCodeLiteralAttrType)          /* push an attribute type */             \
    VX_HXL_FIXED_OPCODE("push_y", m_OpCodeLiteralInterface)         /* push an interface type */             \
    VX_HXL_FIXED_OPCODE("push_T", m_OpCodeLiteralAttrID)            /* push a quoted name's number */        \
    VX_HXL_FIXED_OPCODE("push_F", m_OpCodeLiteralFloat)             /* push a float */                       \
    VX_HXL_FIXED_OPCODE("push_D", m_OpCodeLiteralDouble)            /* push a double */                      \
    VX_HXL_FIXED_OPCODE("push_D_align", m_OpCodeLiteralDoubleAlign) /* push a double after padding */        \
    VX_HXL_FIXED_OPCODE("push_P", m_OpCodeLiteralPointer)           /* push a pointer-sized value */         \
    VX_HXL_FIXED_OPCODE("push_S", m_OpCodeLiteralString)            /* push a string constant */             \
    VX_HXL_FIXED_OPCODE("push_0", m_OpCodeLiteralInt0)              /* push int 0 */                         \
    VX_HXL_FIXED_OPCODE("push_1", m_OpCodeLiteralInt1)              /* push int 1 */                         \
    VX_HXL_FIXED_OPCODE("push_-1", m_OpCodeLiteralIntN1)            /* push int -1 */                        \
    VX_HXL_FIXED_OPCODE("push_0.0", m_OpCodeLiteralFloat0)          /* push float 0.0 */                     \
    VX_HXL_FIXED_OPCODE("push_1.0", m_OpCodeLiteralFloat1)          /* push float 1.0 */                     \
    VX_HXL_FIXED_OPCODE("push_-1.0", m_OpCodeLiteralFloatN1)        /* push float -1.0 */                    \
    VX_HXL_FIXED_OPCODE("pushd_0.0", m_OpCodeLiteralDouble0)        /* push double 0.0 */                    \
    VX_HXL_FIXED_OPCODE("pushd_1.0", m_OpCodeLiteralDouble1)        /* push double 1.0 */                    \
    VX_HXL_FIXED_OPCODE("pushd_-1.0", m_OpCodeLiteralDoubleN1)      /* push double -1.0 */                   \
    VX_HXL_FIXED_OPCODE("argument", m_OpCodeArgumentRef)            /* reference to an argument */           \
    VX_HXL_FIXED_OPCODE("autovar", m_OpCodeAutoVariableRef)         /* reference to an automatic variable */ \
    VX_HXL_FIXED_OPCODE("staticvar", m_OpCodeStaticVariableRef)     /* reference to a static variable */     \
    VX_HXL_FIXED_OPCODE("publicvar", m_OpCodePublicVariableRef)     /* another entity's public variable */   \
    VX_HXL_FIXED_OPCODE("setindex_(i)v", m_OpCodeSetIndex)      /* element index of a property reference */  \
    VX_HXL_FIXED_OPCODE("function", m_OpCodeFunctionDefinition) /* function header */                        \
    VX_HXL_FIXED_OPCODE("call_local", m_OpCodeFunctionLocal)    /* call a function of this program */        \
    VX_HXL_FIXED_OPCODE("call_public", m_OpCodeFunctionPublic)  /* call another entity's function */         \
    VX_HXL_FIXED_OPCODE("call_public_t", m_OpCodeFunctionPublicAttr) /* the same through an attribute */     \
    VX_HXL_FIXED_OPCODE("exists_public", m_OpCodeExistsPublic) /* whether an entity has the function */      \
    VX_HXL_FIXED_OPCODE("exists_public_t", m_OpCodeExistsPublicAttr) /* the same through an attribute */     \
    VX_HXL_FIXED_OPCODE("return", m_OpCodeReturn)                    /* return with a value */               \
    VX_HXL_FIXED_OPCODE("return_v", m_OpCodeReturnV)                 /* return without a value */            \
    VX_HXL_FIXED_OPCODE("offset", m_OpCodeOffset)                 /* add a member offset to a reference */   \
    VX_HXL_FIXED_OPCODE("attrtype", m_OpCodeAttrType)             /* an entity's attribute of a type */      \
    VX_HXL_FIXED_OPCODE("findinterface", m_OpCodeFindInterface)   /* an entity's interface by index */       \
    VX_HXL_FIXED_OPCODE("findinterface0", m_OpCodeFindInterface0) /* an entity's interface */                \
    VX_HXL_FIXED_OPCODE("comptype", m_OpCodeComponentType)        /* the component of a type */              \
    VX_HXL_FIXED_OPCODE("checkattrtype", m_OpCodeCheckAttrType)   /* check an attribute's type */            \
    VX_HXL_FIXED_OPCODE("cast_(i)f", m_OpCodeCastIF)              /* int to float */                         \
    VX_HXL_FIXED_OPCODE("cast_(f)i", m_OpCodeCastFI)              /* float to int */                         \
    VX_HXL_FIXED_OPCODE("cast_(i)c", m_OpCodeCastIC)              /* int to char */                          \
    VX_HXL_FIXED_OPCODE("cast_(c)i", m_OpCodeCastCI)              /* char to int */                          \
    VX_HXL_FIXED_OPCODE("cast_(c)f", m_OpCodeCastCF)              /* char to float */                        \
    VX_HXL_FIXED_OPCODE("cast_(f)c", m_OpCodeCastFC)              /* float to char */                        \
    VX_HXL_FIXED_OPCODE("cast_(i)d", m_OpCodeCastID)              /* int to double */                        \
    VX_HXL_FIXED_OPCODE("cast_(d)i", m_OpCodeCastDI)              /* double to int */                        \
    VX_HXL_FIXED_OPCODE("cast_(f)d", m_OpCodeCastFD)              /* float to double */                      \
    VX_HXL_FIXED_OPCODE("cast_(d)f", m_OpCodeCastDF)              /* double to float */                      \
    VX_HXL_FIXED_OPCODE("cast_(c)d", m_OpCodeCastCD)              /* char to double */                       \
    VX_HXL_FIXED_OPCODE("cast_(d)c", m_OpCodeCastDC)              /* double to char */                       \
    VX_HXL_FIXED_OPCODE("switch", m_OpCodeSwitch)                 /* switch by case values */                \
    VX_HXL_FIXED_OPCODE("switch_array", m_OpCodeSwitchArray)      /* switch by a jump table */               \
    VX_HXL_FIXED_OPCODE("getxx", m_OpCodeGetXX)                   /* x of a vector2d */                      \
    VX_HXL_FIXED_OPCODE("getyx", m_OpCodeGetYX)                   /* y of a vector2d */                      \
    VX_HXL_FIXED_OPCODE("getxj", m_OpCodeGetXJ)                   /* x of a vector */                        \
    VX_HXL_FIXED_OPCODE("getyj", m_OpCodeGetYJ)                   /* y of a vector */                        \
    VX_HXL_FIXED_OPCODE("getzj", m_OpCodeGetZJ)                   /* z of a vector */                        \
    VX_HXL_FIXED_OPCODE("getrg", m_OpCodeGetRG)                   /* r of a color */                         \
    VX_HXL_FIXED_OPCODE("getgg", m_OpCodeGetGG)                   /* g of a color */                         \
    VX_HXL_FIXED_OPCODE("getbg", m_OpCodeGetBG)                   /* b of a color */                         \
    VX_HXL_FIXED_OPCODE("getag", m_OpCodeGetAG)                   /* a of a color */                         \
    VX_HXL_FIXED_OPCODE("getem", m_OpCodeGetEM)                   /* an element of a matrix */               \
    VX_HXL_FIXED_OPCODE("gettm", m_OpCodeGetTM)                   /* the type word of a matrix */
