// The .res reader: lookups on well-formed images and a clear error, never an out-of-bounds
// read, on malformed ones.
#include "sim/resources/res_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/resources/string_table_image.h"

namespace sim {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using Bytes = std::vector<uint8_t>;

void PutWord(Bytes& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutDword(Bytes& out, uint32_t value) {
    PutWord(out, uint16_t(value));
    PutWord(out, uint16_t(value >> 16));
}

void PutText(Bytes& out, std::u16string_view text) {
    for (char16_t c : text) PutWord(out, c);
    PutWord(out, 0);
}

void PutKey(Bytes& out, const ResourceKey& key) {
    if (key.isNumber) {
        PutWord(out, 0xFFFF);
        PutWord(out, key.number);
    } else {
        PutText(out, key.name);
    }
}

void PadTo4(Bytes& out) {
    while (out.size() % 4 != 0) out.push_back(0);
}

// One well-formed entry, as the resource compiler writes it.
Bytes Entry(const ResourceKey& type, const ResourceKey& name, const Bytes& data,
            uint16_t language = 0x409, uint16_t memoryFlags = 0x1030) {
    Bytes names;
    PutKey(names, type);
    PutKey(names, name);
    PadTo4(names);
    Bytes out;
    PutDword(out, uint32_t(data.size()));
    PutDword(out, uint32_t(8 + names.size() + 16));
    out.insert(out.end(), names.begin(), names.end());
    PutDword(out, 0);  // data version
    PutWord(out, memoryFlags);
    PutWord(out, language);
    PutDword(out, 0);  // version
    PutDword(out, 0);  // characteristics
    out.insert(out.end(), data.begin(), data.end());
    PadTo4(out);
    return out;
}

Bytes LeadingEntry() {
    return Entry(ResourceKey::Number(0), ResourceKey::Number(0), {}, 0, 0);
}

Bytes Image(std::initializer_list<Bytes> entries) {
    Bytes out = LeadingEntry();
    for (const Bytes& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

// A string block: 16 slots, each a length and the units.
Bytes StringBlock(std::initializer_list<std::u16string_view> strings) {
    Bytes out;
    for (std::u16string_view s : strings) {
        PutWord(out, uint16_t(s.size()));
        for (char16_t c : s) PutWord(out, c);
    }
    return out;
}

void SetDword(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

const ResourceKey kRcdata = ResourceKey::Number(kResourceTypeRcdata);
const ResourceKey kString = ResourceKey::Number(kResourceTypeString);

TEST(ResourceKeyTest, FromWin32ReadsOrdinalsHashNumbersAndNames) {
    EXPECT_EQ(ResourceKey::FromWin32(reinterpret_cast<const char16_t*>(uintptr_t(110))),
              ResourceKey::Number(110));
    EXPECT_EQ(ResourceKey::FromWin32(reinterpret_cast<const char16_t*>(uintptr_t(0xFFFF))),
              ResourceKey::Number(0xFFFF));
    EXPECT_EQ(ResourceKey::FromWin32(nullptr), ResourceKey::Number(0));
    EXPECT_EQ(ResourceKey::FromWin32(u"#110"), ResourceKey::Number(110));
    EXPECT_EQ(ResourceKey::FromWin32(u"#65535"), ResourceKey::Number(65535));
    EXPECT_EQ(ResourceKey::FromWin32(u"jpg"), ResourceKey::Name(u"JPG"));
    // Not numbers: these stay names and only match a resource spelled so.
    EXPECT_EQ(ResourceKey::FromWin32(u"#65536"), ResourceKey::Name(u"#65536"));
    EXPECT_EQ(ResourceKey::FromWin32(u"#1a"), ResourceKey::Name(u"#1A"));
    EXPECT_EQ(ResourceKey::FromWin32(u"#"), ResourceKey::Name(u"#"));
}

TEST(ResourceKeyTest, NamesCompareWithoutCaseAndNeverEqualNumbers) {
    EXPECT_EQ(ResourceKey::Name(u"Jpg"), ResourceKey::Name(u"JPG"));
    EXPECT_EQ(ResourceKey::Name(u"caf\u00e9"), ResourceKey::Name(u"CAF\u00c9"));
    EXPECT_NE(ResourceKey::Name(u"JPG"), ResourceKey::Name(u"JPEG"));
    EXPECT_NE(ResourceKey::Name(u"#5"), ResourceKey::Number(5));
    EXPECT_NE(ResourceKey::Name(u""), ResourceKey::Number(0));
}

class ResourceFileTest : public ::testing::Test {
  protected:
    ResourceFile MustParse(const Bytes& image) {
        image_ = image;
        std::string error;
        std::optional<ResourceFile> file = ResourceFile::Parse(image_, &error);
        EXPECT_TRUE(file.has_value()) << error;
        return file ? std::move(*file) : ResourceFile();
    }
    Bytes image_;
};

TEST_F(ResourceFileTest, FindsEntriesByNumberAndByNameInAnyCase) {
    const ResourceFile file = MustParse(Image({
        Entry(kRcdata, ResourceKey::Number(105), {1, 2, 3}, 0x409, 0x30),
        Entry(ResourceKey::Name(u"jpg"), ResourceKey::Number(110), {9, 8, 7, 6, 5}),
        Entry(kRcdata, ResourceKey::Name(u"Config"), {42}),
    }));
    ASSERT_EQ(file.Entries().size(), 3u);

    const ResourceEntry* rcdata = file.Find(kRcdata, ResourceKey::Number(105));
    ASSERT_NE(rcdata, nullptr);
    EXPECT_EQ(Bytes(rcdata->data.begin(), rcdata->data.end()), (Bytes{1, 2, 3}));
    EXPECT_EQ(rcdata->language, 0x409);
    EXPECT_EQ(rcdata->memoryFlags, 0x30);

    const ResourceEntry* jpg =
        file.Find(ResourceKey::FromWin32(u"JPG"), ResourceKey::FromWin32(u"#110"));
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(Bytes(jpg->data.begin(), jpg->data.end()), (Bytes{9, 8, 7, 6, 5}));
    EXPECT_EQ(jpg->type, ResourceKey::Name(u"JPG"));

    const ResourceEntry* config = file.Find(kRcdata, ResourceKey::Name(u"CONFIG"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->data.size(), 1u);

    EXPECT_EQ(file.Find(kRcdata, ResourceKey::Number(110)), nullptr);
    EXPECT_EQ(file.Find(ResourceKey::Name(u"JPG"), ResourceKey::Number(105)), nullptr);
    EXPECT_EQ(file.Find(ResourceKey::Number(0), ResourceKey::Number(0)), nullptr)
        << "the leading empty entry is not a resource";
}

TEST_F(ResourceFileTest, FindGivesTheFirstOfSeveralLanguages) {
    const ResourceFile file = MustParse(Image({
        Entry(kRcdata, ResourceKey::Number(1), {7}, 0x407),
        Entry(kRcdata, ResourceKey::Number(1), {8}, 0x409),
    }));
    const ResourceEntry* entry = file.Find(kRcdata, ResourceKey::Number(1));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->language, 0x407);
    EXPECT_EQ(entry->data[0], 7);
}

TEST_F(ResourceFileTest, ReadsAnImageThatIsNotAlignedInMemory) {
    const Bytes image = Image({Entry(kString, ResourceKey::Number(7), StringBlock({u"", u"ab"})),
                               Entry(kRcdata, ResourceKey::Number(2), {5, 6})});
    Bytes shifted(1, 0xEE);
    shifted.insert(shifted.end(), image.begin(), image.end());
    std::string error;
    std::optional<ResourceFile> file = ResourceFile::Parse(std::span(shifted).subspan(1), &error);
    ASSERT_TRUE(file.has_value()) << error;
    EXPECT_EQ(file->String(97), u"ab");
    ASSERT_NE(file->Find(kRcdata, ResourceKey::Number(2)), nullptr);
    EXPECT_EQ(file->Find(kRcdata, ResourceKey::Number(2))->data[1], 6);
}

TEST_F(ResourceFileTest, StringsComeFromBlockIdShiftedPlusOne) {
    // Block 7 holds ids 96..111; block 2501 holds 40000..40015.
    const ResourceFile file = MustParse(Image({
        Entry(kString, ResourceKey::Number(7),
              StringBlock({u"", u"", u"", u"", u"", u"", u"", u"Title", u"Quorvel", u"", u"", u"",
                           u"", u"", u"", u"Fifteen"})),
        Entry(kString, ResourceKey::Number(2501),
              StringBlock({u"", u"", u"", u"Enable", u"\u00e9\u4e2d"})),
    }));
    EXPECT_EQ(file.String(103), u"Title");
    EXPECT_EQ(file.String(104), u"Quorvel");
    EXPECT_EQ(file.String(111), u"Fifteen");
    EXPECT_EQ(file.String(40003), u"Enable");
    EXPECT_EQ(file.String(40004), u"\u00e9\u4e2d");

    // A present slot of length 0 is an empty string, not a missing one.
    ASSERT_TRUE(file.String(96).has_value());
    EXPECT_TRUE(file.String(96)->empty());
    // The short block ends after slot 4: later slots and other blocks are missing.
    EXPECT_EQ(file.String(40005), std::nullopt);
    EXPECT_EQ(file.String(40015), std::nullopt);
    EXPECT_EQ(file.String(112), std::nullopt);
    EXPECT_EQ(file.String(0), std::nullopt);
    // Only the low 16 bits of an id count, as with LoadString.
    EXPECT_EQ(file.String(0x10000 + 103), u"Title");
}

// The image LoadStringW points into: each string of a block after its length and before a
// terminator, the slots a block leaves out empty, and of a block given in two languages the
// first; other entries add nothing.
TEST_F(ResourceFileTest, TheStringImageHoldsTheFirstLanguagesBlockWithLengthsAndTerminators) {
    const ResourceFile file = MustParse(Image({
        Entry(ResourceKey::Name(u"JPG"), ResourceKey::Number(7), {1, 2}),
        Entry(kRcdata, ResourceKey::Number(7), {1, 2}),
        Entry(kString, ResourceKey::Number(7),
              StringBlock({u"", u"", u"", u"", u"", u"", u"", u"Title"}), 0x409),
        Entry(kString, ResourceKey::Number(7), StringBlock({u"Titel"}), 0x407),
    }));
    const std::shared_ptr<const StringTableImage> image = StringTableImage::Build(file);
    ASSERT_NE(image, nullptr);
    const char16_t* title = image->Find(103);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title[-1], 5u);
    EXPECT_EQ(std::u16string_view(title, 6), std::u16string_view(u"Title\0", 6));
    EXPECT_EQ(image->Find(0x10000 + 103), title) << "only the low 16 bits count";
    for (std::uint32_t id : {96u, 104u, 111u}) {
        const char16_t* empty = image->Find(id);
        ASSERT_NE(empty, nullptr) << id;
        EXPECT_EQ(empty[-1], 0u) << id;
        EXPECT_EQ(empty[0], 0u) << id;
    }
    EXPECT_EQ(image->Find(95), nullptr);
    EXPECT_EQ(image->Find(112), nullptr);

    const std::shared_ptr<const StringTableImage> none =
        StringTableImage::Build(MustParse(Image({})));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Find(0), nullptr);
}

struct MalformedCase {
    const char* what;
    Bytes image;
    size_t offset;        // where the message says the fault is
    const char* message;  // part of the message
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.what;
}

// Entries start at 32, after the leading empty entry; an entry with ordinal type and name has
// its data at 64.
std::vector<MalformedCase> MalformedCases() {
    std::vector<MalformedCase> cases;
    const Bytes good = Entry(kRcdata, ResourceKey::Number(1), {1, 2, 3, 4});
    auto withEntry = [](Bytes entry) {
        Bytes image = LeadingEntry();
        image.insert(image.end(), entry.begin(), entry.end());
        return image;
    };

    cases.push_back({"empty file", {}, 0, "empty file"});
    {
        Bytes image = LeadingEntry();
        image.resize(20);
        cases.push_back({"leading entry cut short", image, 0,
                         "header of 32 bytes runs past the end of the file (20 bytes left)"});
    }
    cases.push_back({"no leading empty entry", good, 0, "first entry must be the empty"});
    {
        Bytes image = LeadingEntry();
        SetDword(image, 0, 4);  // leading entry claims data
        image.insert(image.end(), 4, 0);
        cases.push_back({"leading entry with data", image, 0, "first entry must be the empty"});
    }
    {
        Bytes image = withEntry(good);
        image.resize(32 + 5);
        cases.push_back(
            {"truncated entry header", image, 32, "truncated entry header: 5 bytes left"});
    }
    {
        Bytes image = withEntry(good);
        image.resize(32 + 20);
        cases.push_back({"header cut short", image, 32, "header of 32 bytes runs past the end"});
    }
    {
        Bytes image = withEntry(good);
        SetDword(image, 36, 16);
        cases.push_back({"header size below any header", image, 36, "below the smallest"});
    }
    {
        Bytes image = withEntry(good);
        SetDword(image, 36, 34);
        cases.push_back({"header size not a multiple of 4", image, 36, "not a multiple of 4"});
    }
    {
        // Type "JPG" needs 8 bytes and name 4: fields take 8 + 12 + 16 = 36, not 32.
        Bytes image = withEntry(Entry(ResourceKey::Name(u"JPG"), ResourceKey::Number(110), {}));
        SetDword(image, 36, 32);
        cases.push_back({"header size too small for a named type", image, 36,
                         "header size 32 is too small for its fields (36 bytes)"});
    }
    {
        Bytes image = withEntry(good);
        SetDword(image, 36, 36);
        cases.push_back({"header size larger than its fields", image, 36,
                         "header size 36 is larger than its fields (32 bytes)"});
    }
    {
        Bytes image = withEntry(good);
        SetDword(image, 32, 100);
        cases.push_back({"data past the end", image, 32,
                         "data of 100 bytes runs past the end of the file (4 bytes left"});
    }
    {
        Bytes image = withEntry(good);
        SetDword(image, 32, 0xFFFFFFFF);
        cases.push_back({"data size near 4 GiB", image, 32, "data of 4294967295 bytes runs past"});
    }
    {
        Bytes image = withEntry(Entry(kRcdata, ResourceKey::Number(1), {1, 2, 3}));
        image.pop_back();
        cases.push_back({"padding after the data missing at the end", image, 67,
                         "padding after the data runs past the end"});
    }
    {
        Bytes image = withEntry(Entry(kRcdata, ResourceKey::Number(1), {1, 2, 3}));
        image[67] = 0xAA;
        cases.push_back({"non-zero padding after the data", image, 67, "padding byte is not zero"});
    }
    {
        // Type "AB" (6 bytes) and ordinal name (4) end at 18 within the entry: 2 bytes padding.
        Bytes image = withEntry(Entry(ResourceKey::Name(u"AB"), ResourceKey::Number(1), {}));
        image[32 + 19] = 1;
        cases.push_back(
            {"non-zero padding after the names", image, 32 + 19, "padding byte is not zero"});
    }
    {
        // A type name that fills the header up to its end without a terminator.
        Bytes image = LeadingEntry();
        PutDword(image, 0);
        PutDword(image, 32);
        for (int i = 0; i < 12; ++i) PutWord(image, u'A');
        cases.push_back({"type name without terminator", image, 40,
                         "resource type has no terminator within the header"});
    }
    {
        Bytes image = LeadingEntry();
        PutDword(image, 0);
        PutDword(image, 32);
        PutWord(image, 0xFFFF);
        PutWord(image, 10);
        for (int i = 0; i < 10; ++i) PutWord(image, u'N');
        cases.push_back({"name without terminator", image, 44,
                         "resource name has no terminator within the header"});
    }
    {
        // A type name of 11 letters fills the smallest header: no room is left for the name.
        Bytes image = LeadingEntry();
        PutDword(image, 0);
        PutDword(image, 32);
        PutText(image, u"ABCDEFGHIJK");
        cases.push_back(
            {"no room for the name", image, 64, "resource name runs past the end of the header"});
    }
    {
        // Of 10 letters: the name's 0xFFFF fits, its ordinal does not.
        Bytes image = LeadingEntry();
        PutDword(image, 0);
        PutDword(image, 32);
        PutText(image, u"ABCDEFGHIJ");
        PutWord(image, 0xFFFF);
        cases.push_back({"name ordinal cut off", image, 62,
                         "resource name ordinal runs past the end of the header"});
    }
    cases.push_back({"leading entry of another type",
                     Entry(ResourceKey::Number(1), ResourceKey::Number(0), {}, 0, 0), 0,
                     "first entry must be the empty"});
    cases.push_back({"leading entry of another name",
                     Entry(ResourceKey::Number(0), ResourceKey::Number(1), {}, 0, 0), 0,
                     "first entry must be the empty"});
    {
        Bytes image = withEntry(Entry(kRcdata, ResourceKey::Number(1), {}));
        image[44] = 0;  // name field: 0x0000 instead of 0xFFFF
        image[45] = 0;
        cases.push_back({"empty name", image, 44, "resource name is an empty name"});
    }
    {
        Bytes block = StringBlock({u"ok"});
        PutWord(block, 5);  // claims 5 units, has 1
        PutWord(block, u'x');
        cases.push_back({"string past the end of its block",
                         withEntry(Entry(kString, ResourceKey::Number(1), block)), 64 + 6,
                         "string of 5 characters runs past the end of its string table"});
    }
    {
        Bytes block = StringBlock({u"ok"});
        block.push_back(0);
        cases.push_back({"string block ending inside a length",
                         withEntry(Entry(kString, ResourceKey::Number(1), block)), 64 + 6,
                         "ends inside a string's length"});
    }
    cases.push_back({"string table named by a name",
                     withEntry(Entry(kString, ResourceKey::Name(u"S"), StringBlock({u"x"}))), 32,
                     "not named by a block number"});
    cases.push_back({"string table block 4097",
                     withEntry(Entry(kString, ResourceKey::Number(4097), StringBlock({u"x"}))), 32,
                     "not named by a block number"});
    cases.push_back({"string table block 0",
                     withEntry(Entry(kString, ResourceKey::Number(0), StringBlock({u"x"}))), 32,
                     "not named by a block number"});
    return cases;
}

class MalformedResourceFileTest : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedResourceFileTest, FailsWithTheOffsetAndTheFault) {
    const MalformedCase& c = GetParam();
    // An exact-size copy, so that a read past the end is a read past the allocation.
    const Bytes image = c.image;
    std::string error;
    EXPECT_FALSE(ResourceFile::Parse(image, &error).has_value());
    EXPECT_THAT(error, StartsWith("offset " + std::to_string(c.offset) + " ("));
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_FALSE(ResourceFile::Parse(image, nullptr).has_value()) << "error is optional";
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedResourceFileTest, ::testing::ValuesIn(MalformedCases()));

TEST(ResourceFileTruncationTest, EveryPrefixParsesOnlyAtAnEntryBoundary) {
    const Bytes image = Image({
        Entry(ResourceKey::Name(u"JPG"), ResourceKey::Number(110), {1, 2, 3, 4, 5}),
        Entry(kString, ResourceKey::Number(7), StringBlock({u"a", u"bcd", u""})),
        Entry(kRcdata, ResourceKey::Name(u"LONGER_NAME"), Bytes(37, 0x5A)),
    });
    std::vector<size_t> boundaries = {32};
    {
        std::string error;
        std::optional<ResourceFile> whole = ResourceFile::Parse(image, &error);
        ASSERT_TRUE(whole.has_value()) << error;
        for (const ResourceEntry& entry : whole->Entries()) {
            const size_t end = size_t(entry.data.data() + entry.data.size() - image.data());
            boundaries.push_back((end + 3) & ~size_t(3));
        }
    }
    for (size_t length = 0; length <= image.size(); ++length) {
        const Bytes prefix(image.begin(), image.begin() + std::ptrdiff_t(length));
        std::string error;
        const bool parsed = ResourceFile::Parse(prefix, &error).has_value();
        const bool boundary =
            std::find(boundaries.begin(), boundaries.end(), length) != boundaries.end();
        EXPECT_EQ(parsed, boundary) << "prefix of " << length << " bytes: " << error;
        if (!parsed) {
            EXPECT_THAT(error, StartsWith("offset ")) << length;
        }
    }
}

}  // namespace
}  // namespace sim
