/*
 * Tests the parts that the backup operations are built on: the lock, the check for plain folder
 * chains, file stamps, hashing while copying, and the scan of a saves folder. The file tests build
 * real trees with links, FIFOs, sockets and exact times, and compare the message that comes back.
 * The scan tests also stand exactly on the entry and size limits and then go one past them.
 */
#include "world_backup/saves_scan.hpp"
#include "world_backup/store.hpp"

#include "core/digest.hpp"
#include "instance_store/store.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace nolt::world_backup {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// bind() makes the entry in the file system, and it stays there after the descriptor is closed.
// ASSERT needs a function returning void and leaves only this one.
void make_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must fit into sun_path, a short array of fixed size; snprintf stops at its end and
    // always writes the closing zero.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// Sets the access and modification times to the nanosecond, on a link itself rather than on its
// target.
void set_mtime(const fs::path& path, std::int64_t seconds, long nanoseconds) {
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(BackupLock, OneOperationAtATimeAndAPoisonedLockCountsAsHeld) {
    {
        auto first = lock_backup_operation();
        ASSERT_TRUE(first);
        // A second request is refused instead of waiting, even from the same thread.
        EXPECT_EQ(lock_backup_operation().error(), kBackupBusyMessage);
        // Gives the lock back while `first` still exists. The lock taken on the next line lasts
        // only for that statement.
        first->release();
        EXPECT_TRUE(lock_backup_operation());
    }
    // The flag is shared by the whole process and must be cleared again, or later tests could not
    // take the lock.
    BackupLock::set_poisoned_for_tests(true);
    EXPECT_EQ(lock_backup_operation().error(), kBackupBusyMessage);
    BackupLock::set_poisoned_for_tests(false);
    EXPECT_TRUE(lock_backup_operation());
}

TEST(PlainDirectoryChain, RefusesALinkOrFileAnywhereAbove) {
    TempFolder tmp;
    fs::create_directories(tmp / "real/deep");
    fs::create_directory_symlink(tmp / "real", tmp / "link");
    tmp.write("file", "x");
    // real/deep and link/deep are the same folder on disk, so the answer depends on every part of
    // the path as written, not on where it ends.
    EXPECT_TRUE(check_plain_directory_chain(tmp / "real/deep"));
    EXPECT_EQ(check_plain_directory_chain(tmp / "link/deep").error(), kNotPlainChainMessage);
    EXPECT_EQ(check_plain_directory_chain(tmp / "link").error(), kNotPlainChainMessage);
    EXPECT_EQ(check_plain_directory_chain(tmp / "file").error(), kNotPlainChainMessage);
    EXPECT_FALSE(check_plain_directory_chain(tmp / "missing"));

    EXPECT_TRUE(ensure_backup_directory(tmp / "real/new"));
    EXPECT_TRUE(ensure_backup_directory(tmp / "real/new"));  // an existing folder is accepted
    // Only the last folder of the path is made; a missing parent is an error.
    EXPECT_FALSE(ensure_backup_directory(tmp / "absent/new"));
    EXPECT_EQ(ensure_backup_directory(tmp / "link/new").error(), kNotPlainChainMessage);
    EXPECT_EQ(ensure_backup_directory("/").error(), kNoParentMessage);
}

TEST(InstanceBackupsDir, AbsentWithoutCreateAndMadeWithIt) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    // Even a plain query needs a stored instance first.
    EXPECT_EQ(instance_backups_dir(root, "alpha", false).error(), instance_store::kPrepareFirstMessage);
    ASSERT_TRUE(instance_store::store_instance(root, {"alpha", "A", "1.21.4", "Vanilla", 4}));
    EXPECT_EQ(instance_backups_dir(root, "alpha", false).value(), std::nullopt);
    // The outer folder alone still means no backups: the answer is empty, and asking without
    // create leaves nothing behind.
    fs::create_directory(root / "world-backups");
    EXPECT_EQ(instance_backups_dir(root, "alpha", false).value(), std::nullopt);
    EXPECT_FALSE(fs::exists(root / "world-backups/alpha"));
    EXPECT_EQ(instance_backups_dir(root, "alpha", true).value(), root / "world-backups/alpha");
    EXPECT_EQ(instance_backups_dir(root, "alpha", false).value(), root / "world-backups/alpha");
    fs::remove(root / "world-backups/alpha");
    // The link leads to a real folder and is still refused, rather than followed or taken for
    // absent.
    fs::create_directory_symlink(tmp.path(), root / "world-backups/alpha");
    EXPECT_EQ(instance_backups_dir(root, "alpha", false).error(), kNotPlainChainMessage);
}

TEST(PlainFiles, OnlyRegularFilesAreStampedOrOpened) {
    TempFolder tmp;
    const fs::path file = tmp.write("dir/file.dat", "content");
    set_mtime(file, 1'700'000'000, 123'456'789);
    // A stamp holds the size, here the 7 bytes of "content", and the modification time with its
    // full nanoseconds.
    EXPECT_EQ(plain_file_stamp(file).value(), (FileStamp{7, 1'700'000'000, 123'456'789}));
    EXPECT_TRUE(open_plain_file(file));

    fs::create_symlink(file, tmp / "dir/link");
    tmp.make_fifo("dir/fifo");
    make_socket(tmp / "dir/socket");
    // The link points to the good file above and is refused all the same. For the FIFO, a plain
    // blocking open would wait for a writer and hang the test.
    for (const char* special : {"dir/link", "dir/fifo", "dir/socket", "dir"}) {
        EXPECT_EQ(plain_file_stamp(tmp / special).error(), kSpecialFileMessage) << special;
        EXPECT_EQ(open_plain_file(tmp / special).error(), kSpecialFileMessage) << special;
    }
    EXPECT_FALSE(plain_file_stamp(tmp / "dir/missing"));
}

TEST(HashAndCopy, HashesWhileCopyingAndRefusesAnyOtherLength) {
    TempFolder tmp;
    std::string content(300'000, 'x');
    // One different byte in the middle makes order matter; with x alone, a repeated or misplaced
    // block could go unseen.
    content[150'000] = 'y';
    const fs::path source = tmp.write("source", content);
    auto target = platform::create_new_file(tmp / "target");
    ASSERT_TRUE(target);
    EXPECT_EQ(hash_and_copy_file(source, content.size(), &*target).value(), sha256_hex(content));
    EXPECT_EQ(testing::read_file(tmp / "target"), content);

    // The caller states the length it expects, and a file shorter or longer than that counts as
    // changed. With a null target the file is only hashed.
    EXPECT_EQ(hash_and_copy_file(source, content.size() - 1, nullptr).error(), kFilesChangedMessage);
    EXPECT_EQ(hash_and_copy_file(source, content.size() + 1, nullptr).error(), kFilesChangedMessage);
    const fs::path empty = tmp.write("empty", "");
    EXPECT_EQ(hash_and_copy_file(empty, 0, nullptr).value(), sha256_hex(""));
}

TEST(SavesScan, ListsFoldersSortedAndFilesWithStamps) {
    TempFolder tmp;
    const fs::path saves = tmp / "saves";
    fs::create_directories(saves / "Świat/region");
    fs::create_directories(saves / "a/empty");
    tmp.write("saves/Świat/level.dat", "12345");
    tmp.write("saves/Świat/region/r.0.0.mca", "ab");
    tmp.write("saves/a.txt", "1");
    const auto scan = scan_world_saves(saves);
    ASSERT_TRUE(scan) << scan.error();
    // Sorted by bytes: Ś begins with 0xC5 in UTF-8 and so comes after the ASCII letter a. A parent
    // folder stands before what is in it.
    EXPECT_EQ(scan->directories, (std::vector<std::string>{"a", "a/empty", "Świat", "Świat/region"}));
    std::vector<std::string> files;
    for (const auto& [path, stamp] : scan->files) files.push_back(path);
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "Świat/level.dat", "Świat/region/r.0.0.mca"}));
    // 5 + 2 + 1 bytes; folders add nothing.
    EXPECT_EQ(scan->bytes, 8u);
    EXPECT_EQ(scan->files.at("Świat/level.dat").size, 5u);

    fs::create_directory(tmp / "empty");
    EXPECT_EQ(scan_world_saves(tmp / "empty").value(), SavesScan{});
}

TEST(SavesScan, RefusesLinksSpecialEntriesAndBadNames) {
    struct Case {
        const char* what;
        void (*make)(const TempFolder&);
        const char* message;
    };
    // Each case adds one bad entry to a tree that is otherwise accepted. Some sit directly in
    // saves and others deeper, so the rules must hold at every level.
    const Case cases[] = {
        {"link to a file", [](const TempFolder& t) { fs::create_symlink(t / "outside", t / "saves/w/link"); },
         kLinkInSavesMessage},
        {"link to a folder", [](const TempFolder& t) { fs::create_directory_symlink(t.path(), t / "saves/w/dir"); },
         kLinkInSavesMessage},
        {"FIFO", [](const TempFolder& t) { t.make_fifo("saves/w/deep/pipe"); }, kSpecialFileMessage},
        {"socket", [](const TempFolder& t) { make_socket(t / "saves/sock"); }, kSpecialFileMessage},
        {"name not UTF-8", [](const TempFolder& t) { t.write("saves/w/bad\xFF", ""); }, kBadFileNameMessage},
        {"device name", [](const TempFolder& t) { t.write("saves/w/con .dat", ""); }, kBadSavesPathMessage},
        {"name ending in a dot", [](const TempFolder& t) { fs::create_directories(t / "saves/w/x."); },
         kBadSavesPathMessage},
    };
    for (const Case& c : cases) {
        TempFolder tmp;
        tmp.write("outside", "x");
        tmp.write("saves/w/level.dat", "x");
        c.make(tmp);
        const auto scan = scan_world_saves(tmp / "saves");
        ASSERT_FALSE(scan) << c.what;
        EXPECT_EQ(scan.error(), c.message) << c.what;
    }
    // When the saves folder itself is a link, the folder chain check refuses it, with another
    // message than for a link inside.
    TempFolder tmp;
    fs::create_directories(tmp / "real");
    fs::create_directory_symlink(tmp / "real", tmp / "saves");
    EXPECT_EQ(scan_world_saves(tmp / "saves").error(), kNotPlainChainMessage);
}

TEST(SavesScan, StopsAtFiftyThousandEntries) {
    TempFolder tmp;
    const fs::path saves = tmp / "saves";
    fs::create_directories(saves / "d");
    // The folder d, these 49,998 files and the folder e make exactly 50,000 entries, which still
    // pass; folders count like files.
    for (int i = 0; i < 49'998; ++i) {
        const int fd = ::open((saves / "d" / std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    fs::create_directory(saves / "e");
    const auto scan = scan_world_saves(saves);
    ASSERT_TRUE(scan) << scan.error();
    EXPECT_EQ(scan->files.size() + scan->directories.size(), 50'000u);
    tmp.write("saves/one-more", "");
    EXPECT_EQ(scan_world_saves(saves).error(), kTooManyEntriesMessage);
}

TEST(SavesScan, StopsAboveTenGibibytes) {
    TempFolder tmp;
    const fs::path saves = tmp / "saves";
    fs::create_directories(saves);
    // Sparse files: the sizes count, no disk space is used.
    fs::resize_file(tmp.write("saves/a", ""), kMaxBackupBytes / 2);
    fs::resize_file(tmp.write("saves/b", ""), kMaxBackupBytes / 2);
    EXPECT_EQ(scan_world_saves(saves).value().bytes, kMaxBackupBytes);
    // The two halves add up to exactly the limit and pass; one more byte in b is too much.
    fs::resize_file(saves / "b", kMaxBackupBytes / 2 + 1);
    EXPECT_EQ(scan_world_saves(saves).error(), kTooLargeMessage);
}

}  // namespace
}  // namespace nolt::world_backup
