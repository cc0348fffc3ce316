// EXIF blocks as no careful writer makes them, written byte by byte: orientation in odd types and
// more than once, entries the metadata library cannot read, maker notes that do not parse. What
// the picture is turned by on opening, and what a saved copy carries.
#include "kernels/metadata/CameraMetadata.h"
#include "kernels/metadata/ExifOrientation.h"
#include "kernels/metadata/MetadataLibrary.h"

#include "ExifRecipes.h"
#include "TestPaths.h"

#include <exiv2/exiv2.hpp>
#include <fstream>
#include <future>
#include <thread>
#include <gtest/gtest.h>

using namespace exifrecipe;

namespace {

// The standard EXIF Orientation tag number. It is matched by number, so an orientation is counted
// in whatever directory or type it turns up.
constexpr uint16_t kOrientation = 0x0112;

// The smallest JPEG the metadata library writes, without any metadata.
Bytes PlainJpeg() {
    // Same in-memory build as an empty JPEG: create, write, then reopen and rewind the io so the
    // whole written file is read back.
    Exiv2::BasicIo::AutoPtr memory(new Exiv2::MemIo);
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::create(Exiv2::ImageType::jpeg, memory);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    const long size = io.size();
    io.seek(0, Exiv2::BasicIo::beg);
    Exiv2::DataBuf buffer = io.read(size);
    return Bytes(buffer.pData_, buffer.pData_ + buffer.size_);
}

std::string WriteFile(const Bytes& bytes, const std::string& name) {
    // Returns the path so the same bytes can also be read through the file-based readers.
    const std::string path = MakeTempDir("odd-exif") + "/" + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The metadata of `tiff` read from a JPEG and written into a fresh one, read back.
Exiv2::ExifData SavedCopy(const Tiff& tiff) {
    // This is the full round trip. `tiff` is built into an EXIF block, put into a plain JPEG on
    // disk and read by CameraMetadata. WriteInto then writes it into a second plain JPEG, which
    // the library reads on its own.
    const CameraMetadata metadata =
        CameraMetadata::ReadFromJpeg(WriteFile(WithExif(PlainJpeg(), Build(tiff)), "in.jpg"));
    const std::string saved = WriteFile(PlainJpeg(), "saved.jpg");
    // EXPECT, not ASSERT, because gtest's ASSERT cannot sit in a function returning a value. After
    // a failed write the saved file is still read back.
    EXPECT_TRUE(metadata.WriteInto(saved, 8, 8));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(saved);
    image->readMetadata();
    return image->exifData();
}

// Returns the text of the first datum with this key, or the marker "(missing)" that the tests
// compare against for absence.
std::string Value(const Exiv2::ExifData& exif, const std::string& key) {
    for (const auto& datum : exif)
        if (datum.key() == key)
            return datum.toString();
    return "(missing)";
}

// True if any datum belongs to the group. It is used to check that no maker-note entries outlive
// the maker note itself.
bool HasGroup(const Exiv2::ExifData& exif, const std::string& group) {
    for (const auto& datum : exif)
        if (datum.groupName() == group)
            return true;
    return false;
}

// Copies the float's bit pattern into an integer and writes it in the byte order the
// non-big-endian cases use, giving a four-byte FLOAT value.
Bytes FloatBytes(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return Writer(false).U32(bits);
}

// A Canon maker note: a directory without header holding one text entry (ImageType), or bytes
// that are no directory at all.
Bytes CanonMakerNote(bool big = false) {
    const Writer w(big);
    Bytes note;
    // The note is an entry count of 1, then one 12-byte entry: tag 0x0006, ASCII, count 4. Four
    // bytes fit the inline value field, so the text sits in the entry itself.
    for (const Bytes& part : {w.U16(1), w.U16(0x0006), w.U16(kAscii), w.U32(4)})
        note.insert(note.end(), part.begin(), part.end());
    // The first four bytes are that inline value, "ABC" and its terminator. The last four zero
    // bytes are the next-directory offset, so the note ends at 2 + 12 + 4 = 18 bytes.
    const uint8_t text[8] = {'A', 'B', 'C', 0, 0, 0, 0, 0};
    note.insert(note.end(), text, text + 8);
    return note;
}
// Forty 0xee bytes. Read as a directory, the first two already claim 0xeeee = 61166 entries, far
// more than 40 bytes can hold, so it cannot parse.
const Bytes kBrokenNote(40, 0xee);

Entry MakerNote(const Bytes& note) {
    // UNDEFINED type with a count equal to the byte length, the form a maker note is stored in.
    return {0x927c, kUndefined, uint32_t(note.size()), note};
}

} // namespace

TEST(OddExifTest, TurnedByTheFirstWholeOrientationAndSavedWithExactlyOneThatSaysUpright) {
    const Entry make = Ascii(0x010f, "Tester");
    const Entry text6 = Ascii(kOrientation, "6");
    // Per the table, the turn comes only from IFD0 entries holding a whole number in a numeric
    // type. Rational 12/2 counts as 6; 13/2 and 6/0 do not, and text never does. A 0 is passed
    // over for a later entry, and the first usable entry wins. Entries in the Exif or thumbnail
    // directory are ignored, and when none qualifies the turn is 1.
    const struct {
        const char* what;
        Tiff tiff;
        int turn;
    } cases[] = {
        {"short 6", {{make, Short(kOrientation, 6)}}, 6},
        {"long 8", {{make, Long(kOrientation, 8)}}, 8},
        {"signed short 3", {{make, {kOrientation, kSShort, 1, Writer(false).U16(3)}}}, 3},
        {"byte 5", {{make, {kOrientation, kByte, 1, {5}}}}, 5},
        {"rational 6/1", {{make, Rational(kOrientation, 6, 1)}}, 6},
        {"rational 12/2", {{make, Rational(kOrientation, 12, 2)}}, 6},
        {"rational 13/2", {{make, Rational(kOrientation, 13, 2)}}, 1},
        {"rational 6/0", {{make, Rational(kOrientation, 6, 0)}}, 1},
        {"float 7", {{make, {kOrientation, kFloat, 1, FloatBytes(7.0f)}}}, 7},
        {"text 6", {{make, text6}}, 1},
        {"6 then 8", {{make, Short(kOrientation, 6), Short(kOrientation, 8)}}, 6},
        {"8 then 6", {{make, Short(kOrientation, 8), Short(kOrientation, 6)}}, 8},
        {"0 then 8", {{make, Short(kOrientation, 0), Short(kOrientation, 8)}}, 8},
        {"text then 3", {{make, text6, Short(kOrientation, 3)}}, 3},
        {"big-endian 6/1",
         {{make, Rational(kOrientation, 6, 1, true)}, {}, {}, /*bigEndian=*/true},
         6},
        {"none", {{make}}, 1},
        {"only in the Exif directory", {{make}, {Short(kOrientation, 6)}}, 1},
        {"3, and 8 in the thumbnail's directory",
         {{make, Short(kOrientation, 3)}, {}, {Short(kOrientation, 8)}},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes jpeg = WithExif(PlainJpeg(), Build(c.tiff));
        // The in-memory and the file-based reader must give the same turn.
        EXPECT_EQ(ReadExifOrientation(jpeg.data(), jpeg.size()), c.turn);
        EXPECT_EQ(ReadExifOrientation(WriteFile(jpeg, "o.jpg")), c.turn);

        const Exiv2::ExifData saved = SavedCopy(c.tiff);
        // Whatever the source held (none, several, or odd types), the saved copy must carry
        // exactly one orientation outside maker-note groups: a SHORT 1 in IFD0, with Make kept.
        std::vector<std::string> orientations;
        for (const auto& datum : saved)
            if (datum.tag() == kOrientation && !Exiv2::ExifTags::isMakerGroup(datum.groupName()))
                orientations.push_back(datum.key() + " " + datum.typeName() + " " +
                                       datum.toString());
        EXPECT_EQ(orientations, std::vector<std::string>{"Exif.Image.Orientation Short 1"});
        EXPECT_EQ(Value(saved, "Exif.Image.Make"), "Tester");
    }
}

TEST(OddExifTest, MalformedEntriesAreLeftOutAndWellFormedOnesKept) {
    const Entry model = Ascii(0x0110, "Camera 1");
    const Entry taken = Ascii(0x9003, "2024:05:01 10:20:30");
    // A type id the library does not know, on a tag it knows.
    const Entry unknownType = {0x9286, 99, 4, {1, 2, 3, 4}};
    // Type id 0 on IFD0's Software tag, another type the library cannot read. The case expects
    // Exif.Image.Software gone.
    const Entry unknownTypeInIfd0 = {0x0131, 0, 4, {'a', 'b', 'c', 0}};
    // A text whose value lies far outside the block.
    const Entry outside = {0x9004, kAscii, 20, Writer(false).U32(0xfff00)};
    // Keys in `kept` must be present in the saved copy and keys in `dropped` absent. A broken
    // Canon note takes its Canon entries with it, while a bad entry beside a good note costs only
    // itself.
    const struct {
        const char* what;
        Tiff tiff;
        std::vector<std::string> kept;
        std::vector<std::string> dropped;
    } cases[] = {
        {"unknown type in the Exif directory",
         {{Ascii(0x010f, "Tester"), model}, {taken, unknownType}},
         {"Exif.Image.Model", "Exif.Photo.DateTimeOriginal"},
         {"Exif.Photo.UserComment"}},
        {"unknown type in IFD0",
         {{Ascii(0x010f, "Tester"), model, unknownTypeInIfd0}, {taken}},
         {"Exif.Image.Model", "Exif.Photo.DateTimeOriginal"},
         {"Exif.Image.Software"}},
        {"value outside the block",
         {{Ascii(0x010f, "Tester"), model}, {taken, outside}},
         {"Exif.Image.Model", "Exif.Photo.DateTimeOriginal"},
         {"Exif.Photo.DateTimeDigitized"}},
        {"maker note that does not parse",
         {{Ascii(0x010f, "Canon"), model}, {taken, MakerNote(kBrokenNote)}},
         {"Exif.Image.Model", "Exif.Photo.DateTimeOriginal"},
         {"Exif.Photo.MakerNote", "Exif.Canon.ImageType"}},
        {"maker note that parses",
         {{Ascii(0x010f, "Canon"), model}, {taken, MakerNote(CanonMakerNote())}},
         {"Exif.Image.Model", "Exif.Photo.DateTimeOriginal", "Exif.Photo.MakerNote",
          "Exif.Canon.ImageType"},
         {}},
        {"maker note that parses beside an unknown type",
         {{Ascii(0x010f, "Canon"), model}, {taken, unknownType, MakerNote(CanonMakerNote())}},
         {"Exif.Image.Model", "Exif.Photo.DateTimeOriginal", "Exif.Photo.MakerNote",
          "Exif.Canon.ImageType"},
         {"Exif.Photo.UserComment"}},
        {"big-endian: broken maker note beside an unknown type",
         {{Ascii(0x010f, "Canon"), model},
          {taken, {0x9286, 99, 4, {1, 2, 3, 4}}, MakerNote(kBrokenNote)},
          {},
          /*bigEndian=*/true},
         {"Exif.Image.Model", "Exif.Photo.DateTimeOriginal"},
         {"Exif.Photo.UserComment", "Exif.Photo.MakerNote"}},
        {"big-endian maker note that parses beside an unknown type",
         {{Ascii(0x010f, "Canon"), model},
          {taken, {0x9286, 99, 4, {1, 2, 3, 4}}, MakerNote(CanonMakerNote(true))},
          {},
          /*bigEndian=*/true},
         {"Exif.Image.Model", "Exif.Photo.MakerNote", "Exif.Canon.ImageType"},
         {"Exif.Photo.UserComment"}},
        // The library does not read the notes of a maker it does not know: nothing to fault.
        {"opaque maker note of an unknown maker",
         {{Ascii(0x010f, "Tester"), model}, {taken, MakerNote(kBrokenNote)}},
         {"Exif.Image.Model", "Exif.Photo.DateTimeOriginal", "Exif.Photo.MakerNote"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stderr is captured around the round trip, so any message the library prints while
        // reading or writing fails the case.
        testing::internal::CaptureStderr();
        const Exiv2::ExifData saved = SavedCopy(c.tiff);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the library's log stays quiet";
        // Make is expected in every case, whatever else is dropped.
        EXPECT_NE(Value(saved, "Exif.Image.Make"), "(missing)");
        for (const std::string& key : c.kept)
            EXPECT_NE(Value(saved, key), "(missing)") << key;
        for (const std::string& key : c.dropped)
            EXPECT_EQ(Value(saved, key), "(missing)") << key;
        // When the Canon entry survives, its text must be the inline "ABC" from CanonMakerNote.
        if (Value(saved, "Exif.Canon.ImageType") != "(missing)") {
            EXPECT_EQ(Value(saved, "Exif.Canon.ImageType"), "ABC");
        }
        if (Value(saved, "Exif.Photo.MakerNote") == "(missing)") {
            EXPECT_FALSE(HasGroup(saved, "Canon")) << "nothing read from a dropped maker note";
        }
        // Every saved datum must have a type the library can name, so no unknown type id is
        // carried into the copy.
        for (const auto& datum : saved)
            EXPECT_NE(Exiv2::TypeInfo::typeName(datum.typeId()), nullptr) << datum.key();
    }
}

// The library's log handler is one for the process; each thread sees only its own complaints.
TEST(OddExifTest, ComplaintsAreCountedPerThread) {
    const Bytes broken =
        Build({{Ascii(0x010f, "Canon")}, {{0x9286, 99, 4, {1, 2, 3, 4}}, MakerNote(kBrokenNote)}});
    const Bytes clean = Build({{Ascii(0x010f, "Tester")}, {Ascii(0x9003, "2024:05:01 10:20:30")}});
    // Decodes straight with the library's EXIF parser, bypassing CameraMetadata, so only the
    // library's own parsing is involved.
    auto parse = [](const Bytes& block) {
        Exiv2::ExifData data;
        Exiv2::ExifParser::decode(data, block.data(), uint32_t(block.size()));
    };
    // Created on this thread before the other one starts, so it must not see what that thread
    // provokes.
    MetadataComplaints here;
    std::promise<void> complained;
    // The other thread parses the broken block and checks that its own counter is above zero
    // before fulfilling the promise.
    std::thread other([&] {
        MetadataComplaints there;
        parse(broken);
        EXPECT_GT(there.Count(), 0);
        complained.set_value();
    });
    // Waiting on the promise guarantees the other thread has already complained before this thread
    // parses the clean block. A shared count would therefore show here as nonzero.
    complained.get_future().wait();
    parse(clean);
    EXPECT_EQ(here.Count(), 0) << "the other thread's complaints are not ours";
    // Joined before the broken block is parsed here, so the nonzero count below comes from this
    // thread alone.
    other.join();
    parse(broken);
    EXPECT_GT(here.Count(), 0);
    // Reset brings the count of the same object back to zero.
    here.Reset();
    EXPECT_EQ(here.Count(), 0);
}
