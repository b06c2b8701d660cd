// PD3DXBuffer.h - a block of bytes handed out by D3DX calls (compiler error texts).
#pragma once
#include "platform/d3d/PD3DX9.h"

#include <string>
#include <vector>

class CPD3DXBuffer final : public ID3DXBuffer {
public:
    explicit CPD3DXBuffer(const std::string& text) : m_bytes(text.begin(), text.end()) { m_bytes.push_back('\0'); }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override;
    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return DWORD(m_bytes.size()); }

private:
    ~CPD3DXBuffer() override = default;

    std::vector<char> m_bytes;
    ULONG             m_refs = 1;
};
