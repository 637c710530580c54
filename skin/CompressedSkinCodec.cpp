/*
 * Packs a skin into one zlib stream and unpacks it again. Encode gathers version, pictures and
 * description in memory and compresses them together; Decode inflates the whole stream before
 * parsing any of it. The description has no length field, so it must stay last.
 */
#include "skin/CompressedSkinCodec.h"

#include "platform/Exception.h"

#include <zlib.h>

namespace {

[[noreturn]] void Fail(const std::string& what) { throw Exception("Compressed skin: " + what); }

// Frees zlib's inflate state on every path out.
class InflateStream {
public:
    // The value-initialized z_ gives zlib the null allocators and empty input that inflateInit
    // expects. If this throws, the destructor does not run.
    InflateStream() {
        if (inflateInit(&z_) != Z_OK) Fail("zlib cannot start inflating");
    }
    ~InflateStream() { inflateEnd(&z_); }
    // A copy would share zlib's internal state, and both destructors would free it.
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
    z_stream* operator->() { return &z_; }
    z_stream* get() { return &z_; }

private:
    z_stream z_{};
};

}  // namespace

std::vector<uint8_t> CompressedSkinCodec::Deflate(const std::vector<uint8_t>& payload) {
    // compressBound gives the worst-case size, so the output fits; compress2 then replaces size
    // with the length really used.
    uLongf size = compressBound(static_cast<uLong>(payload.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, payload.data(), static_cast<uLong>(payload.size()), Z_BEST_COMPRESSION) != Z_OK) {
        Fail("zlib cannot compress the skin");
    }
    out.resize(size);
    return out;
}

std::vector<uint8_t> CompressedSkinCodec::Inflate(const uint8_t* data, size_t size) {
    InflateStream z;
    // zlib's field may lack const, but inflate only reads its input.
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = static_cast<uInt>(size);
    std::vector<uint8_t> out;
    uint8_t chunk[16384];
    int status = Z_OK;
    // One pass yields at most 16384 bytes. Running out of input is not an end by itself, since
    // zlib may still hold output for another pass; only Z_STREAM_END finishes.
    while (status != Z_STREAM_END) {
        z->next_out = chunk;
        z->avail_out = sizeof chunk;
        status = inflate(z.get(), Z_NO_FLUSH);
        if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR) {
            Fail(std::string("damaged zlib data (") + (z->msg ? z->msg : "no detail") + ")");
        }
        const size_t produced = sizeof chunk - z->avail_out;
        // Tested before the chunk is appended, so the result cannot grow past the limit; exactly
        // the limit is still accepted.
        if (out.size() + produced > kMaxInflatedSize) {
            Fail("inflates beyond " + std::to_string(kMaxInflatedSize) + " bytes");
        }
        out.insert(out.end(), chunk, chunk + produced);
        // No progress is possible without more input, and all input was given at the start, so the
        // stream was cut short.
        if (status == Z_BUF_ERROR || (status == Z_OK && z->avail_in == 0 && produced == 0)) {
            Fail("the zlib data ends early");
        }
    }
    // Input left over means the data is not exactly one zlib stream.
    if (z->avail_in != 0) Fail(std::to_string(z->avail_in) + " bytes after the end of the zlib data");
    return out;
}

std::vector<uint8_t> CompressedSkinCodec::Encode(const SkinContent& content) {
    ByteWriter payload;
    payload.WriteU32(kVersion);
    content.pictures.Write(payload);
    payload.WriteText(content.description);
    return Deflate(payload.Bytes());
}

SkinContent CompressedSkinCodec::Decode(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> payload = Inflate(data, size);
    ByteReader reader(payload.data(), payload.size());
    const uint32_t version = reader.ReadU32("compressed skin version");
    // Checked before the pictures, as another version's layout cannot be assumed to match.
    if (version != kVersion) {
        Fail("version " + std::to_string(version) + " is not supported; only version " +
             std::to_string(kVersion) + " loads");
    }
    SkinContent content;
    content.pictures = PictureStream::Read(reader);
    // Takes whatever the picture stream left, possibly nothing, and copies it because payload ends
    // with this call.
    content.description.assign(reinterpret_cast<const char*>(reader.Current()), reader.Remaining());
    return content;
}
