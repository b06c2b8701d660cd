/*
 * Holds the two tables behind CPFxStateTable: each state an effect may assign, with its kind, its
 * target state number and its value domain, and each symbolic value, with the domain it belongs
 * to. Find and FindSymbol search these tables linearly. They compare names without regard to case
 * using POSIX strcasecmp and answer the first match in table order. A value name can occur in
 * several domains (None, Point, Add, Subtract), so the domain passed to FindSymbol decides which
 * one is meant. Both tables are const and local to this file, so lookups share no changing state.
 */
#include "platform/d3d/PFxStateTable.h"

#include <strings.h>

namespace {

// These short aliases keep the kind column of kStates narrow. Texture and PixelShader are spelled
// out in full.
constexpr EPFxStateKind R = EPFxStateKind::Render;
constexpr EPFxStateKind T = EPFxStateKind::Stage;
constexpr EPFxStateKind S = EPFxStateKind::Sampler;
constexpr EPFxStateKind M = EPFxStateKind::Material;

// Material entries have no Direct3D state number, so their state field carries the material part
// instead, cast to DWORD.
DWORD Part(EPFxMaterialPart part) { return static_cast<DWORD>(part); }

// Table order is only the lookup order, and no two names here differ only by case, so reordering
// changes no result. Texture and PixelShader both hold state 0 and are told apart by kind and
// domain. The name Texture is also a TextureArg symbol, but that lives in the other table and does
// not clash.
const SPFxStateInfo kStates[] = {
    {"ZEnable", R, D3DRS_ZENABLE, EPFxDomain::Bool},
    {"ZWriteEnable", R, D3DRS_ZWRITEENABLE, EPFxDomain::Bool},
    {"ZFunc", R, D3DRS_ZFUNC, EPFxDomain::Compare},
    {"FillMode", R, D3DRS_FILLMODE, EPFxDomain::Fill},
    {"AlphaBlendEnable", R, D3DRS_ALPHABLENDENABLE, EPFxDomain::Bool},
    {"SrcBlend", R, D3DRS_SRCBLEND, EPFxDomain::Blend},
    {"DestBlend", R, D3DRS_DESTBLEND, EPFxDomain::Blend},
    {"BlendOp", R, D3DRS_BLENDOP, EPFxDomain::BlendOp},
    {"AlphaTestEnable", R, D3DRS_ALPHATESTENABLE, EPFxDomain::Bool},
    {"AlphaRef", R, D3DRS_ALPHAREF, EPFxDomain::Number},
    {"AlphaFunc", R, D3DRS_ALPHAFUNC, EPFxDomain::Compare},
    {"CullMode", R, D3DRS_CULLMODE, EPFxDomain::Cull},
    {"DitherEnable", R, D3DRS_DITHERENABLE, EPFxDomain::Bool},
    {"FogEnable", R, D3DRS_FOGENABLE, EPFxDomain::Bool},
    {"SpecularEnable", R, D3DRS_SPECULARENABLE, EPFxDomain::Bool},
    {"TextureFactor", R, D3DRS_TEXTUREFACTOR, EPFxDomain::Number},
    {"Lighting", R, D3DRS_LIGHTING, EPFxDomain::Bool},
    {"Ambient", R, D3DRS_AMBIENT, EPFxDomain::Number},
    {"ColorVertex", R, D3DRS_COLORVERTEX, EPFxDomain::Bool},
    {"LocalViewer", R, D3DRS_LOCALVIEWER, EPFxDomain::Bool},
    {"NormalizeNormals", R, D3DRS_NORMALIZENORMALS, EPFxDomain::Bool},
    {"DiffuseMaterialSource", R, D3DRS_DIFFUSEMATERIALSOURCE, EPFxDomain::MaterialSource},
    {"SpecularMaterialSource", R, D3DRS_SPECULARMATERIALSOURCE, EPFxDomain::MaterialSource},
    {"AmbientMaterialSource", R, D3DRS_AMBIENTMATERIALSOURCE, EPFxDomain::MaterialSource},
    {"EmissiveMaterialSource", R, D3DRS_EMISSIVEMATERIALSOURCE, EPFxDomain::MaterialSource},
    {"ColorWriteEnable", R, D3DRS_COLORWRITEENABLE, EPFxDomain::Number},
    {"ColorOp", T, D3DTSS_COLOROP, EPFxDomain::TextureOp},
    {"ColorArg0", T, D3DTSS_COLORARG0, EPFxDomain::TextureArg},
    {"ColorArg1", T, D3DTSS_COLORARG1, EPFxDomain::TextureArg},
    {"ColorArg2", T, D3DTSS_COLORARG2, EPFxDomain::TextureArg},
    {"AlphaOp", T, D3DTSS_ALPHAOP, EPFxDomain::TextureOp},
    {"AlphaArg0", T, D3DTSS_ALPHAARG0, EPFxDomain::TextureArg},
    {"AlphaArg1", T, D3DTSS_ALPHAARG1, EPFxDomain::TextureArg},
    {"AlphaArg2", T, D3DTSS_ALPHAARG2, EPFxDomain::TextureArg},
    {"TexCoordIndex", T, D3DTSS_TEXCOORDINDEX, EPFxDomain::Number},
    {"AddressU", S, D3DSAMP_ADDRESSU, EPFxDomain::Address},
    {"AddressV", S, D3DSAMP_ADDRESSV, EPFxDomain::Address},
    {"AddressW", S, D3DSAMP_ADDRESSW, EPFxDomain::Address},
    {"MagFilter", S, D3DSAMP_MAGFILTER, EPFxDomain::Filter},
    {"MinFilter", S, D3DSAMP_MINFILTER, EPFxDomain::Filter},
    {"MipFilter", S, D3DSAMP_MIPFILTER, EPFxDomain::Filter},
    {"MaxAnisotropy", S, D3DSAMP_MAXANISOTROPY, EPFxDomain::Number},
    {"Texture", EPFxStateKind::Texture, 0, EPFxDomain::TextureRef},
    {"MaterialDiffuse", M, Part(EPFxMaterialPart::Diffuse), EPFxDomain::Colour},
    {"MaterialAmbient", M, Part(EPFxMaterialPart::Ambient), EPFxDomain::Colour},
    {"MaterialSpecular", M, Part(EPFxMaterialPart::Specular), EPFxDomain::Colour},
    {"MaterialEmissive", M, Part(EPFxMaterialPart::Emissive), EPFxDomain::Colour},
    {"MaterialPower", M, Part(EPFxMaterialPart::Power), EPFxDomain::Number},
    {"PixelShader", EPFxStateKind::PixelShader, 0, EPFxDomain::Glsl},
};

// One value name: domain scopes the name, and value is what an assignment of that name stores.
struct SPFxSymbol {
    EPFxDomain  domain;
    const char* name;
    DWORD       value;
};

// Number, Colour, TextureRef and Glsl have no entries, so FindSymbol answers false for every name
// in those domains.
const SPFxSymbol kSymbols[] = {
    {EPFxDomain::Bool, "False", FALSE}, {EPFxDomain::Bool, "True", TRUE},
    {EPFxDomain::Compare, "Never", D3DCMP_NEVER}, {EPFxDomain::Compare, "Less", D3DCMP_LESS},
    {EPFxDomain::Compare, "Equal", D3DCMP_EQUAL}, {EPFxDomain::Compare, "LessEqual", D3DCMP_LESSEQUAL},
    {EPFxDomain::Compare, "Greater", D3DCMP_GREATER}, {EPFxDomain::Compare, "NotEqual", D3DCMP_NOTEQUAL},
    {EPFxDomain::Compare, "GreaterEqual", D3DCMP_GREATEREQUAL}, {EPFxDomain::Compare, "Always", D3DCMP_ALWAYS},
    {EPFxDomain::Blend, "Zero", D3DBLEND_ZERO}, {EPFxDomain::Blend, "One", D3DBLEND_ONE},
    {EPFxDomain::Blend, "SrcColor", D3DBLEND_SRCCOLOR}, {EPFxDomain::Blend, "InvSrcColor", D3DBLEND_INVSRCCOLOR},
    {EPFxDomain::Blend, "SrcAlpha", D3DBLEND_SRCALPHA}, {EPFxDomain::Blend, "InvSrcAlpha", D3DBLEND_INVSRCALPHA},
    {EPFxDomain::Blend, "DestAlpha", D3DBLEND_DESTALPHA}, {EPFxDomain::Blend, "InvDestAlpha", D3DBLEND_INVDESTALPHA},
    {EPFxDomain::Blend, "DestColor", D3DBLEND_DESTCOLOR}, {EPFxDomain::Blend, "InvDestColor", D3DBLEND_INVDESTCOLOR},
    {EPFxDomain::Blend, "SrcAlphaSat", D3DBLEND_SRCALPHASAT},
    {EPFxDomain::BlendOp, "Add", D3DBLENDOP_ADD}, {EPFxDomain::BlendOp, "Subtract", D3DBLENDOP_SUBTRACT},
    {EPFxDomain::BlendOp, "RevSubtract", D3DBLENDOP_REVSUBTRACT}, {EPFxDomain::BlendOp, "Min", D3DBLENDOP_MIN},
    {EPFxDomain::BlendOp, "Max", D3DBLENDOP_MAX},
    {EPFxDomain::Cull, "None", D3DCULL_NONE}, {EPFxDomain::Cull, "CW", D3DCULL_CW}, {EPFxDomain::Cull, "CCW", D3DCULL_CCW},
    {EPFxDomain::Fill, "Point", D3DFILL_POINT}, {EPFxDomain::Fill, "Wireframe", D3DFILL_WIREFRAME},
    {EPFxDomain::Fill, "Solid", D3DFILL_SOLID},
    {EPFxDomain::MaterialSource, "Material", D3DMCS_MATERIAL}, {EPFxDomain::MaterialSource, "Color1", D3DMCS_COLOR1},
    {EPFxDomain::MaterialSource, "Color2", D3DMCS_COLOR2},
    {EPFxDomain::TextureOp, "Disable", D3DTOP_DISABLE}, {EPFxDomain::TextureOp, "SelectArg1", D3DTOP_SELECTARG1},
    {EPFxDomain::TextureOp, "SelectArg2", D3DTOP_SELECTARG2}, {EPFxDomain::TextureOp, "Modulate", D3DTOP_MODULATE},
    {EPFxDomain::TextureOp, "Modulate2x", D3DTOP_MODULATE2X}, {EPFxDomain::TextureOp, "Modulate4x", D3DTOP_MODULATE4X},
    {EPFxDomain::TextureOp, "Add", D3DTOP_ADD}, {EPFxDomain::TextureOp, "AddSigned", D3DTOP_ADDSIGNED},
    {EPFxDomain::TextureOp, "AddSigned2x", D3DTOP_ADDSIGNED2X}, {EPFxDomain::TextureOp, "Subtract", D3DTOP_SUBTRACT},
    {EPFxDomain::TextureOp, "AddSmooth", D3DTOP_ADDSMOOTH},
    {EPFxDomain::TextureOp, "BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA},
    {EPFxDomain::TextureOp, "BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA},
    {EPFxDomain::TextureOp, "BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA},
    {EPFxDomain::TextureOp, "BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA},
    {EPFxDomain::TextureArg, "Diffuse", D3DTA_DIFFUSE}, {EPFxDomain::TextureArg, "Current", D3DTA_CURRENT},
    {EPFxDomain::TextureArg, "Texture", D3DTA_TEXTURE}, {EPFxDomain::TextureArg, "TFactor", D3DTA_TFACTOR},
    {EPFxDomain::TextureArg, "Specular", D3DTA_SPECULAR}, {EPFxDomain::TextureArg, "Complement", D3DTA_COMPLEMENT},
    {EPFxDomain::TextureArg, "AlphaReplicate", D3DTA_ALPHAREPLICATE},
    {EPFxDomain::Address, "Wrap", D3DTADDRESS_WRAP}, {EPFxDomain::Address, "Mirror", D3DTADDRESS_MIRROR},
    {EPFxDomain::Address, "Clamp", D3DTADDRESS_CLAMP}, {EPFxDomain::Address, "Border", D3DTADDRESS_BORDER},
    {EPFxDomain::Filter, "None", D3DTEXF_NONE}, {EPFxDomain::Filter, "Point", D3DTEXF_POINT},
    {EPFxDomain::Filter, "Linear", D3DTEXF_LINEAR}, {EPFxDomain::Filter, "Anisotropic", D3DTEXF_ANISOTROPIC},
};

} // namespace

// Find("zenable") and Find("ZENABLE") both answer the ZEnable entry. The pointer refers into the
// static table, so it stays valid for the whole run.
const SPFxStateInfo* CPFxStateTable::Find(const std::string& name)
{
    for (const SPFxStateInfo& info : kStates)
        if (strcasecmp(info.name, name.c_str()) == 0)
            return &info;
    return nullptr;
}

// FindSymbol(Filter, "none") gives D3DTEXF_NONE, while FindSymbol(Cull, "None") gives
// D3DCULL_NONE. value is written only on a match, so it keeps its old content when false is
// answered.
bool CPFxStateTable::FindSymbol(EPFxDomain domain, const std::string& symbol, DWORD& value)
{
    for (const SPFxSymbol& entry : kSymbols)
        if (entry.domain == domain && strcasecmp(entry.name, symbol.c_str()) == 0) {
            value = entry.value;
            return true;
        }
    return false;
}
