/*
 * Exercises storing, looking up and reading back one instance: a folder tree under
 * root/instances/<id> with the profile kept as instance.json. Each test makes its own temporary
 * folder and hands root = tmp/minecraft to the functions, so tests share nothing on disk. Faults
 * come back as error values, which are mostly compared with named message constants, so the choice
 * of message is pinned along with the refusal. Lookup and read tests first call store_instance to
 * get a prepared folder, then damage one piece of it and check which fault is reported.
 */
#include "instance_store/store.hpp"

#include "core/plain_files.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace nolt::instance_store {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;

Profile sample(std::string id = "alpha") { return Profile{std::move(id), "Survival", "1.21.4", "Fabric", 4}; }

// The inode shows whether a file was replaced by another one, and the modification time shows a
// write made in place.
struct Stamp {
    ino_t inode;
    timespec modified;
};

Stamp stamp(const fs::path& path) {
    // The struct starts zeroed because a failed stat records a test failure without ending the
    // test, and the fields are still read below.
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return Stamp{st.st_ino, st.st_mtim};
}

TEST(StoreInstance, MakesTheFolderLayoutAndTheExactFile) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    ASSERT_TRUE(store_instance(root, sample()));
    const fs::path folder = root / "instances" / "alpha";
    EXPECT_EQ(tmp.listing("minecraft/instances/alpha"),
              "config instance.json logs mods resourcepacks saves screenshots shaderpacks");
    for (const char* sub : {"mods", "resourcepacks", "shaderpacks", "saves", "logs", "config", "screenshots"}) {
        EXPECT_TRUE(fs::is_directory(folder / sub)) << sub;
    }
    EXPECT_EQ(read_file(folder / "instance.json"), profile_to_pretty_json(sample()));
}

TEST(StoreInstance, RewritesOnlyWhenTheBytesDiffer) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    const fs::path file = root / "instances" / "alpha" / "instance.json";
    ASSERT_TRUE(store_instance(root, sample()));
    const Stamp first = stamp(file);

    ASSERT_TRUE(store_instance(root, sample()));
    const Stamp again = stamp(file);
    EXPECT_EQ(again.inode, first.inode);  // a rewrite is a rename of a new file
    // A write into the existing file would keep the inode, so the time is checked as well.
    EXPECT_EQ(again.modified.tv_nsec, first.modified.tv_nsec);

    Profile more = sample();
    more.ram = 6;
    ASSERT_TRUE(store_instance(root, more));
    // The new file exists beside the old one until the rename, so the two cannot have the same
    // inode number here.
    EXPECT_NE(stamp(file).inode, first.inode);
    EXPECT_EQ(read_file(file), profile_to_pretty_json(more));

    // Another key order or an extra key, at the same length or not, is normalised.
    tmp.write("minecraft/instances/alpha/instance.json",
              R"({"ram":6,"loader":"Fabric","version":"1.21.4","name":"Survival","id":"alpha","note":1})");
    // Reading accepts any key order and ignores the extra note key, so this text equals `more` as
    // a profile while its bytes differ. The store that follows must therefore compare bytes, not
    // parsed profiles, to put the standard form back.
    auto read = read_instance_profile(root, "alpha");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, more);
    ASSERT_TRUE(store_instance(root, more));
    EXPECT_EQ(read_file(file), profile_to_pretty_json(more));
}

TEST(StoreInstance, RefusesBadProfilesBeforeTouchingAnyFolder) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    // The ids cover a Windows device name, a parent step, a path separator, a 65-letter name and
    // an underscore.
    for (const std::string& id : std::vector<std::string>{"CON", "..", "a/b", std::string(65, 'a'), "a_b"}) {
        const auto result = store_instance(root, sample(id));
        ASSERT_FALSE(result) << id;
        EXPECT_EQ(result.error(), kBadProfileMessage) << id;
    }
    Profile broken = sample();
    broken.ram = 0;
    EXPECT_FALSE(store_instance(root, broken));
    // Nothing in between removes root, so this one check covers the five bad ids and the zero ram
    // together.
    EXPECT_FALSE(fs::exists(root));
}

TEST(StoreInstance, NeverWritesThroughALinkOrAFile) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    fs::create_directories(tmp / "elsewhere");
    fs::create_directories(root / "instances");
    fs::create_directory_symlink(tmp / "elsewhere", root / "instances" / "alpha");
    auto result = store_instance(root, sample());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kNotPlainDirectoryMessage);
    EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));

    // This removes the link itself and leaves the folder it points to.
    fs::remove(root / "instances" / "alpha");
    tmp.write("minecraft/instances/alpha/mods", "a file where a folder belongs");
    result = store_instance(root, sample());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kNotPlainDirectoryMessage);
    // Folders made before the failure stay; instance.json is not written.
    EXPECT_FALSE(fs::exists(root / "instances" / "alpha" / "instance.json"));

    fs::remove(root / "instances" / "alpha" / "mods");
    fs::create_directories(tmp / "target");
    // The link dangles, since x.json does not exist. Opening instance.json for writing in the
    // ordinary way would follow it and create x.json in the target folder, which is what the last
    // check looks for.
    fs::create_symlink(tmp / "target" / "x.json", root / "instances" / "alpha" / "instance.json");
    result = store_instance(root, sample());
    ASSERT_FALSE(result);
    EXPECT_FALSE(fs::exists(tmp / "target" / "x.json"));
}

TEST(StoreInstance, ConcurrentStoresLeaveOneWholeFile) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    std::vector<std::thread> threads;
    for (std::uint8_t ram = 1; ram <= 8; ++ram) {
        // The loop variable is captured by value because it changes while the threads run. Eight
        // different ram values mean eight different file contents, so the stores really compete to
        // write.
        threads.emplace_back([&root, ram] {
            Profile p = sample();
            p.ram = ram;
            EXPECT_TRUE(store_instance(root, p));
        });
    }
    for (auto& thread : threads) thread.join();
    const auto read = read_instance_profile(root, "alpha");
    ASSERT_TRUE(read) << read.error();
    // Which thread finishes last is open, so no exact value can be expected. The listing below
    // also shows that no temporary file of the eight stores is left behind.
    EXPECT_GE(read->ram, 1);
    EXPECT_EQ(tmp.listing("minecraft/instances/alpha"),
              "config instance.json logs mods resourcepacks saves screenshots shaderpacks");
}

TEST(InstanceLookups, FindPreparedFoldersAndWordEachFault) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    EXPECT_EQ(instance_dir(root, "a_b").error(), kBadInstanceIdMessage);
    EXPECT_EQ(*instance_dir(root, "a-b"), root / "instances" / "a-b");
    EXPECT_FALSE(fs::exists(root));

    auto found = find_instance_dir(root, "alpha");
    ASSERT_TRUE(found);
    // A missing folder is no fault: the outer result succeeds and the optional inside it is empty.
    // instance_folder turns the same situation into an error, as the next line shows.
    EXPECT_FALSE(found->has_value());
    EXPECT_EQ(instance_folder(root, "alpha", "mods").error(), kPrepareFirstMessage);

    // A folder without instance.json is not prepared.
    fs::create_directories(root / "instances" / "alpha" / "mods");
    EXPECT_EQ(instance_folder(root, "alpha", "mods").error(), kPrepareFirstMessage);

    ASSERT_TRUE(store_instance(root, sample()));
    EXPECT_EQ(*instance_folder(root, "alpha", "instance"), root / "instances" / "alpha");
    EXPECT_EQ(*instance_folder(root, "alpha", "saves"), root / "instances" / "alpha" / "saves");
    // Folder names are matched with their case, so Mods is refused although mods exists.
    EXPECT_EQ(instance_folder(root, "alpha", "Mods").error(), kUnsupportedFolderMessage);
    EXPECT_EQ(instance_folder(root, "alpha", "versions").error(), kUnsupportedFolderMessage);
    fs::remove(root / "instances" / "alpha" / "saves");
    EXPECT_EQ(instance_folder(root, "alpha", "saves").error(), kFolderMissingMessage);
    // The link leads to a real folder of the same instance and is refused all the same, so being a
    // link is enough.
    fs::create_directory_symlink(root / "instances" / "alpha" / "mods", root / "instances" / "alpha" / "saves");
    EXPECT_EQ(instance_folder(root, "alpha", "saves").error(), kBadInstanceDirMessage);

    // An instance folder that is a link is refused by every lookup.
    fs::create_directory_symlink(root / "instances" / "alpha", root / "instances" / "beta");
    EXPECT_EQ(find_instance_dir(root, "beta").error(), kBadInstanceDirMessage);
    EXPECT_EQ(instance_folder(root, "beta", "instance").error(), kBadInstanceDirMessage);
    EXPECT_EQ(read_instance_profile(root, "beta").error(), kBadInstanceDirMessage);
}

TEST(ReadInstanceProfile, RefusesDamagedOversizedAndForeignFiles) {
    TempFolder tmp;
    const fs::path root = tmp / "minecraft";
    ASSERT_TRUE(store_instance(root, sample()));
    const std::string file = "minecraft/instances/alpha/instance.json";
    const std::string body = profile_to_pretty_json(sample());

    // Trailing spaces are JSON whitespace, so padding changes the length and not the meaning. The
    // size must be at least body.size(), or the unsigned subtraction wraps round to a huge count.
    auto padded = [&](std::size_t size) { return body + std::string(size - body.size(), ' '); };
    tmp.write(file, padded(kMaxInstanceFileBytes));
    EXPECT_TRUE(read_instance_profile(root, "alpha"));
    tmp.write(file, padded(kMaxInstanceFileBytes + 1));
    EXPECT_EQ(read_instance_profile(root, "alpha").error(), kBadInstanceFileMessage);

    tmp.write(file, body + "\n{}");
    auto damaged = read_instance_profile(root, "alpha");
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().find(" at line "), std::string::npos) << damaged.error();

    // An array with the values in the order id, name, version, loader, ram is read like the object
    // form.
    tmp.write(file, R"(["alpha","Survival","1.21.4","Fabric",4])");
    EXPECT_TRUE(read_instance_profile(root, "alpha"));

    // The file is valid in itself; it is refused because its id differs from the name of the
    // folder it lies in.
    tmp.write(file, profile_to_pretty_json(sample("other")));
    EXPECT_EQ(read_instance_profile(root, "alpha").error(), kIdMismatchMessage);

    // The text parses, but the loader is compared with its case and fails the profile check.
    Profile bad = sample();
    bad.loader = "fabric";
    tmp.write(file, profile_to_pretty_json(bad));
    EXPECT_EQ(read_instance_profile(root, "alpha").error(), kBadProfileMessage);

    fs::remove(root / "instances" / "alpha" / "instance.json");
    fs::create_directory(root / "instances" / "alpha" / "instance.json");
    EXPECT_EQ(read_instance_profile(root, "alpha").error(), kSpecialEntryMessage);

    EXPECT_EQ(read_instance_profile(root, "..").error(), kBadInstanceIdMessage);
}

}  // namespace
}  // namespace nolt::instance_store
