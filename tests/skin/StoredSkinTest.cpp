// The plain and compressed stored skins: round trips, the version rule, and damaged data
// failing with a clear message (run under AddressSanitizer in the native build, so a read out
// of bounds fails the test too).
#include "SkinFixture.h"

#include "skin/BitmapCodec.h"
#include "skin/Skin.h"
#include "skin/CompressedSkinCodec.h"
#include "skin/StoredSkinCodec.h"

#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;

// Writes v least significant byte first: 70000 (0x11170) becomes 70 11 01 00. The write goes
// through at(), so an offset past the end throws std::out_of_range, and since the damage is done
// outside FailureOf that fails the test and is not taken for a load failure.
void PutU32(Bytes& b, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(offset + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Gives the message of the Exception that load throws. A load that succeeds gives a text that
// contains none of the expected messages, so the caller's find fails and prints it; other
// exception types pass through and fail the test.
std::string FailureOf(const std::function<void()>& load) {
    try {
        load();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no failure)";
}

// Builds a compressed skin whose zlib layer is intact, so that Decode gets past inflating and
// meets the given version and bytes. rest follows the version directly and may be damaged or
// incomplete.
Bytes CompressedPayload(uint32_t version, const Bytes& rest) {
    ByteWriter w;
    w.WriteU32(version);
    w.WriteBytes(rest.data(), rest.size());
    return CompressedSkinCodec::Deflate(w.Bytes());
}

}  // namespace

TEST(StoredSkin, PlainAndCompressedFormsRoundTrip) {
    const SkinContent content = FixtureContent();
    EXPECT_EQ(StoredSkinCodec::Decode(StoredSkinCodec::Encode(content)), content);
    EXPECT_EQ(CompressedSkinCodec::Decode(CompressedSkinCodec::Encode(content)), content);

    SkinContent sparse;  // every slot empty, no further pictures, no text
    EXPECT_EQ(StoredSkinCodec::Decode(StoredSkinCodec::Encode(sparse)), sparse);
    EXPECT_EQ(CompressedSkinCodec::Decode(CompressedSkinCodec::Encode(sparse)), sparse);
}

TEST(StoredSkin, CompressedFormHoldsVersionThenTheSamePictureStreamThenTheText) {
    const SkinContent content = FixtureContent();
    const Bytes plain = StoredSkinCodec::Encode(content);
    const Bytes compressed = CompressedSkinCodec::Encode(content);
    const Bytes payload = CompressedSkinCodec::Inflate(compressed.data(), compressed.size());
    const size_t textLength = content.description.size();
    // The plain form starts with a 4-byte text length and the text, so its pictures begin at 4 +
    // textLength; a text of 10 bytes puts them at 14.
    const Bytes plainPictures(plain.begin() + 4 + static_cast<long>(textLength), plain.end());

    // The sizes add up without a length field for the text: in the compressed form the text is
    // what remains after the pictures. An ASSERT, because the ranges below would run outside a
    // shorter payload.
    ASSERT_EQ(payload.size(), 4 + plainPictures.size() + textLength);
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 4), (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(Bytes(payload.begin() + 4, payload.begin() + 4 + static_cast<long>(plainPictures.size())), plainPictures);
    EXPECT_EQ(std::string(payload.end() - static_cast<long>(textLength), payload.end()), content.description);
}

TEST(StoredSkin, TopDownBitmapReadsLikeBottomUp) {
    const SkinPicture picture = FixturePicture(5, 3, 3);
    ByteWriter w;
    BitmapCodec::Write(picture, w);
    Bytes bytes = w.Take();
    // 14 bytes of file header, 40 of info header and 3 palette entries of 4 bytes put the pixels
    // at 66. A row of 5 one-byte pixels is padded to a multiple of 4, so it takes 8 bytes.
    const size_t pixels = 14 + 40 + 3 * 4, stride = 8;
    Bytes flipped = bytes;
    for (size_t row = 0; row < 3; ++row)
        for (size_t i = 0; i < stride; ++i) flipped[pixels + (2 - row) * stride + i] = bytes[pixels + row * stride + i];
    // Offset 22 is the height field, 14 + 8. A negative height marks rows stored top first, so
    // together with the mirrored rows it describes the same picture.
    PutU32(flipped, 22, static_cast<uint32_t>(-3));
    ByteReader reader(flipped.data(), flipped.size());
    EXPECT_EQ(BitmapCodec::Read(reader), picture);
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(StoredSkin, DamagedPlainSkinFailsWithTheReason) {
    const Bytes good = StoredSkinCodec::Encode(FixtureContent());
    const size_t base = 4 + FixtureDescription().size();  // the main picture's slot flag
    const size_t bmp = base + 1;                            // its bitmap file: 5 x 3, 3 colours, 90 bytes
    const size_t count = bmp + 90 + 2;                      // after the two empty slots
    // Offsets from bmp follow the BMP headers: file size at 2, pixel offset 10, info header size
    // 14, width 18, height 22, planes 26, bits 28, method 30, colours 46. The undamaged pixels
    // take 24 bytes from 66 to the end at 90, so offset 80 would need 104 bytes and a height of 4
    // needs 66 + 32 = 98. Values near 2^32 test sums that wrap: 0xFFFFFFF0 + 14 + 12 is 10 in 32
    // bits.
    const struct {
        const char* name;
        std::function<void(Bytes&)> damage;
        const char* message;
    } cases[] = {
        {"description longer than the data", [](Bytes& b) { PutU32(b, 0, 0x7FFFFFF0); }, "description needs 2147483632 bytes"},
        {"slot flag neither 0 nor 1", [&](Bytes& b) { b[base] = 2; }, "main picture slot flag is 2"},
        {"huge picture count", [&](Bytes& b) { PutU32(b, count, 0xFFFFFFFF); }, "a count of 4294967295 pictures does not fit"},
        {"count beyond the pictures present", [&](Bytes& b) { PutU32(b, count, 2); }, "a count of 2 pictures does not fit"},
        {"no BM signature", [&](Bytes& b) { b[bmp] = 'X'; }, "no \"BM\" signature"},
        {"file size beyond the data", [&](Bytes& b) { PutU32(b, bmp + 2, 0xFFFFFF00); }, "file size 4294967040 does not fit"},
        {"file size below the headers", [&](Bytes& b) { PutU32(b, bmp + 2, 20); }, "file size 20 does not fit"},
        {"short info header", [&](Bytes& b) { PutU32(b, bmp + 14, 12); }, "info header of 12 bytes"},
        {"huge info header", [&](Bytes& b) { PutU32(b, bmp + 14, 0xFFFFFFF0); }, "palette of 3 colours beyond the file end"},
        {"zero width", [&](Bytes& b) { PutU32(b, bmp + 18, 0); }, "size 0 x 3"},
        {"huge width", [&](Bytes& b) { PutU32(b, bmp + 18, 70000); }, "size 70000 x 3"},
        {"zero height", [&](Bytes& b) { PutU32(b, bmp + 22, 0); }, "size 5 x 0"},
        {"two planes", [&](Bytes& b) { b[bmp + 26] = 2; }, "2 planes"},
        {"24 bits per pixel", [&](Bytes& b) { b[bmp + 28] = 24; }, "24 bits per pixel; only 8 is supported"},
        {"run-length compressed", [&](Bytes& b) { PutU32(b, bmp + 30, 1); }, "compressed pixels (method 1)"},
        {"too many palette colours", [&](Bytes& b) { PutU32(b, bmp + 46, 300); }, "300 palette colours"},
        {"pixel beyond a smaller palette", [&](Bytes& b) { PutU32(b, bmp + 46, 2); }, "outside its 2-colour palette"},
        {"pixels beyond the file", [&](Bytes& b) { PutU32(b, bmp + 10, 80); }, "pixels at offset 80 (24 bytes)"},
        {"pixels inside the palette", [&](Bytes& b) { PutU32(b, bmp + 10, 60); }, "pixels at offset 60"},
        {"taller than its pixel bytes", [&](Bytes& b) { PutU32(b, bmp + 22, 4); }, "do not fit a file of 90 bytes"},
        {"bytes after the pictures", [](Bytes& b) { b.push_back(0); }, "1 bytes after the pictures"},
    };
    for (const auto& c : cases) {
        Bytes bytes = good;
        c.damage(bytes);
        const std::string message = FailureOf([&] { StoredSkinCodec::Decode(bytes); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
}

TEST(StoredSkin, EveryTruncationOfEitherFormFails) {
    const Bytes plain = StoredSkinCodec::Encode(FixtureContent());
    for (size_t length = 0; length < plain.size(); ++length) {
        EXPECT_THROW(StoredSkinCodec::Decode(plain.data(), length), Exception) << length;
    }
    const Bytes compressed = CompressedSkinCodec::Encode(FixtureContent());
    for (size_t length = 0; length < compressed.size(); ++length) {
        const std::string message = FailureOf([&] { CompressedSkinCodec::Decode(compressed.data(), length); });
        // Besides failing, a cut must be reported under the codec's own prefix; the text for no
        // failure does not contain it.
        EXPECT_NE(message.find("Compressed skin: "), std::string::npos) << length << ": " << message;
    }
}

TEST(StoredSkin, OnlyCompressedVersionOneLoads) {
    ByteWriter pictures;
    FixtureContent().pictures.Write(pictures);
    EXPECT_NO_THROW(CompressedSkinCodec::Decode(CompressedPayload(1, pictures.Bytes())));
    // 0x01000000 is 1 with its bytes reversed, so a reader that took the version in the wrong byte
    // order would accept it.
    for (uint32_t version : {0u, 2u, 0x01000000u}) {
        const std::string message = FailureOf([&] { CompressedSkinCodec::Decode(CompressedPayload(version, pictures.Bytes())); });
        EXPECT_NE(message.find("version " + std::to_string(version) + " is not supported; only version 1 loads"),
                  std::string::npos) << message;
    }
}

TEST(StoredSkin, DamagedCompressedSkinFailsWithTheReason) {
    const Bytes good = CompressedSkinCodec::Encode(FixtureContent());
    Bytes trailing = good;
    trailing.push_back(0x42);
    Bytes corrupted = good;
    // XOR with a nonzero value changes the byte whatever it held.
    corrupted[corrupted.size() / 2] ^= 0x5A;
    corrupted[corrupted.size() / 2 + 1] ^= 0xA5;
    const Bytes notZlib = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
    // One zero byte more than the limit of 16777216, so the refusal is tested right at the edge.
    const Bytes bomb = CompressedSkinCodec::Deflate(Bytes(CompressedSkinCodec::kMaxInflatedSize + 1, 0));
    const Bytes noVersion = CompressedSkinCodec::Deflate({1, 0});
    const Bytes badPictures = CompressedPayload(1, {7});
    // data refers to the buffers above without copying them, so they must outlive the table.
    const struct {
        const char* name;
        const Bytes& data;
        const char* message;
    } cases[] = {
        {"not zlib", notZlib, "damaged zlib data"},
        {"bytes after the stream", trailing, "1 bytes after the end of the zlib data"},
        {"bomb", bomb, "inflates beyond 16777216 bytes"},
        {"no version", noVersion, "compressed skin version needs 4 bytes"},
        {"damaged picture stream", badPictures, "main picture slot flag is 7"},
    };
    for (const auto& c : cases) {
        const std::string message = FailureOf([&] { CompressedSkinCodec::Decode(c.data); });
        EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
    // Flipped bits in the middle either break the zlib data or its checksum.
    EXPECT_THROW(CompressedSkinCodec::Decode(corrupted), Exception);
}

TEST(StoredSkin, RandomlyDamagedSkinsLoadOrFailWithAnException) {
    const Bytes good = StoredSkinCodec::Encode(FixtureContent());
    // The seed is fixed and std::mt19937 gives the same numbers on every platform, so a failing
    // round can be repeated.
    std::mt19937 random(20261222);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = good;
        const int flips = 1 + static_cast<int>(random() % 4);
        // Two writes may hit one byte or store the value it already had, so a round can leave the
        // skin unchanged.
        for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        try {
            // Decode may accept bytes that Load then refuses; both ways count as refused. Any
            // other exception type leaves the loop and fails the test.
            Skin::Load(StoredSkinCodec::Decode(bytes));
        } catch (const Exception&) {
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}
