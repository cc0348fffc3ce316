#pragma once
#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>
#include <wx/stream.h>

// Collects an encoder's output in memory. The toolkit's memory stream grows its buffer to the
// exact size at every write, which copies the whole file again and again: quadratic in its size.
class GrowingOutputStream : public wxOutputStream {
public:
    const std::vector<unsigned char>& Bytes() const { return m_Bytes; }
    std::vector<unsigned char> TakeBytes() {
        m_Position = 0;
        return std::move(m_Bytes);
    }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override {
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        if (m_Position + size > m_Bytes.size())
            m_Bytes.resize(m_Position + size);
        std::copy(bytes, bytes + size, m_Bytes.begin() + long(m_Position));
        m_Position += size;
        return size;
    }
    wxFileOffset OnSysSeek(wxFileOffset offset, wxSeekMode mode) override {
        wxFileOffset from = 0;
        if (mode == wxFromCurrent)
            from = wxFileOffset(m_Position);
        else if (mode == wxFromEnd)
            from = wxFileOffset(m_Bytes.size());
        if (from + offset < 0)
            return wxInvalidOffset;
        m_Position = size_t(from + offset);
        return wxFileOffset(m_Position);
    }
    wxFileOffset OnSysTell() const override { return wxFileOffset(m_Position); }

private:
    std::vector<unsigned char> m_Bytes;
    size_t m_Position = 0;
};
