// The layouts of the player's own block files, chosen by this project: the world, shape, message,
// configuration, sound, font and picture blocks and the block set that holds them. Player/FORMATS.md says
// the same in prose; both change together. The fields the engine's records carry (object heads, window
// records, palette and sprite blocks) keep the layouts the engine's callers rely on.
#pragma once

#include <cstdint>

namespace Quillomere
{

// Tags of our blocks (header offset 244) and the version we write (header offset 254, high byte first).
inline constexpr const char* kTagWorld = "WRLD";
inline constexpr const char* kTagShapes = "SHAP";
inline constexpr const char* kTagConfig = "CONF";
inline constexpr const char* kTagPrefs = "PREF";
inline constexpr const char* kTagSounds = "SOUN";
inline constexpr const char* kTagFont = "FONT";
inline constexpr const char* kTagPicture = "PICT";
inline constexpr uint16_t kOurBlockVersion = 0x0100;
inline constexpr uint16_t kResourceVersion = 0x050A;

// The block set: one folder holding these files (names matched without regard to case). Only the world
// block must be there.
inline constexpr const char* kSetWorld = "WORLD.WLD";
inline constexpr const char* kSetShapes = "SHAPES.SHP";
inline constexpr const char* kSetPalette = "PALETTE.PAL";
inline constexpr const char* kSetSprites = "SPRITES.SPR";
inline constexpr const char* kSetConfig = "CONFIG.CFG";
inline constexpr const char* kSetResources = "RESOURCE.RES";
inline constexpr const char* kSetMessages = "MESSAGES.MSG";
inline constexpr const char* kSetSounds = "SOUNDS.SND";

// World block: the first chain from 256 is a flat run of object groups (a head chunk of type 0, then the
// object's sub-record chunks of types 1..34); the second chain holds the name groups.
namespace ObjectHead
{
inline constexpr uint32_t kReserved = 4;     // u16, written 0
inline constexpr uint32_t kNumber = 6;       // u16 object number 0..32699
inline constexpr uint32_t kFirstChild = 8;   // i32, from this head's first byte to the child's, 0 none
inline constexpr uint32_t kNextSibling = 12; // i32, likewise
inline constexpr uint32_t kParent = 16;      // engine address of the parent's head, set by InitWorld
inline constexpr uint32_t kSubTable = 20;    // engine address of the sub-record table, set by InitWorld
inline constexpr uint32_t kHighestType = 24; // i16, set by InitWorld
inline constexpr uint32_t kSize = 26;        // i32 x, y, z
inline constexpr uint32_t kPosition = 38;    // i32 x, y, z relative to the parent
inline constexpr uint32_t kWord50 = 50;      // i32
inline constexpr uint32_t kObjectType = 54;  // u16: the shape number
inline constexpr uint32_t kLayer = 56;       // u16
inline constexpr uint32_t kFlags = 58;       // i32
inline constexpr uint32_t kState = 62;       // i32
inline constexpr uint32_t kTrigger = 66;     // u16: trigger, collision and activation bits
inline constexpr uint32_t kMinLength = 68;
} // namespace ObjectHead

inline constexpr int16_t kHighestSubRecord = 34;
inline constexpr uint32_t kObjectLimit = 32700;
// How deep the object tree may nest: the recursive walks of views, sorting and motion rely on it.
inline constexpr uint32_t kMaxTreeDepth = 64;

// Sub-record types.
enum SubRecord : int16_t
{
    kSubHead = 0,
    kSubColours = 1,
    kSubInitialColours = 2,
    kSubPlacement = 3,
    kSubMainProgram = 6,
    kSubTriggerProgram = 8,
    kSubEventProgram = 9,
    kSubPointPairs = 12, // u16 count at 4, entries from 6 {u16 origin point, u16 direction point}
    kSubText = 13,
    kSubViewpoints = 17,
    kSubFogAmbient = 19, // ours: object 0's fog and ambient light
    kSubInitialPosition = 21,
    kSubMotion = 22,
    kSubMessages = 24,    // ours: object 0's message list
    kSubInstruments = 25, // ours: object 0's instrument list
    kSubBoundsOverride = 27,
    kSubSoundMap = 29,
    kSubLink = 30,
    kSubProperties = 31,
    kSubAutoSounds = 34,
};

// Least lengths of the sub-records whose fields the engine reads at fixed offsets; counted lists are checked
// against their counts as well (InitWorld).
inline constexpr uint16_t kPlacementLength = 30;
inline constexpr uint16_t kProgramMaskedLength = 6; // trigger and event programs: u16 mask at 4
inline constexpr uint16_t kMotionLength = 24;
inline constexpr uint16_t kInitialPositionLength = 28;
inline constexpr uint16_t kBoundsOverrideLength = 28;
inline constexpr uint16_t kFogAmbientLength = 80; // i32 36..59, colours 60..75, ambient 76 and its initial 77
inline constexpr uint32_t kPropertyEntry = 46;
inline constexpr uint32_t kAutoSoundEntry = 16;

// Message list (sub-record 24): u16 count at 4, then entries {u16 number 1..200, u16 length n, n text bytes
// ending in NUL}.
inline constexpr uint32_t kMessageCount = 200;
// Instrument list (sub-record 25): from 4, 10-byte entries {i16 instrument, i32 value, u32 style} ended by a
// negative instrument number (the i16 alone).
inline constexpr uint32_t kInstrumentEntry = 10;

// Name groups of the world block's second chain: type 0 {u16 object number at 4, name from 6, NUL ended, at
// most 32 characters}, then type 2 (variable names) and type 3 (comment) with their text from 4.
inline constexpr int16_t kNameHead = 0;
inline constexpr int16_t kNameVariables = 2;
inline constexpr int16_t kNameComment = 3;
inline constexpr uint32_t kNameMax = 32;

// Shape block: the first chain holds one group per shape, numbered from 0 in order, each starting with its
// point list (type 0: u16 count at 4, u16 frames at 6, entries from 8 {u16 flags, i16 x, y, z per frame}),
// followed by its facet references (1), polygon list (2: u16 count at 4, entries from 6 {u8 corners n, u8
// attribute, u16 id, n u16 corners}), colour table (3), animated colours (8), textures (9) and image remap
// table (10). The second chain holds names {u16 number at 4, name from 6}: type 1 shapes, 6 sounds, 7 images.
inline constexpr int16_t kShapePoints = 0;
inline constexpr int16_t kShapeFacetRefs = 1;
inline constexpr int16_t kShapePolygons = 2;
inline constexpr int16_t kShapeColours = 3;
// Facet flags (11): u16 count at 4, then one byte per facet of the polygon list from 6 (0x01 attached in a
// sorted group, 0x02 double-sided, 0x04 lit like the facet before, 0x08 drawn in colour 0, 0x10 not drawn:
// with four corners it starts a sorted group, 0x20 turns the orientation handed on, 0x40 inherits it).
inline constexpr int16_t kShapeFacetFlags = 11;
inline constexpr int16_t kShapeNameShape = 1;
inline constexpr int16_t kShapeNameSound = 6;
inline constexpr int16_t kShapeNameImage = 7;
inline constexpr uint32_t kShapeLimit = 5001;

// Message block (tag MESS): chunks of type 0 {u16 message id at 4, text from 6, NUL ended}.
inline constexpr uint32_t kSystemMessageLimit = 3100;

// Configuration block: type 10 a window record (its bytes from 4: the 119-byte head, then 20-byte
// instrument items), type 11 a key table (u16 count at 4, entries from 6 {u16 key-map index 0..1023, u32
// command word}), type 12 the display settings (u8 background mode at 4, u8 plain background colour at 5).
// Other types are kept and skipped.
inline constexpr int16_t kConfigWindow = 10;
inline constexpr int16_t kConfigKeyTable = 11;
inline constexpr int16_t kConfigDisplay = 12; // u8 background mode at 4, u8 plain background colour at 5
// Type 15, an input-settings table: from byte 4 the table's data (sensitivities of the six movement axes at
// 34, the device buttons' words from 128, the axes' words from 256).
inline constexpr int16_t kConfigInputLayout = 15;
inline constexpr uint32_t kKeyTableEntry = 6;

// Sound, font and picture blocks: chunks of type 0 {u16 number at 4, the item's bytes from 6}.
inline constexpr int16_t kItemChunk = 0;

} // namespace Quillomere
