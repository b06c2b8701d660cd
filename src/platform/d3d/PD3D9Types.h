// PD3D9Types.h - the Direct3D 9 enumerations, records and result codes of the graphics layer.
//
// Only the subset the renderer uses, with Direct3D 9's own names and numeric values, so that
// numbers written in data files or logs mean what they mean on that platform. Records carry the
// fields the engine reads or writes; they are not binary images of the platform's records,
// except D3DLIGHT9 and D3DMATERIAL9, which keep their exact layout (104 and 68 bytes).
#pragma once
#include "platform/PD3DTypes.h"

// The graphics layer takes an SDL_Window* as its HWND.
using INT    = int32_t;
using LPCSTR = const char*;

constexpr BOOL FALSE = 0;
constexpr BOOL TRUE  = 1;

// Clear, LockRect and StretchRect take rectangles of this type, and each of them reads a null
// pointer as the whole target, level or surface.
struct RECT {
    LONG left, top, right, bottom;
};

// ---- result codes ---------------------------------------------------------------------------

constexpr HRESULT MakeD3DResult(unsigned code) { return static_cast<HRESULT>(0x88760000u | code); }

// Each error code is MakeD3DResult of its number, which ORs that number into the fixed high part
// 0x88760000. For example, 2156 is 0x86C, so D3DERR_INVALIDCALL is 0x8876086C. A number must stay
// below 0x10000 so that it does not merge into the high part.
constexpr HRESULT D3D_OK                          = S_OK;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT       = MakeD3DResult(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeD3DResult(2073);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG      = MakeD3DResult(2074);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeD3DResult(2075);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG      = MakeD3DResult(2076);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS        = MakeD3DResult(2077);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeD3DResult(2078);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE   = MakeD3DResult(2079);
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE   = MakeD3DResult(2081);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeD3DResult(2082);
constexpr HRESULT D3DERR_DRIVERINTERNALERROR      = MakeD3DResult(2087);
constexpr HRESULT D3DERR_NOTFOUND                 = MakeD3DResult(2150);
constexpr HRESULT D3DERR_MOREDATA                 = MakeD3DResult(2151);
constexpr HRESULT D3DERR_DEVICELOST               = MakeD3DResult(2152);
constexpr HRESULT D3DERR_DEVICENOTRESET           = MakeD3DResult(2153);
constexpr HRESULT D3DERR_NOTAVAILABLE             = MakeD3DResult(2154);
constexpr HRESULT D3DERR_INVALIDDEVICE            = MakeD3DResult(2155);
constexpr HRESULT D3DERR_INVALIDCALL              = MakeD3DResult(2156);
constexpr HRESULT D3DERR_DRIVERINVALIDCALL        = MakeD3DResult(2157);
// The values are not in ascending order; each keeps the platform's number, so these two sit below
// the rest.
constexpr HRESULT D3DERR_WASSTILLDRAWING          = MakeD3DResult(540);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY         = MakeD3DResult(380);
// This is the result an armed EffectCompile fault answers.
constexpr HRESULT D3DXERR_INVALIDDATA             = MakeD3DResult(2905);

// ---- adapter and device creation ------------------------------------------------------------

constexpr UINT D3D_SDK_VERSION     = 32;
constexpr UINT D3DADAPTER_DEFAULT  = 0;

// No device type is 0, so a zero-filled D3DCAPS9 names none of them.
enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3, D3DDEVTYPE_NULLREF = 4 };

// These are separate bits ORed into CreateDevice's BehaviorFlags; the three vertex-processing
// choices are 0x20, 0x40 and 0x80, so testing for one of them is a bit test.
constexpr DWORD D3DCREATE_FPU_PRESERVE              = 0x02;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING    = 0x80;

// Packs four characters with the first in the lowest byte, so 'D','X','T','1' gives bytes 0x44,
// 0x58, 0x54, 0x31, which is 0x31545844. The BYTE cast keeps a negative char from sign-extending
// over the higher bytes.
constexpr DWORD MakeFourCC(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24);
}

// Display, depth, buffer and block-compressed formats share one enumeration. The DXT values are
// FourCC codes far above the small numbers, so no table can be indexed directly by format value.
// INDEX16 and INDEX32 choose 2-byte or 4-byte indices.
enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN    = 0,
    D3DFMT_R8G8B8     = 20,
    D3DFMT_A8R8G8B8   = 21,
    D3DFMT_X8R8G8B8   = 22,
    D3DFMT_R5G6B5     = 23,
    D3DFMT_X1R5G5B5   = 24,
    D3DFMT_A1R5G5B5   = 25,
    D3DFMT_A4R4G4B4   = 26,
    D3DFMT_A8         = 28,
    D3DFMT_L8         = 50,
    D3DFMT_D32        = 71,
    D3DFMT_D24S8      = 75,
    D3DFMT_D24X8      = 77,
    D3DFMT_D16        = 80,
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16    = 101,
    D3DFMT_INDEX32    = 102,
    D3DFMT_DXT1       = MakeFourCC('D', 'X', 'T', '1'),
    D3DFMT_DXT3       = MakeFourCC('D', 'X', 'T', '3'),
    D3DFMT_DXT5       = MakeFourCC('D', 'X', 'T', '5'),
};

// NONE is the only multisample value defined here.
enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };

// The present flags are bits in D3DPRESENT_PARAMETERS::Flags. Of the interval values, DEFAULT and
// ONE are small numbers, while IMMEDIATE uses the top bit alone, 0x80000000.
constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER  = 0x1;
constexpr DWORD D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;
constexpr UINT  D3DPRESENT_RATE_DEFAULT             = 0;
constexpr UINT  D3DPRESENT_INTERVAL_DEFAULT         = 0;
constexpr UINT  D3DPRESENT_INTERVAL_ONE             = 1;
constexpr UINT  D3DPRESENT_INTERVAL_IMMEDIATE       = 0x80000000u;

// CreateDevice and Reset both take this record through a non-const pointer; hDeviceWindow holds
// the SDL_Window* that HWND stands for in this layer.
struct D3DPRESENT_PARAMETERS {
    UINT                BackBufferWidth;
    UINT                BackBufferHeight;
    D3DFORMAT           BackBufferFormat;
    UINT                BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD               MultiSampleQuality;
    D3DSWAPEFFECT       SwapEffect;
    HWND                hDeviceWindow;
    BOOL                Windowed;
    BOOL                EnableAutoDepthStencil;
    D3DFORMAT           AutoDepthStencilFormat;
    DWORD               Flags;
    UINT                FullScreen_RefreshRateInHz;
    UINT                PresentationInterval;
};

// Puts a prefix in the top 16 bits, the major version in bits 8 to 15 and the minor in the low
// byte, so D3DPS_VERSION(2, 0) is 0xFFFF0200. A minor above 255 would spill into the major's bits.
// Within one prefix, later versions give larger values, so caps >= D3DPS_VERSION(2, 0) tests for
// 2.0 or later.
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) { return 0xFFFF0000u | (major << 8) | minor; }
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) { return 0xFFFE0000u | (major << 8) | minor; }

// The capabilities the engine reads.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT       AdapterOrdinal;
    DWORD      MaxTextureWidth;
    DWORD      MaxTextureHeight;
    DWORD      MaxTextureBlendStages;
    DWORD      MaxSimultaneousTextures;
    DWORD      MaxActiveLights;
    DWORD      MaxPrimitiveCount;
    DWORD      MaxVertexIndex;
    DWORD      MaxStreams;
    DWORD      VertexShaderVersion;
    // Encoded with D3DPS_VERSION; the recording adapter reports
    // CPD3DBackend::GetPixelShaderVersion, which is 2.0 unless a test changes it.
    DWORD      PixelShaderVersion;
};

// ---- resources ------------------------------------------------------------------------------

enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

// The Type field that the GetDesc calls report for each kind of resource.
enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE = 1, D3DRTYPE_TEXTURE = 3, D3DRTYPE_VERTEXBUFFER = 6, D3DRTYPE_INDEXBUFFER = 7
};

// Usage flags are bits ORed together; textures with RENDERTARGET must be created in
// D3DPOOL_DEFAULT.
constexpr DWORD D3DUSAGE_RENDERTARGET       = 0x001;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL       = 0x002;
constexpr DWORD D3DUSAGE_WRITEONLY          = 0x008;
constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x010;
constexpr DWORD D3DUSAGE_DONOTCLIP          = 0x020;
constexpr DWORD D3DUSAGE_DYNAMIC            = 0x200;

// Lock flags are ORed together for buffer Lock and for LockRect. A READONLY buffer lock reports a
// written range of size 0, and a DISCARD lock leaves the whole buffer pending for the back-end in
// CPBufferStorage.
constexpr DWORD D3DLOCK_READONLY    = 0x0010;
constexpr DWORD D3DLOCK_NOSYSLOCK   = 0x0800;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x1000;
constexpr DWORD D3DLOCK_DISCARD     = 0x2000;

struct D3DSURFACE_DESC {
    D3DFORMAT           Format;
    D3DRESOURCETYPE     Type;
    DWORD               Usage;
    D3DPOOL             Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD               MultiSampleQuality;
    UINT                Width;
    UINT                Height;
};

// Size is in bytes, the same unit as CreateVertexBuffer's Length.
struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT       Format;
    D3DRESOURCETYPE Type;
    DWORD           Usage;
    D3DPOOL         Pool;
    UINT            Size;
    DWORD           FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT       Format;
    D3DRESOURCETYPE Type;
    DWORD           Usage;
    D3DPOOL         Pool;
    UINT            Size;
};

// The texel at column x and row y of the locked rectangle starts at pBits + y * Pitch + x * (bytes
// per texel), so rows are stepped by Pitch and not by width times texel size.
struct D3DLOCKED_RECT {
    INT   Pitch;                                 // bytes from one row to the next
    void* pBits;
};

// ---- flexible vertex formats ----------------------------------------------------------------

constexpr DWORD D3DFVF_XYZ            = 0x002;
// The position kind is found by masking with D3DFVF_POSITION_MASK; XYZRHW vertices are already in
// screen space and skip the transforms.
constexpr DWORD D3DFVF_XYZRHW         = 0x004;
constexpr DWORD D3DFVF_POSITION_MASK  = 0x400E;
constexpr DWORD D3DFVF_NORMAL         = 0x010;
constexpr DWORD D3DFVF_PSIZE          = 0x020;
constexpr DWORD D3DFVF_DIFFUSE        = 0x040;
constexpr DWORD D3DFVF_SPECULAR       = 0x080;
// The texture-coordinate count sits in bits 8 to 11: (fvf & D3DFVF_TEXCOUNT_MASK) >>
// D3DFVF_TEXCOUNT_SHIFT gives 1 for D3DFVF_TEX1 (0x100) and 2 for D3DFVF_TEX2 (0x200).
constexpr DWORD D3DFVF_TEXCOUNT_MASK  = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX1           = 0x100;
constexpr DWORD D3DFVF_TEX2           = 0x200;

// ---- drawing --------------------------------------------------------------------------------

enum D3DPRIMITIVETYPE : DWORD {
    // The primitive count maps to vertices or indices by type: n triangles in a list read 3n, in a
    // strip or fan n + 2; a line list reads 2n and a line strip n + 1.
    D3DPT_POINTLIST = 1, D3DPT_LINELIST = 2, D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4, D3DPT_TRIANGLESTRIP = 5, D3DPT_TRIANGLEFAN = 6
};

// Clear flags are bits, so D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER is 0x3 and clears colour and depth
// in one call.
constexpr DWORD D3DCLEAR_TARGET  = 0x1;
constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// The values are sparse, and WORLD at 256 is far above the rest, so transforms cannot be held in a
// small array indexed by value.
enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTS_VIEW = 2, D3DTS_PROJECTION = 3, D3DTS_TEXTURE0 = 16, D3DTS_WORLD = 256
};

enum D3DRENDERSTATETYPE : DWORD {
    D3DRS_ZENABLE = 7, D3DRS_FILLMODE = 8, D3DRS_SHADEMODE = 9, D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15, D3DRS_LASTPIXEL = 16, D3DRS_SRCBLEND = 19, D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22, D3DRS_ZFUNC = 23, D3DRS_ALPHAREF = 24, D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26, D3DRS_ALPHABLENDENABLE = 27, D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29, D3DRS_FOGCOLOR = 34, D3DRS_FOGTABLEMODE = 35, D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37, D3DRS_FOGDENSITY = 38, D3DRS_RANGEFOGENABLE = 48, D3DRS_STENCILENABLE = 52,
    D3DRS_TEXTUREFACTOR = 60, D3DRS_CLIPPING = 136, D3DRS_LIGHTING = 137, D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140, D3DRS_COLORVERTEX = 141, D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143, D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146, D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148, D3DRS_COLORWRITEENABLE = 168, D3DRS_BLENDOP = 171,
};
// The highest value listed is D3DRS_BLENDOP at 171, so an array of this many entries indexed by
// the state value itself holds every state.
constexpr DWORD kD3DRenderStateCount = 256;      // every D3DRS_ value is below this

// These are the values SetRenderState takes for the matching states (D3DZB for ZENABLE, D3DCULL
// for CULLMODE and so on). D3DFILL, D3DSHADE, D3DCULL, D3DCMP, D3DBLEND and D3DBLENDOP start at 1,
// so a zero stored for those states matches no enumerator.
enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFOGMODE : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5, D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8
};
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3, D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6, D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8, D3DBLEND_DESTCOLOR = 9, D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11
};
enum D3DBLENDOP : DWORD {
    D3DBLENDOP_ADD = 1, D3DBLENDOP_SUBTRACT = 2, D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4, D3DBLENDOP_MAX = 5
};
enum D3DMATERIALCOLORSOURCE : DWORD { D3DMCS_MATERIAL = 0, D3DMCS_COLOR1 = 1, D3DMCS_COLOR2 = 2 };

constexpr DWORD kD3DTextureStages = 8;           // stages and samplers the device keeps and blends

enum D3DTEXTURESTAGESTATETYPE : DWORD {
    D3DTSS_COLOROP = 1, D3DTSS_COLORARG1 = 2, D3DTSS_COLORARG2 = 3, D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5, D3DTSS_ALPHAARG2 = 6, D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24, D3DTSS_COLORARG0 = 26, D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28, D3DTSS_CONSTANT = 32
};
// The highest stage state listed is D3DTSS_CONSTANT at 32, hence 33 entries per stage when the
// states are indexed by value.
constexpr DWORD kD3DStageStateCount = 33;

enum D3DTEXTUREOP : DWORD {
    D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5, D3DTOP_MODULATE4X = 6, D3DTOP_ADD = 7, D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9, D3DTOP_SUBTRACT = 10, D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12, D3DTOP_BLENDTEXTUREALPHA = 13, D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDCURRENTALPHA = 16
};

// The low four bits choose the source and the two higher bits modify it: D3DTA_TEXTURE |
// D3DTA_COMPLEMENT is 0x12, and 0x12 & D3DTA_SELECTMASK gives back 0x02, the texture.
constexpr DWORD D3DTA_SELECTMASK     = 0x0F;
constexpr DWORD D3DTA_DIFFUSE        = 0x00;
constexpr DWORD D3DTA_CURRENT        = 0x01;
constexpr DWORD D3DTA_TEXTURE        = 0x02;
constexpr DWORD D3DTA_TFACTOR        = 0x03;
constexpr DWORD D3DTA_SPECULAR       = 0x04;
constexpr DWORD D3DTA_COMPLEMENT     = 0x10;
constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

enum D3DSAMPLERSTATETYPE : DWORD {
    D3DSAMP_ADDRESSU = 1, D3DSAMP_ADDRESSV = 2, D3DSAMP_ADDRESSW = 3, D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5, D3DSAMP_MINFILTER = 6, D3DSAMP_MIPFILTER = 7,
    D3DSAMP_MIPMAPLODBIAS = 8, D3DSAMP_MAXMIPLEVEL = 9, D3DSAMP_MAXANISOTROPY = 10
};
// Every listed sampler state is at most 10, below this count.
constexpr DWORD kD3DSamplerStateCount = 14;

enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3, D3DTADDRESS_BORDER = 4
};
// StretchRect takes POINT or LINEAR; the MAGFILTER, MINFILTER and MIPFILTER sampler states take
// these values as well.
enum D3DTEXTUREFILTERTYPE : DWORD {
    D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3
};

// ---- lights and material --------------------------------------------------------------------

constexpr DWORD kD3DMaxLights = 30;              // lights the device lights a vertex with

// No light type is 0, so a zero-filled D3DLIGHT9 names no type.
enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

struct D3DLIGHT9 {
    D3DLIGHTTYPE  Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR     Position;                      // world space; point and spot lights
    D3DVECTOR     Direction;                     // world space; spot and directional lights
    float         Range;                         // beyond it a point or spot light gives nothing
    float         Falloff;                       // spot cone falloff exponent
    // For example, with Attenuation0 at 0, Attenuation1 at 0.5, Attenuation2 at 0 and a distance
    // of 4, the factor is 1 / (0 + 2 + 0) = 0.5.
    float         Attenuation0;                  // 1 / (a0 + a1 d + a2 d^2)
    float         Attenuation1;
    float         Attenuation2;
    float         Theta;                         // spot inner cone angle, radians
    float         Phi;                           // spot outer cone angle, radians
};
// The check catches any change of field type or padding that alters the total size, but not two
// same-sized fields swapped.
static_assert(sizeof(D3DLIGHT9) == 104, "D3DLIGHT9 keeps the platform's layout");

// Power is the exponent of the specular highlight.
struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float         Power;
};
static_assert(sizeof(D3DMATERIAL9) == 68, "D3DMATERIAL9 keeps the platform's layout");
