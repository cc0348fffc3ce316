// HEIF and AVIF: the picture sizes in the 'ispe' properties and in the data of any grid or
// overlay item, found by walking the boxes with every size checked against its parent and the
// file.
#include "kernels/loadguard/formats/FormatChecks.h"

#include <map>
#include <vector>

namespace loadguard::formats {

namespace {

// Far beyond what a camera or phone writes, low enough that a walk stays quick.
constexpr int kMaxBoxes = 20000;
constexpr int kMaxDepth = 8;

struct Box {
    std::uint64_t start = 0; // of its header
    std::uint64_t body = 0;  // of its contents
    std::uint64_t end = 0;
    char type[5] = {};
};

struct Walk {
    explicit Walk(const Fields& fields) : f(fields) {}
    const Fields& f;
    int boxes = 0;
    Problem problem;
};

// A box type, with bytes no name holds shown as '?' (it may end up in a message).
bool FourCc(const Fields& f, std::uint64_t at, char (&type)[5]) {
    if (!f.Get(at, type, 4))
        return false;
    for (int i = 0; i < 4; ++i)
        if (type[i] < 0x20 || type[i] > 0x7E)
            type[i] = '?';
    return true;
}

bool U64(const Fields& f, std::uint64_t at, std::uint64_t& v) {
    std::uint32_t high, low;
    if (!f.U32(at, true, high) || !f.U32(at + 4, true, low))
        return false;
    v = std::uint64_t(high) << 32 | low;
    return true;
}

// The boxes between `from` and `to`, each whole within them; false (with the walk's problem set)
// at the first that is not.
bool Children(Walk& walk, std::uint64_t from, std::uint64_t to, std::vector<Box>& out) {
    out.clear();
    for (std::uint64_t at = from; at < to;) {
        if (++walk.boxes > kMaxBoxes) {
            walk.problem = "it has more than " + std::to_string(kMaxBoxes) + " boxes";
            return false;
        }
        Box box;
        box.start = at;
        std::uint32_t size32;
        if (to - at < 8 || !walk.f.U32(at, true, size32) || !FourCc(walk.f, at + 4, box.type)) {
            walk.problem = "a box header is cut short";
            return false;
        }
        std::uint64_t size = size32;
        box.body = at + 8;
        if (size32 == 1) {
            if (to - at < 16 || !U64(walk.f, at + 8, size)) {
                walk.problem = "a box header is cut short";
                return false;
            }
            box.body = at + 16;
        } else if (size32 == 0) {
            size = to - at; // to the end of its parent
        }
        if (size < box.body - at) {
            walk.problem = std::string("its '") + box.type + "' box gives a size of " +
                           std::to_string(size) + " bytes, less than its own header";
            return false;
        }
        if (size > to - at) {
            walk.problem = to == walk.f.FileSize()
                               ? std::string("the file ends inside its '") + box.type +
                                     "' box: it is cut short or damaged"
                               : std::string("its '") + box.type + "' box of " +
                                     std::to_string(size) +
                                     " bytes does not fit in the box around it";
            return false;
        }
        box.end = at + size;
        out.push_back(box);
        at = box.end;
    }
    return true;
}

const Box* Find(const std::vector<Box>& boxes, const char* type) {
    for (const Box& b : boxes)
        if (std::string(b.type) == type)
            return &b;
    return nullptr;
}

// Items whose picture is made from others, with a size of their own: grids and overlays.
struct Derived {
    std::uint32_t id;
    bool overlay;
};

// Such items, from 'iinf'.
std::vector<Derived> DerivedItems(const Walk& walk, const Box& iinf) {
    std::vector<Derived> grids;
    std::uint32_t version;
    if (!walk.f.U8(iinf.body, version))
        return grids;
    const std::uint64_t first = iinf.body + 4 + (version == 0 ? 2 : 4);
    Walk inner(walk.f);
    std::vector<Box> entries;
    if (first > iinf.end || !Children(inner, first, iinf.end, entries))
        return grids;
    for (const Box& infe : entries) {
        std::uint32_t v, id;
        char type[5] = {};
        if (std::string(infe.type) != "infe" || !walk.f.U8(infe.body, v) || v < 2)
            continue;
        const std::uint64_t idAt = infe.body + 4;
        const bool wide = v >= 3;
        if (wide ? !walk.f.U32(idAt, true, id) : !walk.f.U16(idAt, true, id))
            continue;
        const std::uint64_t typeAt = idAt + (wide ? 4 : 2) + 2;
        if (typeAt + 4 > infe.end || !FourCc(walk.f, typeAt, type))
            continue;
        if (std::string(type) == "grid" || std::string(type) == "iovl")
            grids.push_back({id, std::string(type) == "iovl"});
    }
    return grids;
}

bool Sized(const Fields& f, std::uint64_t at, unsigned bytes, std::uint64_t& v) {
    std::uint32_t part;
    switch (bytes) {
    case 0:
        v = 0;
        return true;
    case 4:
        if (!f.U32(at, true, part))
            return false;
        v = part;
        return true;
    case 8:
        return U64(f, at, v);
    default:
        return false;
    }
}

// Where each item's data starts in the file, for items stored in one extent: in the file itself
// or in the 'idat' box.
std::map<std::uint32_t, std::uint64_t> ItemStarts(const Fields& f, const Box& iloc,
                                                  const Box* idat) {
    std::map<std::uint32_t, std::uint64_t> starts;
    std::uint32_t version, sizes, sizes2, count;
    if (!f.U8(iloc.body, version) || version > 2 || !f.U8(iloc.body + 4, sizes) ||
        !f.U8(iloc.body + 5, sizes2))
        return starts;
    const unsigned offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = sizes2 >> 4;
    const unsigned indexSize = version >= 1 ? sizes2 & 15 : 0;
    std::uint64_t at = iloc.body + 6;
    if (version < 2 ? !f.U16(at, true, count) : !f.U32(at, true, count))
        return starts;
    at += version < 2 ? 2 : 4;
    for (std::uint32_t i = 0; i < count && at < iloc.end; ++i) {
        std::uint32_t id, method = 0, extents;
        if (version < 2 ? !f.U16(at, true, id) : !f.U32(at, true, id))
            return starts;
        at += version < 2 ? 2 : 4;
        if (version >= 1) {
            if (!f.U16(at, true, method))
                return starts;
            method &= 15;
            at += 2;
        }
        std::uint64_t base;
        at += 2; // data reference index
        if (!Sized(f, at, baseSize, base) || !f.U16(at + baseSize, true, extents))
            return starts;
        at += baseSize + 2;
        std::uint64_t offset = 0;
        for (std::uint32_t e = 0; e < extents; ++e) {
            std::uint64_t extentOffset, length;
            at += indexSize;
            if (!Sized(f, at, offsetSize, extentOffset) ||
                !Sized(f, at + offsetSize, lengthSize, length))
                return starts;
            if (e == 0)
                offset = extentOffset;
            at += offsetSize + lengthSize;
        }
        if (extents != 1 || at > iloc.end)
            continue;
        if (method == 0)
            starts[id] = base + offset;
        else if (method == 1 && idat)
            starts[id] = idat->body + base + offset;
    }
    return starts;
}

// A grid's or overlay's output size, from its data: a version the library does not look at, flags
// whose lowest bit makes the sizes 32 bits wide, then rows and columns (grid) or four 16-bit fill
// values (overlay) before the sizes.
Problem CheckDerived(const Fields& f, std::uint64_t at, bool overlay, std::uint64_t limit) {
    std::uint32_t flags, width, height;
    if (!f.U8(at + 1, flags))
        return std::nullopt; // the library refuses what it cannot read itself
    const std::uint64_t sizes = at + (overlay ? 10 : 4);
    const bool wide = (flags & 1) != 0;
    if (wide ? !f.U32(sizes, true, width) || !f.U32(sizes + 4, true, height)
             : !f.U16(sizes, true, width) || !f.U16(sizes + 2, true, height))
        return std::nullopt;
    return SizeProblem(width, height, limit);
}

} // namespace

bool LooksLikeHeif(const Fields& f) {
    std::uint32_t size;
    if (!f.StartsWith("ftyp", 4) || !f.U32(0, true, size))
        return false;
    const std::uint64_t end = size < 16 ? 12 : size;
    for (std::uint64_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        char brand[5] = {};
        if (!FourCc(f, at, brand))
            return false;
        for (const char* heif :
             {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"})
            if (std::string(brand) == heif)
                return true;
    }
    return false;
}

Problem CheckHeif(const Fields& f, std::uint64_t limit) {
    Walk walk(f);
    std::vector<Box> top, inMeta, inIprp, properties;
    if (!Children(walk, 0, f.FileSize(), top))
        return walk.problem;
    const Box* meta = Find(top, "meta");
    if (!meta)
        return "it holds no still picture";
    // 'meta' is a full box: a version and flags before its children.
    if (!Children(walk, meta->body + 4, meta->end, inMeta))
        return walk.problem;
    bool sized = false;
    if (const Box* iprp = Find(inMeta, "iprp")) {
        if (!Children(walk, iprp->body, iprp->end, inIprp))
            return walk.problem;
        if (const Box* ipco = Find(inIprp, "ipco")) {
            if (!Children(walk, ipco->body, ipco->end, properties))
                return walk.problem;
            for (const Box& p : properties) {
                std::uint32_t width, height;
                if (std::string(p.type) != "ispe")
                    continue;
                if (p.end - p.body < 12 || !f.U32(p.body + 4, true, width) ||
                    !f.U32(p.body + 8, true, height))
                    return "its 'ispe' box is too short for a size";
                if (Problem size = SizeProblem(width, height, limit))
                    return size;
                sized = true;
            }
        }
    }
    const Box* iinf = Find(inMeta, "iinf");
    const Box* iloc = Find(inMeta, "iloc");
    if (iinf && iloc) {
        const std::vector<Derived> derived = DerivedItems(walk, *iinf);
        if (!derived.empty()) {
            const std::map<std::uint32_t, std::uint64_t> starts =
                ItemStarts(f, *iloc, Find(inMeta, "idat"));
            for (const Derived& item : derived) {
                const auto start = starts.find(item.id);
                if (start == starts.end())
                    continue;
                if (Problem size = CheckDerived(f, start->second, item.overlay, limit))
                    return size;
            }
        }
    }
    if (!sized)
        return "it gives no picture size";
    return std::nullopt;
}

} // namespace loadguard::formats
