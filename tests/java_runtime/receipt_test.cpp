/*
 * Checks the installation receipt: its exact text, the rules it must meet for a target system, and
 * reading it back from installed.json. The rule cases start from good_receipt, spoil one aspect
 * and compare the refusal message, so that baseline must itself stay valid for Java 21 on Windows
 * x64. The ReceiptFolder cases put a receipt or altered text into a folder of their own and read
 * it from there, which also ties the receipt to the major in the folder's name.
 */
#include "java_runtime/receipt.hpp"
#include "java_test_support.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace nolt::java_runtime {
namespace {

using nolt::testing::read_file;
using nolt::testing::write_file;

// Tests change the files by index, so their order matters: 0 is the executable, 1 the release file
// and 2 the modules file. The folder is the release name followed by a dash and a suffix, a form
// the check insists on.
Receipt good_receipt() {
    return {"jdk-21.0.5+11",
            "21.0.5+11-LTS",
            std::string(64, 'a'),
            "jdk-21.0.5+11-1700000000000-42",
            {{"bin/java.exe", std::string(64, 'b'), 10}, {"release", std::string(64, 'c'), 20},
             {"lib/modules", std::string(64, 'd'), 30}}};
}

class ReceiptFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs and tests apart when they share the
        // temporary folder. A leftover with the same name is removed before use.
        root_ = std::filesystem::temp_directory_path() / ("nolt-receipt-" + std::to_string(::getpid()) + "-" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        // Only the folders of the three supported majors are created here; a test that needs
        // another one creates it itself.
        std::filesystem::create_directories(dir(21));
        std::filesystem::create_directories(dir(8));
        std::filesystem::create_directories(dir(17));
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path dir(int major) const { return root_ / ("java-" + std::to_string(major)); }
    std::filesystem::path root_;
};

TEST(JavaReceipt, WritesTheFixedPrettyForm) {
    Receipt r = good_receipt();
    // One file keeps the expected text short. Such a receipt would not pass the check, as it lacks
    // the release and modules files, but java_receipt_text writes it without checking.
    r.files.resize(1);
    // Pins the member order, the indent of two spaces, the size as a bare number and the absence
    // of a final line break.
    EXPECT_EQ(java_receipt_text(r),
              "{\n"
              "  \"release\": \"jdk-21.0.5+11\",\n"
              "  \"version\": \"21.0.5+11-LTS\",\n"
              "  \"archiveSha256\": \"" + std::string(64, 'a') + "\",\n"
              "  \"folder\": \"jdk-21.0.5+11-1700000000000-42\",\n"
              "  \"files\": [\n"
              "    {\n"
              "      \"path\": \"bin/java.exe\",\n"
              "      \"sha256\": \"" + std::string(64, 'b') + "\",\n"
              "      \"size\": 10\n"
              "    }\n"
              "  ]\n"
              "}");
}

TEST(JavaReceipt, ChecksItsInvariants) {
    struct Case {
        const char* what;
        std::function<void(Receipt&)> change;
        const char* message;  // nullptr: accepted
    };
    // The digest is valid and the size small, so a case that uses this helper is decided by the
    // path or size it passes.
    auto file = [](std::string path, std::uint64_t size = 1) {
        return InstalledFile{std::move(path), std::string(64, 'e'), size};
    };
    // The messages tell apart a bad release name, a bad receipt as a whole, a bad file entry, an
    // excessive total and an absent required file. Paths are matched without regard to case:
    // BIN/Java.exe repeats the baseline's executable and is refused, while BIN/JAVA.EXE in its
    // place is accepted. The overlong path has 4 + 170 + 1 + 170 + 1 + 170 = 516 bytes, spread
    // over segments so that no single name is extreme.
    const Case cases[] = {
        {"as written", [](Receipt&) {}, nullptr},
        {"bad release", [](Receipt& r) { r.release = "jdk-21.+35"; }, "Nieprawidłowe wydanie Java."},
        {"version of another major", [](Receipt& r) { r.version = "17.0.1"; }, "Nieprawidłowy zapis instalacji Java."},
        {"folder without dash", [](Receipt& r) { r.folder = "jdk-21.0.5+11"; }, "Nieprawidłowy zapis instalacji Java."},
        {"folder of the root", [](Receipt& r) { r.folder = "jdk-21.0.5+11-jre"; }, nullptr},
        {"folder of another release", [](Receipt& r) { r.folder = "jdk-21.0.4+7-jre"; }, "Nieprawidłowy zapis instalacji Java."},
        {"folder with a slash", [](Receipt& r) { r.folder = "jdk-21.0.5+11-x/y"; }, "Nieprawidłowy zapis instalacji Java."},
        {"upper-case archive digest", [](Receipt& r) { r.archive_sha256 = std::string(64, 'A'); },
         "Nieprawidłowy zapis instalacji Java."},
        {"no files", [](Receipt& r) { r.files.clear(); }, "Nieprawidłowy zapis instalacji Java."},
        {"3,500 files",
         [&](Receipt& r) {
             // The baseline's 3 files count too, so 3,497 are added to reach exactly the limit.
             for (int i = 0; r.files.size() < 3500; ++i) r.files.push_back(file("lib/f" + std::to_string(i)));
         },
         nullptr},
        {"3,501 files",
         [&](Receipt& r) {
             // One entry past the limit: 3,498 files are added to the baseline's 3.
             for (int i = 0; r.files.size() < 3501; ++i) r.files.push_back(file("lib/f" + std::to_string(i)));
         },
         "Nieprawidłowy zapis instalacji Java."},
        {"duplicate by case", [&](Receipt& r) { r.files.push_back(file("BIN/Java.exe")); },
         "Nieprawidłowy plik w zapisie instalacji Java."},
        {"upper-case java.exe alone", [](Receipt& r) { r.files[0].path = "BIN/JAVA.EXE"; }, nullptr},
        {"empty file", [&](Receipt& r) { r.files.push_back(file("lib/empty", 0)); }, nullptr},
        {"file of 256 MiB", [&](Receipt& r) { r.files.push_back(file("lib/big", 268'435'456)); }, nullptr},
        {"file over 256 MiB", [&](Receipt& r) { r.files.push_back(file("lib/big", 268'435'457)); },
         "Nieprawidłowy plik w zapisie instalacji Java."},
        {"total over 512 MiB",
         [&](Receipt& r) {
             // Each file is exactly 256 MiB, which is allowed for one file. Together they make
             // 536,870,912 bytes, exactly 512 MiB, and the baseline's 10 + 20 + 30 bytes carry the
             // total over the limit.
             r.files.push_back(file("lib/a", 268'435'456));
             r.files.push_back(file("lib/b", 268'435'456));
         },
         "Środowisko przekracza limit rozmiaru."},
        {"leading slash", [&](Receipt& r) { r.files.push_back(file("/lib/x")); }, "Nieprawidłowy plik w zapisie instalacji Java."},
        {"trailing slash", [&](Receipt& r) { r.files.push_back(file("lib/x/")); }, "Nieprawidłowy plik w zapisie instalacji Java."},
        {"doubled slash", [&](Receipt& r) { r.files.push_back(file("lib//x")); }, "Nieprawidłowy plik w zapisie instalacji Java."},
        {"dot segment", [&](Receipt& r) { r.files.push_back(file("lib/./x")); }, "Nieprawidłowy plik w zapisie instalacji Java."},
        {"parent segment", [&](Receipt& r) { r.files.push_back(file("lib/../x")); }, "Nieprawidłowy plik w zapisie instalacji Java."},
        {"segment ending in a dot", [&](Receipt& r) { r.files.push_back(file("lib/x.")); },
         "Nieprawidłowy plik w zapisie instalacji Java."},
        {"device name", [&](Receipt& r) { r.files.push_back(file("lib/NUL.txt")); }, "Nieprawidłowy plik w zapisie instalacji Java."},
        {"path over 512 bytes", [&](Receipt& r) { r.files.push_back(file("lib/" + std::string(170, 'x') + "/" + std::string(170, 'y') + "/" + std::string(170, 'z'))); },
         "Nieprawidłowy plik w zapisie instalacji Java."},
        {"bad file digest", [](Receipt& r) { r.files[1].sha256 = "abc"; }, "Nieprawidłowy plik w zapisie instalacji Java."},
        {"no release file", [](Receipt& r) { r.files.erase(r.files.begin() + 1); }, "Niekompletny zapis instalacji Java."},
        {"no java.exe", [](Receipt& r) { r.files.erase(r.files.begin()); }, "Niekompletny zapis instalacji Java."},
        {"rt.jar in place of modules", [](Receipt& r) { r.files[2].path = "lib/rt.jar"; }, "Niekompletny zapis instalacji Java."},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh baseline, so changes do not add up from one row to the next.
        Receipt r = good_receipt();
        c.change(r);
        // The target has to be Windows, because the baseline lists bin/java.exe.
        auto checked = check_java_receipt(r, platform::kWindowsX64);
        if (!c.message) {
            // The text after << is evaluated only when the expectation fails, so error() is not
            // called on an accepted receipt.
            EXPECT_TRUE(checked) << c.what << ": " << checked.error();
        } else {
            ASSERT_FALSE(checked) << c.what;
            EXPECT_EQ(checked.error(), c.message) << c.what;
        }
    }
}

TEST(JavaReceipt, NeedsTheJavaExecutableOfItsTargetSystem) {
    const Receipt windows = good_receipt();
    EXPECT_TRUE(check_java_receipt(windows, platform::kWindowsX64));
    // bin/java.exe does not stand in for the bin/java that Linux needs, so the receipt counts as
    // incomplete.
    EXPECT_EQ(check_java_receipt(windows, platform::kLinuxX64).error(), "Niekompletny zapis instalacji Java.");
    Receipt linux = good_receipt();
    // Case is ignored for the Linux executable as well. The change also takes away the .exe entry,
    // which is why the Windows check below fails.
    linux.files[0].path = "BIN/Java";
    EXPECT_TRUE(check_java_receipt(linux, platform::kLinuxX64));
    EXPECT_EQ(check_java_receipt(linux, platform::kWindowsX64).error(), "Niekompletny zapis instalacji Java.");
}

TEST(JavaReceipt, Java8NeedsRtJar) {
    Receipt r{"jdk8u432-b06", "1.8.0_432-b06", std::string(64, 'a'), "jdk8u432-b06-jre",
              {{"bin/java.exe", std::string(64, 'b'), 1}, {"release", std::string(64, 'c'), 1},
               {"lib/rt.jar", std::string(64, 'd'), 1}}};
    EXPECT_TRUE(check_java_receipt(r, platform::kWindowsX64));
    // Java 8 keeps its class library in rt.jar and has no modules file, so this is the reverse of
    // the rt.jar row in the table above.
    r.files[2].path = "lib/modules";
    EXPECT_EQ(check_java_receipt(r, platform::kWindowsX64).error(), "Niekompletny zapis instalacji Java.");
}

TEST_F(ReceiptFolder, ReadsWhatWasWritten) {
    const Receipt r = good_receipt();
    ASSERT_TRUE(write_java_receipt(dir(21), r));
    auto read = read_java_receipt(dir(21), platform::kWindowsX64);
    ASSERT_TRUE(read) << read.error();
    ASSERT_TRUE(*read);
    // Comparing the two texts covers all the members and the order of the files at once.
    EXPECT_EQ(java_receipt_text(**read), java_receipt_text(r));
}

TEST_F(ReceiptFolder, AbsentIsNoReceipt) {
    auto read = read_java_receipt(dir(21), platform::kWindowsX64);
    // An absent receipt is a successful read with an empty result, so callers must check both
    // layers: a failed read means that something is there but cannot be used.
    ASSERT_TRUE(read);
    EXPECT_FALSE(*read);
}

TEST_F(ReceiptFolder, BelongsToTheFoldersMajor) {
    // The files stay as in the baseline and suit Java 17 too, so the receipt is valid in itself
    // and only the folder can be the reason for a refusal.
    Receipt r = good_receipt();
    r.release = "jdk-17.0.13+11";
    r.version = "17.0.13+11";
    r.folder = "jdk-17.0.13+11-jre";
    // java_major_from_dir takes java-11 for 21, and a receipt for 17 must be refused there as
    // well.
    for (const auto& folder : {dir(8), dir(21), root_ / "java-11"}) {
        std::filesystem::create_directories(folder);
        write_file(folder / "installed.json", java_receipt_text(r));
        auto read = read_java_receipt(folder, platform::kWindowsX64);
        ASSERT_FALSE(read) << folder;
        EXPECT_EQ(read.error(), "Zapis dotyczy innej wersji Java.") << folder;
    }
    // The same text is accepted in the matching folder, which proves that the refusals above were
    // not about its content.
    write_file(dir(17) / "installed.json", java_receipt_text(r));
    EXPECT_TRUE(read_java_receipt(dir(17), platform::kWindowsX64));
}

TEST_F(ReceiptFolder, ReadsUpTo2MiB) {
    std::string text = java_receipt_text(good_receipt());
    // Spaces after the document are valid JSON, so only the length changes. 2,097,152 bytes is
    // exactly 2 MiB and is still read; the one space added below takes it over the limit.
    text.append(2'097'152 - text.size(), ' ');
    write_file(dir(21) / "installed.json", text);
    auto read = read_java_receipt(dir(21), platform::kWindowsX64);
    ASSERT_TRUE(read) << read.error();
    write_file(dir(21) / "installed.json", text + " ");
    read = read_java_receipt(dir(21), platform::kWindowsX64);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "Zapis instalacji jest zbyt duży.");
}

TEST_F(ReceiptFolder, IgnoresExtraMembersAndRefusesRepeatedOnes) {
    std::string text = java_receipt_text(good_receipt());
    // substr(1) drops the opening brace, so the extra member joins the original ones in a single
    // object.
    write_file(dir(21) / "installed.json", "{\"note\": 1," + text.substr(1));
    EXPECT_TRUE(read_java_receipt(dir(21), platform::kWindowsX64));

    // The repeated member has the same value as the original, so the repetition itself is refused,
    // not a conflict between values.
    write_file(dir(21) / "installed.json", "{\"release\": \"jdk-21.0.5+11\"," + text.substr(1));
    auto read = read_java_receipt(dir(21), platform::kWindowsX64);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("duplicate key"), std::string::npos) << read.error();

    // Unlike trailing spaces, a second document after the first makes the text invalid.
    write_file(dir(21) / "installed.json", text + " {}");
    EXPECT_FALSE(read_java_receipt(dir(21), platform::kWindowsX64));
}

TEST_F(ReceiptFolder, NeedsEveryMemberWithItsType) {
    nlohmann::json doc = nlohmann::json::parse(java_receipt_text(good_receipt()));
    for (const char* key : {"release", "version", "archiveSha256", "folder", "files"}) {
        // Each pass starts from the intact document, so exactly one member is absent at a time.
        nlohmann::json changed = doc;
        changed.erase(key);
        write_file(dir(21) / "installed.json", changed.dump());
        EXPECT_FALSE(read_java_receipt(dir(21), platform::kWindowsX64)) << key;
    }
    for (const char* key : {"path", "sha256", "size"}) {
        nlohmann::json changed = doc;
        // Only the first entry is damaged; one incomplete entry is enough to refuse the whole
        // receipt.
        changed["files"][0].erase(key);
        write_file(dir(21) / "installed.json", changed.dump());
        EXPECT_FALSE(read_java_receipt(dir(21), platform::kWindowsX64)) << key;
    }
    nlohmann::json changed = doc;
    // Stored as a floating-point number, this is dumped as 1.0. The value is whole, but it is
    // refused because the size must be an integer.
    changed["files"][0]["size"] = 1.0;
    write_file(dir(21) / "installed.json", changed.dump());
    EXPECT_FALSE(read_java_receipt(dir(21), platform::kWindowsX64));
}

TEST_F(ReceiptFolder, RefusesALinkInItsPlace) {
    // The link leads to a receipt that would be accepted as a regular file, so the refusal can
    // only be due to the link.
    write_file(root_ / "elsewhere.json", java_receipt_text(good_receipt()));
    std::filesystem::create_symlink(root_ / "elsewhere.json", dir(21) / "installed.json");
    auto read = read_java_receipt(dir(21), platform::kWindowsX64);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "Odrzucono plik specjalny lub dowiązanie w katalogu NOLT.");
}

}  // namespace
}  // namespace nolt::java_runtime
