// Fuzzes the Discord IPC frame reader over a stream delivered in arbitrary
// pieces. Each frame it accepts must be exactly what the header announced (1 to
// 65,536 bytes of JSON), and must come back unchanged through the writer; each
// refusal must have a reason an independent reading of the bytes can see.
#include "discord_presence/ipc_frame.hpp"

#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

namespace {

using nolt::discord_presence::Deadline;
using nolt::platform::PipeStep;
using nolt::platform::PipeTransfer;

void require(bool condition) {
    if (!condition) std::abort();
}

// The stream as a pipe that hands out pieces of the chosen sizes and fails
// at its end (a pipe at its end would otherwise be waited on until the deadline).
class PiecePipe : public nolt::platform::PipeChannel {
public:
    PiecePipe(std::string data, std::vector<std::size_t> pieces) : data_(std::move(data)), pieces_(std::move(pieces)) {}
    PipeTransfer read_some(std::span<char> into) override {
        if (offset_ >= data_.size()) return {PipeStep::failed, 0};
        std::size_t n = std::min(into.size(), data_.size() - offset_);
        if (next_ < pieces_.size()) n = std::min(n, std::max<std::size_t>(1, pieces_[next_++]));
        std::copy_n(data_.data() + offset_, n, into.data());
        offset_ += n;
        return {PipeStep::moved, n};
    }
    PipeTransfer write_some(std::span<const char> from) override {
        written_.append(from.data(), from.size());
        return {PipeStep::moved, from.size()};
    }
    void wait_ready(bool, std::chrono::milliseconds) override {}
    std::size_t offset() const { return offset_; }
    const std::string& written() const { return written_; }

private:
    std::string data_;
    std::vector<std::size_t> pieces_;
    std::size_t offset_ = 0;
    std::size_t next_ = 0;
    std::string written_;
};

std::uint32_t u32_at(const std::string& data, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    return value;
}

Deadline later() { return std::chrono::steady_clock::now() + std::chrono::seconds(30); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider in(bytes, size);
    std::vector<std::size_t> pieces;
    const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 16);
    for (std::size_t i = 0; i < count; ++i) pieces.push_back(in.ConsumeIntegralInRange<std::size_t>(1, 300));
    const std::string data = in.ConsumeRemainingBytesAsString();

    PiecePipe pipe(data, pieces);
    std::size_t start = 0;
    for (;;) {
        const auto frame = nolt::discord_presence::read_ipc_frame(pipe, later());
        if (!frame) {
            // Refused: short of a header, a length out of bounds, short of the
            // body, or a body that is not JSON.
            if (data.size() - start < 8) break;
            const std::uint32_t length = u32_at(data, start + 4);
            const bool bad_length = length == 0 || length > nolt::discord_presence::kMaxIpcBody;
            const bool short_body = !bad_length && data.size() - start - 8 < length;
            require(bad_length || short_body ||
                    nlohmann::json::parse(data.substr(start + 8, length), nullptr, false).is_discarded());
            break;
        }
        const std::uint32_t length = u32_at(data, start + 4);
        require(frame->opcode == u32_at(data, start));
        require(length >= 1 && length <= nolt::discord_presence::kMaxIpcBody);
        require(pipe.offset() == start + 8 + length);
        start = pipe.offset();

        // What the writer sends for the value reads back as the same value.
        auto text = nolt::discord_presence::ipc_body_text(frame->body);
        if (!text) continue;
        PiecePipe echo("", {});
        require(nolt::discord_presence::write_ipc_frame(echo, frame->opcode, frame->body, later()).has_value());
        PiecePipe back(echo.written(), pieces);
        const auto again = nolt::discord_presence::read_ipc_frame(back, later());
        require(again && again->opcode == frame->opcode && again->body == frame->body);
        require(back.offset() == echo.written().size() && echo.written().substr(8) == *text);
    }
    return 0;
}
