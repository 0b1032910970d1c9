/*
 * Checks how a major version maps to a Java folder and back, and how the shared Java state record
 * and a folder's receipt combine into the status reported for that folder. The snapshot cases run
 * in a JavaWorld, which resets the process-wide record when it is built and when it is destroyed,
 * so a state written by one case does not reach the next. They prepare a folder or the record
 * first, then read the result through java_status_snapshot.
 */
#include "java_runtime/java_folders.hpp"
#include "java_runtime/java_status.hpp"
#include "java_test_support.hpp"

#include <gtest/gtest.h>

namespace nolt::java_runtime {
namespace {

using testing::JavaWorld;

TEST(JavaFolders, OneFolderPerMajor) {
    // The base is itself the folder for 21, so 8 and 17 must come out as its siblings, not as
    // folders inside it.
    const std::filesystem::path base = "/data/dev.nolt.client/runtime/java-21";
    struct Case {
        const char* major;
        const char* folder;  // nullptr: refused
    };
    // The text must match exactly: a space, a leading zero or a minor part is refused, and so is
    // 11, a well-formed number. Empty text gives the same folder as "21".
    const Case cases[] = {{"", "/data/dev.nolt.client/runtime/java-21"},
                          {"21", "/data/dev.nolt.client/runtime/java-21"},
                          {"8", "/data/dev.nolt.client/runtime/java-8"},
                          {"17", "/data/dev.nolt.client/runtime/java-17"},
                          {"11", nullptr},
                          {" 8", nullptr},
                          {"08", nullptr},
                          {"java 17", nullptr},
                          {"21.0", nullptr}};
    for (const auto& c : cases) {
        auto dir = java_dir_for_major(base, c.major);
        if (c.folder) {
            ASSERT_TRUE(dir) << c.major;
            EXPECT_EQ(*dir, c.folder) << c.major;
        } else {
            ASSERT_FALSE(dir) << c.major;
            EXPECT_EQ(dir.error(), "Nieobsługiwana wersja Java.") << c.major;
        }
    }
}

TEST(JavaFolders, MajorFromTheFoldersName) {
    EXPECT_EQ(java_major_from_dir("/r/java-8"), 8);
    EXPECT_EQ(java_major_from_dir("/r/java-17"), 17);
    EXPECT_EQ(java_major_from_dir("/r/java-21"), 21);
    // Names that are not recognised fall back to 21 without an error. With the trailing slash the
    // path's last component is empty, so java-8 is not seen there.
    EXPECT_EQ(java_major_from_dir("/r/java-11"), 21);
    EXPECT_EQ(java_major_from_dir("/r/java-8/"), 21);
    EXPECT_EQ(java_major_from_dir(""), 21);
    EXPECT_EQ(java_major_from_dir("/r/\xff"), 21);
}

TEST(JavaStatusJson, KeysInTheirFixedOrder) {
    JavaStatus s;
    s.bytes_done = 5;
    const auto json = java_status_json(s);
    std::vector<std::string> keys;
    // items() walks the members in stored order, so a JSON type that sorts its keys would fail
    // here by putting archiveSha256 first.
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"state", "message", "root", "version", "installedPath", "archiveSha256",
                                              "bytesDone", "bytesTotal", "filesDone", "filesTotal", "testOutput",
                                              "target"}));
    EXPECT_EQ(json["target"], "Linux x64");
    EXPECT_EQ(json["bytesDone"], 5);
    EXPECT_EQ(json["state"], "idle");
    EXPECT_EQ(json["message"], "Java NOLT nie została jeszcze zainstalowana.");
}

class JavaStatusSnapshot : public ::testing::Test {
protected:
    JavaWorld java;
};

TEST_F(JavaStatusSnapshot, IdleFolderWithoutReceipt) {
    const auto s = java_status_snapshot(java.java_dir(8));
    EXPECT_EQ(s.state, "idle");
    EXPECT_EQ(s.message, "Java NOLT nie została jeszcze zainstalowana.");
    EXPECT_EQ(s.root, java.java_dir(8).string());
    EXPECT_EQ(s.installed_path, "");
}

TEST_F(JavaStatusSnapshot, IdleFolderWithReceiptReadsAsSaved) {
    const auto dir = java.java_dir(8);
    const Receipt r = testing::lay_out_runtime(java.adoptium.release(8), dir, "jdk8u412-b08-jre");
    ASSERT_TRUE(write_java_receipt(dir, r));
    const auto s = java_status_snapshot(dir);
    EXPECT_EQ(s.state, "saved");
    EXPECT_EQ(s.message, "Znaleziono zapisaną instalację Java. Sprawdź pliki przed użyciem.");
    EXPECT_EQ(s.version, "1.8.0_412-b08");
    EXPECT_EQ(s.installed_path, (dir / "jdk8u412-b08-jre" / platform::game_target_system().java_executable).string());
    EXPECT_EQ(s.archive_sha256, r.archive_sha256);
    EXPECT_EQ(s.files_total, r.files.size());
    // "saved" only says that a receipt was found: its file count becomes the total, while the done
    // count stays 0.
    EXPECT_EQ(s.files_done, 0u);
    // The record itself is unchanged.
    EXPECT_EQ(java_state().snapshot("")->state, "idle");
}

TEST_F(JavaStatusSnapshot, UnreadableReceiptReadsAsError) {
    const auto dir = java.java_dir(21);
    // This is well-formed JSON, but release is a number and the other members are absent, so the
    // failure comes from the receipt's content.
    nolt::testing::write_file(dir / "installed.json", "{\"release\": 1}");
    const auto s = java_status_snapshot(dir);
    EXPECT_EQ(s.state, "error");
    EXPECT_FALSE(s.message.empty());
}

TEST_F(JavaStatusSnapshot, AnOperationOnAnotherFolderTellsNothing) {
    // The record names folder 21 as its root and so speaks for that folder alone. The snapshot of
    // 17 must carry over neither the state nor the test output.
    update_java_state([&](JavaStatus& s) {
        s.state = "ready";
        s.root = java.java_dir(21).string();
        s.test_output = "openjdk version \"21.0.3\"";
    });
    EXPECT_EQ(java_status_snapshot(java.java_dir(21)).state, "ready");
    EXPECT_EQ(java_status_snapshot(java.java_dir(21)).test_output, "openjdk version \"21.0.3\"");
    const auto other = java_status_snapshot(java.java_dir(17));
    EXPECT_EQ(other.state, "idle");
    EXPECT_EQ(other.test_output, "");
    EXPECT_EQ(other.root, java.java_dir(17).string());
}

TEST_F(JavaStatusSnapshot, APoisonedRecordReadsAsTheInitialValue) {
    update_java_state([&](JavaStatus& s) {
        s.state = "downloading";
        s.root = java.java_dir(21).string();
    });
    java_state().set_poisoned_for_tests(true);
    const auto s = java_status_snapshot(java.java_dir(21));
    EXPECT_EQ(s.state, "idle");
    // The root comes from the folder asked for, so it is filled in even though the record's own
    // values are not used.
    EXPECT_EQ(s.root, java.java_dir(21).string());
    // Writers skip their update instead of failing.
    update_java_state([](JavaStatus& st) { st.state = "error"; });
    java_state().set_poisoned_for_tests(false);
    // Had the skipped update gone through, this would read "error".
    EXPECT_EQ(java_state().snapshot("")->state, "downloading");
}

}  // namespace
}  // namespace nolt::java_runtime
