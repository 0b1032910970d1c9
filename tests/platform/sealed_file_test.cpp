/*
 * Checks that a file's content is fixed once sealed and that a program can be started from its
 * descriptor. The order is the same in both tests: create, append, seal, then use. The first test
 * attacks the sealed content through a second descriptor, and the second runs a sealed script and
 * reads what it recorded.
 */
#include "platform/sealed_file.hpp"

#include "platform/process.hpp"

#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace nolt::platform {
namespace {

// The span points into the caller's text and leaves out any terminating zero, so the text must
// outlive it.
std::span<const char> bytes_of(std::string_view text) { return {text.data(), text.size()}; }

TEST(SealedFile, CannotChangeOnceSealed) {
    auto file = SealedFile::create("test");
    ASSERT_TRUE(file) << file.error();
    ASSERT_TRUE(file->append(bytes_of("content")));
    ASSERT_TRUE(file->seal());
    EXPECT_FALSE(file->append(bytes_of("more")));
    // Opening this path gives a new descriptor for the same file, which shows that the seal
    // belongs to the file and not just to the object's own checks.
    const std::string self = "/proc/self/fd/" + std::to_string(file->descriptor().get());
    // Even a descriptor opened for writing afterwards can neither write nor cut.
    const int writer = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    EXPECT_LT(::write(writer, "X", 1), 0);
    // Shrinking and growing are separate cases: 0 is below the 7 bytes stored and 100 is above
    // them.
    EXPECT_NE(::ftruncate(writer, 0), 0);
    EXPECT_NE(::ftruncate(writer, 100), 0);
    ::close(writer);
    char buffer[16] = {};
    // Up to 16 bytes are asked for and 7 come back, the length of "content", so the refused append
    // left nothing behind.
    EXPECT_EQ(::pread(file->descriptor().get(), buffer, sizeof buffer, 0), 7);
    EXPECT_EQ(std::string(buffer), "content");
}

// What starts is the sealed content, whatever happens at the path it came from.
TEST(SealedFile, StartsAsAProgramFromItsDescriptor) {
    const auto folder = std::filesystem::temp_directory_path() / ("nolt-sealed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto marker = folder / "ran.txt";
    const std::string script = "#!/bin/sh\nprintf '%s|%s|%s' \"$1\" \"$2\" \"$(pwd)\" > '" + marker.string() + "'\n";
    auto file = SealedFile::create("script");
    ASSERT_TRUE(file && file->append(bytes_of(script)) && file->seal());

    ProcessOptions options;
    // The path does not exist, so a successful run can only have come from the descriptor.
    options.program = folder / "no-such-file.exe";  // only its name is passed on
    options.program_descriptor = file->descriptor().get();
    // The second argument contains a space and has to arrive whole, giving "/P|two words|" before
    // the folder.
    options.arguments = {"/P", "two words"};
    options.working_folder = folder;
    auto child = Process::start(options);
    ASSERT_TRUE(child) << child.error();
    const auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    std::ifstream in(marker);
    std::string recorded;
    std::getline(in, recorded);
    EXPECT_EQ(recorded, "/P|two words|" + folder.string());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace nolt::platform
