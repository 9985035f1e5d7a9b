// The browser plug-in interface as the plug-in uses it: the error and reason codes, the instance, stream and
// window records, and the two function tables the browser and the plug-in exchange. Ours, written for this
// plug-in and the test browser host that drives it; on Linux the window record also carries the canvas the
// plug-in draws into, and the browser table the message bus its windows live on.
#pragma once

#include <cstdint>

namespace Quillomere
{
class CvxCanvas;
class CvxMessageBus;
class CvxSocketBus;
class IvxAtomTable;
} // namespace Quillomere

extern "C"
{

    typedef int16_t NPError;
    typedef int16_t NPReason;
    typedef uint8_t NPBool;
    typedef char* NPMIMEType;

    enum : NPError
    {
        NPERR_NO_ERROR = 0,
        NPERR_GENERIC_ERROR = 1,
        NPERR_INVALID_INSTANCE_ERROR = 2,
        NPERR_INVALID_FUNCTABLE_ERROR = 3,
        NPERR_OUT_OF_MEMORY_ERROR = 5,
        NPERR_INCOMPATIBLE_VERSION_ERROR = 8
    };

    enum : NPReason
    {
        NPRES_DONE = 0,
        NPRES_NETWORK_ERR = 1,
        NPRES_USER_BREAK = 2
    };

    // Stream types the plug-in may ask for in NPP_NewStream.
    enum : uint16_t
    {
        NP_NORMAL = 1,
        NP_SEEK = 2,
        NP_ASFILE = 3,
        NP_ASFILEONLY = 4
    };

    // Embedding modes.
    enum : uint16_t
    {
        NP_EMBED = 1,
        NP_FULL = 2
    };

    // The plug-in interface's own version: major 0, minor 11.
    inline constexpr uint8_t NP_VERSION_MAJOR = 0;
    inline constexpr uint8_t NP_VERSION_MINOR = 11;
    // The table version from which the browser offers stream output (NewStream, Write, DestroyStream).
    inline constexpr uint16_t NPVERS_HAS_STREAMOUTPUT = 8;
    // The table version from which the browser takes URL notification and the Java class.
    inline constexpr uint16_t NPVERS_HAS_NOTIFICATION = 9;

    struct NPP_t
    {
        void* pdata; // the plug-in's
        void* ndata; // the browser's
    };
    typedef NPP_t* NPP;

    struct NPStream
    {
        void* pdata; // the plug-in's
        void* ndata; // the browser's
        const char* url;
        uint32_t end; // the total length, 0 when unknown
        uint32_t lastmodified;
        void* notifyData;
    };

    struct NPSavedData
    {
        int32_t len;
        void* buf;
    };

    struct NPWindow
    {
        uint32_t window; // the browser's window for the plug-in, 0 when it is taken away
        int32_t x, y;
        uint32_t width, height;
        Quillomere::CvxCanvas* canvas; // the window's pixels, which the plug-in draws its status into
    };

    struct NPFullPrint
    {
        NPBool pluginPrinted;
        NPBool printOne;
        void* platformPrint;
    };
    struct NPEmbedPrint
    {
        NPWindow window;
        void* platformPrint;
    };
    struct NPPrint
    {
        uint16_t mode; // NP_FULL or NP_EMBED
        union
        {
            NPFullPrint fullPrint;
            NPEmbedPrint embedPrint;
        } print;
    };

    typedef NPError (*NPP_NewProc)(NPMIMEType, NPP, uint16_t, int16_t, char**, char**, NPSavedData*);
    typedef NPError (*NPP_DestroyProc)(NPP, NPSavedData**);
    typedef NPError (*NPP_SetWindowProc)(NPP, NPWindow*);
    typedef NPError (*NPP_NewStreamProc)(NPP, NPMIMEType, NPStream*, NPBool, uint16_t*);
    typedef NPError (*NPP_DestroyStreamProc)(NPP, NPStream*, NPReason);
    typedef void (*NPP_StreamAsFileProc)(NPP, NPStream*, const char*);
    typedef int32_t (*NPP_WriteReadyProc)(NPP, NPStream*);
    typedef int32_t (*NPP_WriteProc)(NPP, NPStream*, int32_t, int32_t, void*);
    typedef void (*NPP_PrintProc)(NPP, NPPrint*);
    typedef int16_t (*NPP_HandleEventProc)(NPP, void*);
    typedef void (*NPP_URLNotifyProc)(NPP, const char*, NPReason, void*);

    struct NPPluginFuncs
    {
        uint16_t size;
        uint16_t version;
        NPP_NewProc newp;
        NPP_DestroyProc destroy;
        NPP_SetWindowProc setwindow;
        NPP_NewStreamProc newstream;
        NPP_DestroyStreamProc destroystream;
        NPP_StreamAsFileProc asfile;
        NPP_WriteReadyProc writeready;
        NPP_WriteProc write;
        NPP_PrintProc print;
        NPP_HandleEventProc event;
        NPP_URLNotifyProc urlnotify;
        void* javaClass;
    };

    // The messages of the browser's own windows that reach a hook besides the keys of the bus (WM_KEYDOWN,
    // WM_KEYUP): WM_SIZE carries the new client width in the low and the height in the high 16 bits of
    // lParam.
    enum : uint32_t
    {
        NPWM_SIZE = 0x0005,
        NPWM_PAINT = 0x000F
    };

    struct NPRect32
    {
        int32_t left, top, right, bottom;
    };

    // A hook on one of the browser's windows sees each message the browser delivers to that window before
    // the window's own procedure does; it answers the message itself, or hands it on through the previous
    // procedure it was given.
    typedef uint32_t (*NPPreviousProc)(void* previous, uint32_t message, uint32_t wParam, uint32_t lParam);
    typedef uint32_t (*NPHookProc)(void* data, uint32_t message, uint32_t wParam, uint32_t lParam,
                                   NPPreviousProc previousProc, void* previous);

    // The browser's window tree as the plug-in may see and change it: parents, rectangles (in screen
    // coordinates), moves inside the parent's client area (without repainting; the window gets NPWM_SIZE),
    // and hooks, each hook a cookie that removes it again (0 when the window cannot be hooked).
    struct NPWindowHooks
    {
        void* host;
        uint32_t (*parentOf)(void* host, uint32_t window);
        NPBool (*windowRect)(void* host, uint32_t window, NPRect32* rect);
        void (*moveWindow)(void* host, uint32_t window, int32_t x, int32_t y, int32_t cx, int32_t cy);
        uint32_t (*hook)(void* host, uint32_t window, NPHookProc proc, void* data);
        void (*unhook)(void* host, uint32_t cookie);
    };

    // What stands for the window system on Linux: the bus the browser's thread pumps, its link to other
    // processes, the global atoms, the browser's message box, and its window tree (null when the browser
    // offers none: the plug-in then neither follows its parent nor forwards the parent's keys).
    struct NPWindowSystem
    {
        Quillomere::CvxMessageBus* bus;
        Quillomere::CvxSocketBus* net;
        Quillomere::IvxAtomTable* atoms;
        void (*messageBox)(const char* text, const char* caption);
        NPWindowHooks* windows;
    };

    typedef NPError (*NPN_GetURLProc)(NPP, const char* url, const char* target);
    typedef NPError (*NPN_NewStreamProc)(NPP, NPMIMEType, const char* target, NPStream**);
    typedef int32_t (*NPN_WriteProc)(NPP, NPStream*, int32_t len, void* buffer);
    typedef NPError (*NPN_DestroyStreamProc)(NPP, NPStream*, NPReason);
    typedef void (*NPN_StatusProc)(NPP, const char* message);
    typedef void* (*NPN_MemAllocProc)(uint32_t size);
    typedef void (*NPN_MemFreeProc)(void* ptr);
    typedef void* (*NPN_GetJavaEnvProc)();

    struct NPNetscapeFuncs
    {
        uint16_t size;
        uint16_t version; // major in the high byte, minor in the low byte
        NPN_GetURLProc geturl;
        NPN_NewStreamProc newstream;
        NPN_WriteProc write;
        NPN_DestroyStreamProc destroystream;
        NPN_StatusProc status;
        NPN_MemAllocProc memalloc;
        NPN_MemFreeProc memfree;
        NPN_GetJavaEnvProc getJavaEnv;
        NPWindowSystem* windowSystem;
    };

    // The library's exports.
    NPError NP_GetEntryPoints(NPPluginFuncs* pFuncs);
    NPError NP_Initialize(NPNetscapeFuncs* pFuncs);
    NPError NP_Shutdown();
}
