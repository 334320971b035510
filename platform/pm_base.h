#ifndef KOVA_PLATFORM_PM_BASE_H
#define KOVA_PLATFORM_PM_BASE_H

// Basic types, handles, records and error codes shared by every part of the window-system API.
// Handles are 32-bit numbers issued by one counter and never reused, never pointers.

#include <cstddef>
#include <cstdint>

/// Fixed-width scalar types of the API.
///@{
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint8_t BYTE;
typedef int32_t BOOL;
typedef int32_t FIXED; ///< 16.16 fixed point
typedef char CHAR;
typedef const char* PCSZ;
typedef char* PSZ;
///@}

/// Truth values of BOOL.
///@{
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
///@}

/// Handles: window, anchor block (session), message queue, presentation space, device context,
/// region, bitmap and mouse pointer.
///@{
typedef uint32_t HWND;
typedef uint32_t HAB;
typedef uint32_t HMQ;
typedef uint32_t HPS;
typedef uint32_t HDC;
typedef uint32_t HRGN;
typedef uint32_t HBITMAP;
typedef uint32_t HPOINTER;
///@}

/// A message parameter: a pointer-sized number, or two 16-bit halves packed by MP2().
typedef uintptr_t MPARAM;
/// What a window procedure answers for a message.
typedef uintptr_t MRESULT;

/// A window procedure: handles message msg sent or dispatched to hwnd.
typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

/// A class is a name, or a predefined class given as a small number disguised as a pointer.
typedef const char* CLASS;

/// The null handle, the desktop window, and the top and bottom of the z-order (`behind` arguments).
///@{
constexpr uint32_t NULLHANDLE = 0;
constexpr HWND HWND_DESKTOP = 1;
constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;
///@}

/// Parameter packing: two 16-bit halves in the low 32 bits of a message parameter; MPLO/MPHI
/// (MPSLO/MPSHI signed) take them apart, the others carry a pointer or a LONG.
///@{
constexpr MPARAM MP2(uint32_t lo, uint32_t hi) {
    return static_cast<MPARAM>(((hi & 0xFFFFu) << 16) | (lo & 0xFFFFu));
}
constexpr USHORT MPLO(MPARAM mp) { return static_cast<USHORT>(mp & 0xFFFFu); }
constexpr USHORT MPHI(MPARAM mp) { return static_cast<USHORT>((mp >> 16) & 0xFFFFu); }
constexpr SHORT MPSLO(MPARAM mp) { return static_cast<SHORT>(mp & 0xFFFFu); }
constexpr SHORT MPSHI(MPARAM mp) { return static_cast<SHORT>((mp >> 16) & 0xFFFFu); }
inline MPARAM MPFROMP(const void* p) { return reinterpret_cast<MPARAM>(p); }
template <class T> inline T* PVOIDFROMMP(MPARAM mp) { return reinterpret_cast<T*>(mp); }
constexpr MPARAM MPFROMLONG(LONG l) { return static_cast<MPARAM>(static_cast<ULONG>(l)); }
constexpr LONG LONGFROMMP(MPARAM mp) { return static_cast<LONG>(static_cast<ULONG>(mp)); }
///@}

/// A point in pixels.
struct POINTL {
    LONG x;
    LONG y;
};

/// Half-open: covers columns xLeft..xRight-1 and rows yBottom..yTop-1. The field order lets a
/// RECTL* be passed where two POINTLs are expected.
struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};

/// A size in pixels.
struct SIZEL {
    LONG cx;
    LONG cy;
};

/// A size in 16.16 fixed point (the character box).
struct SIZEF {
    FIXED cx;
    FIXED cy;
};

/// Error ids are (severity << 16) | code: the severities and the PMERR_* codes that
/// WinGetLastError reports, and the Dos* return codes.
///@{
constexpr ULONG SEVERITY_WARNING = 4;
constexpr ULONG SEVERITY_ERROR = 8;
constexpr ULONG PMERR_INVALID_HWND = 0x1001;
constexpr ULONG PMERR_INVALID_HPS = 0x1002;
constexpr ULONG PMERR_INVALID_PARAMETER = 0x1003;
constexpr ULONG PMERR_NOT_INITIALIZED = 0x1004;
constexpr ULONG PMERR_NO_MSG_QUEUE = 0x1005;
constexpr ULONG PMERR_QUEUE_EXISTS = 0x1006;
constexpr ULONG PMERR_INVALID_CLASS = 0x1007;
constexpr ULONG PMERR_DISPLAY_UNAVAILABLE = 0x1008;
constexpr ULONG PMERR_INVALID_LCID = 0x1009;
constexpr ULONG PMERR_INVALID_REGION = 0x100A;
constexpr ULONG PMERR_INVALID_BITMAP = 0x100B;
constexpr ULONG PMERR_OUT_OF_MEMORY = 0x100C;
constexpr ULONG PMERR_CREATION_REFUSED = 0x100D;
constexpr ULONG NO_ERROR = 0;
constexpr ULONG ERROR_INVALID_FREQUENCY = 0x0101;
///@}

/// Error record handed out by WinGetErrorInfo: a fixed part, then an array of text offsets, then
/// NUL-terminated texts; every offset counts from the start of the record.
struct ERRINFO {
    ULONG cbFixedErrInfo;
    ULONG idError;
    ULONG cDetailLevel;
    ULONG offaoffszMsg;
    ULONG offBinaryData;
};

#endif
