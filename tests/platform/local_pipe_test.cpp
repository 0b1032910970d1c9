/*
 * Connects to Unix domain sockets served by the test itself and checks where they are looked for,
 * how a lost server shows up and whose servers are accepted. A small listener plays the server: a
 * test opens the pipe, lets the listener greet it, then reads until the stream ends. Client and
 * server share one thread in most of these tests, which works because the kernel queues a
 * connection before it is accepted. Sockets live in a temporary folder made anew for each test.
 */
#include "platform/local_pipe.hpp"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nolt::platform {
namespace {

namespace fs = std::filesystem;

// A listening socket at `path`; the server side of a local pipe.
class Listener {
public:
    explicit Listener(const fs::path& path) : path_(path) {
        // bind does not create missing folders, and some servers below sit in nested ones such as
        // snap.discord.
        fs::create_directories(path.parent_path());
        fd_ = listen_at(path);
    }
    ~Listener() {
        if (fd_ >= 0) close(fd_);
        // Closing a socket leaves its file behind, so it is removed here; otherwise a later bind
        // to the same path would fail.
        fs::remove(path_);
    }
    // Accepts one waiting client and says hello to it.
    void greet(const char* text) {
        // Blocks until a client has connected, so the pipe must be opened before this is called.
        const int client = accept(fd_, nullptr, nullptr);
        ASSERT_GE(client, 0);
        // MSG_NOSIGNAL makes a vanished client a failed send rather than a SIGPIPE that ends the
        // test process.
        ASSERT_EQ(send(client, text, std::strlen(text), MSG_NOSIGNAL), static_cast<ssize_t>(std::strlen(text)));
        // Closing gives the client an end of stream, which is what lets read_all return.
        close(client);
    }

    // Returns a listening descriptor that the caller must close, or -1 on failure. Being static,
    // it also serves the forked child below, which has no Listener object.
    static int listen_at(const fs::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // The backlog lets connect finish before anyone calls accept, so a single thread can open
        // the pipe first and greet it afterwards.
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 4) != 0) {
            return -1;
        }
        return fd;
    }

private:
    fs::path path_;
    int fd_ = -1;
};

// Reads what the server sent, waiting for it to arrive.
std::string read_all(LocalPipe& pipe) {
    std::string out;
    char buffer[64];
    for (;;) {
        const auto moved = pipe.read_some(buffer);
        if (moved.step == PipeStep::moved) {
            out.append(buffer, moved.bytes);
        } else if (moved.step == PipeStep::would_block) {
            // The result is not needed, since the next read tells whether data came; the time
            // limit applies to one wait, not to the whole loop.
            pipe.wait_ready(false, std::chrono::milliseconds(1000));
        } else {
            // Closed and broken pipes both end here, so a caller sees just the text received
            // before the end.
            return out;
        }
    }
}

// Gives each test an empty folder for its sockets and deletes it afterwards.
class LocalPipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nolt-pipes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

// The environment belongs to the whole process, so the four variables are saved and cleared first
// and put back at the end. They are then set from the lowest priority to the highest, so each new
// value has to win over those already there.
TEST_F(LocalPipeTest, TheFolderIsTheSettingElseTheFirstSetVariableElseTmp) {
    const char* names[] = {"XDG_RUNTIME_DIR", "TMPDIR", "TMP", "TEMP"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        // The value is copied because the pointer from getenv may not stay valid after unsetenv.
        // An unset variable is kept as nullopt, apart from one set to an empty string.
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    EXPECT_EQ(local_pipe_folder(""), fs::path("/tmp"));
    setenv("TEMP", "/e/temp", 1);
    EXPECT_EQ(local_pipe_folder(""), fs::path("/e/temp"));
    setenv("TMP", "", 1);  // empty counts as unset
    EXPECT_EQ(local_pipe_folder(""), fs::path("/e/temp"));
    setenv("TMPDIR", "/e/tmpdir", 1);
    EXPECT_EQ(local_pipe_folder(""), fs::path("/e/tmpdir"));
    setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
    EXPECT_EQ(local_pipe_folder(""), fs::path("/run/user/7"));
    // An explicit folder wins although all four variables are set by now.
    EXPECT_EQ(local_pipe_folder("/chosen"), fs::path("/chosen"));
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i]) {
            setenv(names[i], saved[i]->c_str(), 1);
        } else {
            unsetenv(names[i]);
        }
    }
}

// The table covers each location alone and then several at once, where the first path listed must
// win. Listeners last for one round, and their destructors clear the sockets away before the next
// case.
TEST_F(LocalPipeTest, OpensInTheFolderFirstThenInASandboxedClientsFolder) {
    struct Case {
        std::vector<std::string> servers;  // relative paths, the first one expected to answer
    };
    const Case cases[] = {
        {{"discord-ipc-4"}},
        {{"app/com.discordapp.Discord/discord-ipc-4"}},
        {{"snap.discord/discord-ipc-4"}},
        {{"discord-ipc-4", "app/com.discordapp.Discord/discord-ipc-4", "snap.discord/discord-ipc-4"}},
        {{"app/com.discordapp.Discord/discord-ipc-4", "snap.discord/discord-ipc-4"}},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<Listener>> servers;
        for (const auto& where : c.servers) servers.push_back(std::make_unique<Listener>(folder_ / where));
        auto pipe = open_local_pipe("discord-ipc-4", folder_);
        ASSERT_TRUE(pipe) << c.servers.front();
        ASSERT_TRUE(pipe->set_nonblocking());
        // If the pipe had reached a different server, accept would wait here without end instead
        // of failing an assertion.
        servers.front()->greet(c.servers.front().c_str());
        EXPECT_EQ(read_all(*pipe), c.servers.front());
    }
}

TEST_F(LocalPipeTest, NothingOpensWhereNoServerListens) {
    EXPECT_FALSE(open_local_pipe("discord-ipc-0", folder_));
    std::ofstream(folder_ / "discord-ipc-0") << "a plain file";
    EXPECT_FALSE(open_local_pipe("discord-ipc-0", folder_));
    // A socket nobody listens on any more.
    { Listener gone(folder_ / "discord-ipc-1"); }
    EXPECT_FALSE(open_local_pipe("discord-ipc-1", folder_));
    // With a folder name of 200 characters the path exceeds the 108 bytes Linux has for a socket
    // address; opening has to fail, not use a shortened path.
    EXPECT_FALSE(open_local_pipe("discord-ipc-2", folder_ / std::string(200, 'x')));
}

TEST_F(LocalPipeTest, AWriteToAClosedServerIsBrokenNotASignal) {
    Listener server(folder_ / "discord-ipc-0");
    auto pipe = open_local_pipe("discord-ipc-0", folder_);
    ASSERT_TRUE(pipe);
    server.greet("bye");
    // Reading to the end shows that the server side has closed before the writes begin.
    EXPECT_EQ(read_all(*pipe), "bye");
    const char text[] = "hello";
    PipeStep step = PipeStep::moved;
    // The first write may still land in the buffer; a later one finds the end gone.
    for (int i = 0; i < 100 && step == PipeStep::moved; ++i) step = pipe->write_some(text).step;
    // An unhandled SIGPIPE would have ended the process before this line. The loop stops after 100
    // writes, so a break that is never reported fails here instead of hanging.
    EXPECT_EQ(step, PipeStep::broken);
}

TEST_F(LocalPipeTest, AServerOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a server as another user";
    // mkdtemp makes the folder private to its owner; the child needs write access to create its
    // socket after giving up root.
    ASSERT_EQ(chmod(folder_.c_str(), 0777), 0);
    const fs::path path = folder_ / "discord-ipc-0";
    // Carries one byte from the child once it listens. Without that wait, the open below could
    // fail merely because no socket existed yet, and the test would pass for the wrong reason.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        // The group goes first, because after setuid the process no longer has the right to change
        // it. _exit leaves the child without running the test program's exit handlers.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
        const int fd = Listener::listen_at(path);
        if (fd < 0) _exit(2);
        (void)!write(ready[1], "!", 1);
        // Serve until killed.
        for (;;) {
            const int client = accept(fd, nullptr, nullptr);
            if (client >= 0) close(client);
        }
    }
    // With the parent's copy closed, a child that exits early makes the read return 0 instead of
    // blocking.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // Root normally passes the permission checks on a socket file, so the refusal has to come from
    // looking at who runs the server.
    EXPECT_FALSE(open_local_pipe("discord-ipc-0", folder_));
    kill(child, SIGKILL);
    // Reaps the killed child so that it does not remain as a zombie.
    waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace nolt::platform
