// Build-time tool: turns the page build into the program's embedded page file
// table, and the 128 x 128 icon picture into the window icon's pixels.
//
//   nolt-embed-page page PAGE_DIR OUT_DIR   writes OUT_DIR/page_table.cpp and OUT_DIR/page_blobs/
//   nolt-embed-page icon PNG_FILE OUT_DIR   writes OUT_DIR/window_icon.cpp and OUT_DIR/window_icon.rgba
//
// The generated sources pull the bytes in with the assembler's .incbin, which
// keeps compile times short for large media files. Each source also names the
// SHA-256 of every input, so a changed input always changes the source text.
#include <brotli/encode.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& message) {
    std::cerr << "nolt-embed-page: " << message << "\n";
    std::exit(1);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) die("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Leaves an output untouched when its content is already right, so the build
// does not recompile what did not change.
void write_if_changed(const fs::path& path, std::string_view content) {
    std::error_code error;
    if (fs::exists(path, error) && read_file(path) == content) return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) die("cannot write " + path.string());
}

std::array<unsigned char, 32> sha256(std::string_view bytes) {
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) die("SHA-256 failed");
    return digest;
}

std::string hex(const std::array<unsigned char, 32>& digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char byte : digest) {
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 15]);
    }
    return out;
}

std::string base64(const std::array<unsigned char, 32>& digest) {
    std::array<unsigned char, 48> text{};
    const int length = EVP_EncodeBlock(text.data(), digest.data(), static_cast<int>(digest.size()));
    return std::string(reinterpret_cast<const char*>(text.data()), static_cast<std::size_t>(length));
}

// A C++ string literal holding `text`.
std::string literal(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// One `.incbin` of `file` under the symbol `name`, as a line of an asm statement.
std::string incbin_lines(const std::string& name, const fs::path& file) {
    const std::string path = fs::absolute(file).string();
    if (path.find_first_of("\"\\\n") != std::string::npos) die("unusable path for .incbin: " + path);
    return literal(".globl " + name + "\n.hidden " + name + "\n.balign 16\n" + name + ":\n.incbin \"" + path + "\"\n") +
           "\n";
}

std::string asm_block(const std::string& lines) {
    return "__asm__(\".pushsection .rodata.nolt_embedded,\\\"a\\\",@progbits\\n\"\n" + lines + "\".popsection\\n\");\n";
}

// ---------------------------------------------------------------- page table

struct KindInfo {
    std::string_view content_type;
    bool text;
};

KindInfo kind_of(const fs::path& path) {
    static const std::map<std::string, KindInfo> kKinds = {
        {".html", {"text/html; charset=utf-8", true}},
        {".js", {"text/javascript; charset=utf-8", true}},
        {".mjs", {"text/javascript; charset=utf-8", true}},
        {".css", {"text/css; charset=utf-8", true}},
        {".json", {"application/json", true}},
        {".svg", {"image/svg+xml", true}},
        {".txt", {"text/plain; charset=utf-8", true}},
        {".png", {"image/png", false}},
        {".jpg", {"image/jpeg", false}},
        {".jpeg", {"image/jpeg", false}},
        {".webp", {"image/webp", false}},
        {".gif", {"image/gif", false}},
        {".ico", {"image/x-icon", false}},
        {".mp4", {"video/mp4", false}},
        {".webm", {"video/webm", false}},
        {".woff2", {"font/woff2", false}},
        {".woff", {"font/woff", false}},
        {".ttf", {"font/ttf", false}},
        {".wasm", {"application/wasm", false}},
    };
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found = kKinds.find(extension);
    return found != kKinds.end() ? found->second : KindInfo{"application/octet-stream", false};
}

std::string brotli(std::string_view bytes, bool text) {
    // Text shrinks a lot at the top quality; media is already compressed and
    // only needs to come back byte for byte.
    const int quality = text ? BROTLI_MAX_QUALITY : 4;
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC,
                               bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        die("Brotli compression failed");
    }
    out.resize(size);
    return out;
}

struct PageFile {
    std::string path;  // "/assets/x.js"
    fs::path source;
    KindInfo kind;
};

std::vector<PageFile> list_page(const fs::path& root) {
    std::vector<PageFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory() && !entry.is_symlink()) continue;
        if (!entry.is_regular_file() || entry.is_symlink()) die("not a plain file: " + entry.path().string());
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        files.push_back({"/" + relative, entry.path(), kind_of(entry.path())});
    }
    std::sort(files.begin(), files.end(), [](const PageFile& a, const PageFile& b) { return a.path < b.path; });
    return files;
}

// The attributes of one start tag, names lower-cased; a bare attribute has an
// empty value.
std::map<std::string, std::string> tag_attributes(std::string_view tag) {
    std::map<std::string, std::string> attributes;
    std::size_t i = tag.find_first_of(" \t\r\n/");
    while (i < tag.size()) {
        while (i < tag.size() && std::string_view(" \t\r\n/").find(tag[i]) != std::string_view::npos) ++i;
        const std::size_t name_start = i;
        while (i < tag.size() && std::string_view(" \t\r\n/=").find(tag[i]) == std::string_view::npos) ++i;
        std::string name(tag.substr(name_start, i - name_start));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string value;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const std::size_t end = std::min(tag.find(quote, i), tag.size());
                value = std::string(tag.substr(i, end - i));
                i = end + 1;
            } else {
                const std::size_t end = std::min(tag.find_first_of(" \t\r\n", i), tag.size());
                value = std::string(tag.substr(i, end - i));
                i = end;
            }
        }
        if (!name.empty()) attributes.emplace(std::move(name), std::move(value));
    }
    return attributes;
}

// The table path of the module script that `html` loads, if it loads one.
std::optional<std::string> module_script_path(std::string_view html) {
    for (std::size_t at = html.find("<script"); at != std::string_view::npos; at = html.find("<script", at + 1)) {
        const std::size_t end = html.find('>', at);
        if (end == std::string_view::npos) break;
        auto attributes = tag_attributes(html.substr(at + 1, end - at - 1));
        if (attributes["type"] != "module" || !attributes.contains("src")) continue;
        std::string src = attributes["src"];
        src = src.substr(0, std::min(src.find_first_of("?#"), src.size()));
        if (src.starts_with("./")) src.erase(0, 1);
        if (!src.starts_with('/')) src.insert(0, "/");
        return src;
    }
    return std::nullopt;
}

void embed_page(const fs::path& root, const fs::path& out_dir) {
    const std::vector<PageFile> files = list_page(root);
    const auto index = std::find_if(files.begin(), files.end(), [](const PageFile& f) { return f.path == "/index.html"; });
    if (index == files.end()) die("the page has no index.html: " + root.string());

    std::string hash_source;
    if (const auto script = module_script_path(read_file(index->source))) {
        const auto found = std::find_if(files.begin(), files.end(), [&](const PageFile& f) { return f.path == *script; });
        if (found == files.end()) die("index.html loads a script that is not in the page: " + *script);
        hash_source = "'sha256-" + base64(sha256(read_file(found->source))) + "'";
    }

    const fs::path blob_dir = out_dir / "page_blobs";
    fs::create_directories(blob_dir);
    std::string asm_lines, declarations, entries, page_sources;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PageFile& file = files[i];
        const std::string bytes = read_file(file.source);
        const std::string symbol = "nolt_page_blob_" + std::to_string(i);
        const fs::path blob = blob_dir / (std::to_string(i) + ".br");
        const std::string compressed = brotli(bytes, file.kind.text);
        write_if_changed(blob, compressed);
        asm_lines += incbin_lines(symbol, blob);
        declarations += "extern const unsigned char " + symbol + "[];\n";
        entries += "    {" + literal(file.path) + ", " + literal(file.kind.content_type) + ", {" + symbol + ", " +
                   std::to_string(compressed.size()) + "}, " + std::to_string(bytes.size()) + "},  // sha256 " +
                   hex(sha256(bytes)) + ", stored " + hex(sha256(compressed)) + "\n";
        if (file.path.ends_with(".html")) page_sources += "    {" + literal(file.path) + ", {}},\n";
    }

    std::string source = "// Generated by nolt-embed-page from " + root.generic_string() + "; do not edit.\n";
    source += "#include \"app/page_files.hpp\"\n\n" + asm_block(asm_lines) + "\nextern \"C\" {\n" + declarations + "}\n\n";
    source += "namespace nolt::app {\nnamespace {\n\n";
    source += "const EmbeddedFile kFiles[] = {\n" + entries + "};\n\n";
    source += hash_source.empty() ? "const std::span<const std::string_view> kGlobalHashSources{};\n"
                                  : "const std::string_view kGlobalHashSources[] = {" + literal(hash_source) + "};\n";
    source += "const PageHashSources kPageHashSources[] = {\n" + page_sources + "};\n\n";
    source += "}  // namespace\n\nconst PageTable& embedded_page_table() {\n"
              "    static const PageTable table{kFiles, kGlobalHashSources, kPageHashSources};\n"
              "    return table;\n}\n\n}  // namespace nolt::app\n";
    write_if_changed(out_dir / "page_table.cpp", source);
}

// ---------------------------------------------------------------- icon

std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
    return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Straight RGBA rows of an 8-bit RGBA, non-interlaced PNG of side `side`.
std::string png_rgba(const std::string& png, std::uint32_t side) {
    if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) die("the icon is not a PNG file");
    std::string idat;
    bool header_seen = false;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::uint32_t length = big_endian(png, at);
        const std::string kind = png.substr(at + 4, 4);
        if (at + 12 + length > png.size()) die("the icon PNG is cut short");
        const std::string body = png.substr(at + 8, length);
        if (kind == "IHDR") {
            if (big_endian(body, 0) != side || big_endian(body, 4) != side) die("the icon must be 128 x 128 pixels");
            if (body[8] != 8 || body[9] != 6 || body[12] != 0) die("the icon must be 8-bit RGBA without interlacing");
            header_seen = true;
        } else if (kind == "IDAT") {
            idat += body;
        }
        at += 12 + length;
    }
    if (!header_seen) die("the icon PNG has no header");

    const std::size_t stride = side * 4;
    std::string raw((stride + 1) * side, '\0');
    uLongf raw_size = raw.size();
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size, reinterpret_cast<const Bytef*>(idat.data()),
                   idat.size()) != Z_OK ||
        raw_size != raw.size()) {
        die("the icon PNG's pixel data is damaged");
    }
    std::string pixels(stride * side, '\0');
    for (std::size_t row = 0; row < side; ++row) {
        const int filter = std::uint8_t(raw[row * (stride + 1)]);
        for (std::size_t x = 0; x < stride; ++x) {
            const int value = std::uint8_t(raw[row * (stride + 1) + 1 + x]);
            const int left = x >= 4 ? std::uint8_t(pixels[row * stride + x - 4]) : 0;
            const int up = row > 0 ? std::uint8_t(pixels[(row - 1) * stride + x]) : 0;
            const int up_left = (row > 0 && x >= 4) ? std::uint8_t(pixels[(row - 1) * stride + x - 4]) : 0;
            int predicted = 0;
            switch (filter) {
                case 0: predicted = 0; break;
                case 1: predicted = left; break;
                case 2: predicted = up; break;
                case 3: predicted = (left + up) / 2; break;
                case 4: predicted = paeth(left, up, up_left); break;
                default: die("the icon PNG uses an unknown row filter");
            }
            pixels[row * stride + x] = static_cast<char>((value + predicted) & 0xFF);
        }
    }
    return pixels;
}

void embed_icon(const fs::path& png_file, const fs::path& out_dir) {
    constexpr std::uint32_t kSide = 128;
    fs::create_directories(out_dir);
    const std::string pixels = png_rgba(read_file(png_file), kSide);
    const fs::path raw = out_dir / "window_icon.rgba";
    write_if_changed(raw, pixels);
    std::string source = "// Generated by nolt-embed-page from " + png_file.generic_string() + "; do not edit.\n";
    source += "// sha256 " + hex(sha256(pixels)) + "\n#include \"app/context.hpp\"\n\n";
    source += asm_block(incbin_lines("nolt_window_icon_rgba", raw));
    source += "\nextern \"C\" const unsigned char nolt_window_icon_rgba[];\n\nnamespace nolt::app {\n\n";
    source += "WindowIcon window_icon() { return {{nolt_window_icon_rgba, " + std::to_string(pixels.size()) + "}, " +
              std::to_string(kSide) + ", " + std::to_string(kSide) + "}; }\n\n}  // namespace nolt::app\n";
    write_if_changed(out_dir / "window_icon.cpp", source);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) die("usage: nolt-embed-page page PAGE_DIR OUT_DIR | icon PNG_FILE OUT_DIR");
    const std::string_view mode = argv[1];
    try {
        fs::create_directories(argv[3]);
        if (mode == "page") {
            embed_page(argv[2], argv[3]);
        } else if (mode == "icon") {
            embed_icon(argv[2], argv[3]);
        } else {
            die("unknown mode: " + std::string(mode));
        }
    } catch (const std::exception& error) {
        die(error.what());
    }
    return 0;
}
