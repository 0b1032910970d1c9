/*
 * Builds a complete fake installation in a temporary folder, spoils one part of it and checks what
 * verification makes of the result. Outcomes fall into two groups that the tests keep apart:
 * absent or damaged files still give an inspection with `ready` false, while contradictory
 * records, links and unsupported versions give an error. The Fabric tests share a fixture that
 * holds the release and can rewrite its receipt; the Quilt test builds its own tree. Path, size
 * and digest rules of the underlying file functions are tested directly on small files.
 */
#include "core/digest.hpp"
#include "fabric/fabric.hpp"
#include "installed_tree.hpp"
#include "loader/verification.hpp"
#include "quilt/quilt.hpp"

#include <functional>
#include <gtest/gtest.h>

namespace nolt::loader {
namespace {

using fakeworld::FakeLoaderRelease;
using fakeworld::LoaderService;
using fakeworld::LoaderServices;
using testing::jar_rel;
using testing::loader_folder;
using nolt::testing::read_file;
using nolt::testing::TempFolder;
using nolt::testing::write_file;

// GoogleTest constructs a new fixture for each test, so every test starts from an intact
// installation and may damage it freely. Within one test the damage adds up unless it is undone.
class FabricVerification : public ::testing::Test {
protected:
    // The installation is written in the body because it needs both members: the scratch folder
    // for `root()` and the finished release.
    FabricVerification() : release_(LoaderServices::typical_release(LoaderService::fabric, "1.21.1", "0.16.9")) {
        testing::write_installation(root(), release_);
    }

    std::filesystem::path root() const { return scratch_ / "minecraft"; }
    std::filesystem::path receipt_file() const { return root() / "fabric/1.21.1/receipt.json"; }
    std::filesystem::path profile_file() const { return root() / loader_folder(release_) / "profile.json"; }
    // Starts again from the release's correct receipt on each call, so changes from earlier calls
    // do not pile up. Only the receipt is written; the profile and the jars stay as they are.
    void rewrite_receipt(const std::function<void(Receipt&)>& change) {
        Receipt receipt = testing::receipt_of(release_);
        change(receipt);
        write_file(receipt_file(), write_loader_receipt(receipt));
    }

    TempFolder scratch_;
    FakeLoaderRelease release_;
};

TEST_F(FabricVerification, CompleteInstallationIsReady) {
    auto inspection = fabric::verify_fabric_install(root(), "1.21.1");
    ASSERT_TRUE(inspection) << inspection.error();
    // The two fours are the expected and the verified number of jars; `ready` goes with their
    // being equal.
    EXPECT_EQ(*inspection, (LoaderInspection{"1.21.1", "0.16.9", 4, 4, true, "Profil i biblioteki Fabric zweryfikowane."}));
    // Compared as text, so the order of the members is fixed as well as their values.
    EXPECT_EQ(loader_inspection_json(*inspection).dump(),
              R"({"game":"1.21.1","loader":"0.16.9","expected":4,"verified":4,"ready":true,)"
              R"("message":"Profil i biblioteki Fabric zweryfikowane."})");
}

TEST_F(FabricVerification, MissingFilesMeanNotInstalled) {
    // Another game version has nothing under "fabric/".
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.20.4"),
              (LoaderInspection{"1.20.4", "", 0, 0, false, "Nie zainstalowano Fabric."}));
    // The root itself absent.
    EXPECT_EQ(fabric::verify_fabric_install(root() / "absent", "1.21.1")->message, "Nie zainstalowano Fabric.");
    // The receipt is still there, so the loader version is known, but without the profile no jars
    // are counted: 0 of 0, not 0 of 4.
    std::filesystem::remove(profile_file());
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.21.1"),
              (LoaderInspection{"1.21.1", "0.16.9", 0, 0, false, "Nie zainstalowano Fabric."}));
    // The version still comes from the receipt, which is stored outside the loader folder.
    std::filesystem::remove_all(root() / loader_folder(release_));
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.21.1")->loader, "0.16.9");
}

TEST_F(FabricVerification, DamagedJarsLowerTheCount) {
    const std::string kRepair = "Brakujące lub zmienione biblioteki. Uruchom naprawę Fabric.";
    // A missing jar is not an error; it just is not counted, which gives 3 of 4.
    std::filesystem::remove(root() / jar_rel(release_, 0));
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.21.1"), (LoaderInspection{"1.21.1", "0.16.9", 4, 3, false, kRepair}));

    // One byte changed, same size; a jar whose size differs; an empty jar.
    std::string changed = release_.jars[1].bytes;
    // Flipping a single bit keeps the length, so only the digest can tell this jar from the right
    // one.
    changed[10] ^= 1;
    write_file(root() / jar_rel(release_, 1), changed);
    write_file(root() / jar_rel(release_, 2), release_.jars[2].bytes + "x");
    write_file(root() / jar_rel(release_, 3), "");
    auto inspection = fabric::verify_fabric_install(root(), "1.21.1");
    ASSERT_TRUE(inspection);
    // Jar 0 is still missing from the step above, so together with the three damaged here none of
    // the four is left.
    EXPECT_EQ(inspection->verified, 0u);
    EXPECT_FALSE(inspection->ready);
    EXPECT_EQ(inspection->message, kRepair);
}

TEST_F(FabricVerification, InconsistentRecordsAreErrors) {
    const std::string kBadRecord = "Nieprawidłowy zapis biblioteki.";
    const std::string kBadReceipt = "Nieprawidłowy zapis instalacji Fabric.";
    // Each case spoils one thing in an otherwise correct receipt, and the message shows which
    // check caught it. Dropping or repeating an entry turns four artifacts into three or five and
    // is reported as an incomplete record. Swapping two correct entries is refused too, so entries
    // are matched by position and not looked up by path. The size limit is inclusive: 64 * 1024 *
    // 1024 is 67108864, and the case uses one byte more.
    const struct {
        const char* what;
        std::function<void(Receipt&)> change;
        std::string expected;
    } cases[] = {
        {"one artifact fewer", [](Receipt& r) { r.artifacts.pop_back(); }, "Niekompletny zapis instalacji Fabric."},
        {"one artifact more", [](Receipt& r) { r.artifacts.push_back(r.artifacts.back()); }, "Niekompletny zapis instalacji Fabric."},
        {"artifacts reordered", [](Receipt& r) { std::swap(r.artifacts[0], r.artifacts[1]); }, kBadRecord},
        {"another path", [](Receipt& r) { r.artifacts[2].rel = "x/y/1/y-1.jar"; }, kBadRecord},
        {"digest not hex", [](Receipt& r) { r.artifacts[2].sha256 = std::string(64, 'z'); }, kBadRecord},
        {"digest other than the profile's", [](Receipt& r) { r.artifacts[0].sha256 = std::string(64, 'a'); }, kBadRecord},
        {"size other than the profile's", [](Receipt& r) { r.artifacts[0].bytes += 1; }, kBadRecord},
        {"size zero", [](Receipt& r) { r.artifacts[2].bytes = 0; }, kBadRecord},
        {"size over 64 MiB", [](Receipt& r) { r.artifacts[2].bytes = 67108865; }, kBadRecord},
        {"another game", [](Receipt& r) { r.game = "1.21"; }, kBadReceipt},
        {"loader version malformed", [](Receipt& r) { r.loader = "0.16"; }, kBadReceipt},
        {"profile digest malformed", [](Receipt& r) { r.profile_sha256 = "abc"; }, kBadReceipt},
        {"profile digest of other bytes", [](Receipt& r) { r.profile_sha256 = std::string(64, 'c'); },
         "Profil Fabric jest niezgodny z zapisem instalacji."},
        {"profile digest in upper case",
         [](Receipt& r) {
             // The cast matters because `std::toupper` is undefined for negative values other than
             // EOF, which a plain `char` may hold. The upper-case digest passes as well formed,
             // unlike "abc", and fails only in the comparison with the profile.
             for (char& c : r.profile_sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         },
         "Profil Fabric jest niezgodny z zapisem instalacji."},
    };
    for (const auto& c : cases) {
        rewrite_receipt(c.change);
        auto inspection = fabric::verify_fabric_install(root(), "1.21.1");
        // Stops at the first receipt that is wrongly accepted, since there would be no error to
        // read below.
        ASSERT_FALSE(inspection) << c.what;
        EXPECT_EQ(inspection.error(), c.expected) << c.what;
    }
}

TEST_F(FabricVerification, StoredFilesMustBeTheRightOnes) {
    // The stored profile edited by one byte.
    std::string profile = read_file(profile_file());
    // Overwriting the last byte keeps the length, so the mismatch can only come from the digest.
    profile.back() = ' ';
    write_file(profile_file(), profile);
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.21.1").error(), "Profil Fabric jest niezgodny z zapisem instalacji.");

    // A receipt written for 1.21 stored under 1.21.0.
    rewrite_receipt([](Receipt& r) { r.game = "1.21"; });
    // `copy_file` does not create parent folders, so the target folder has to exist first.
    std::filesystem::create_directories(root() / "fabric/1.21.0");
    std::filesystem::copy_file(receipt_file(), root() / "fabric/1.21.0/receipt.json");
    // The versions are compared as written: "1.21" in the receipt does not stand for the requested
    // "1.21.0".
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.21.0").error(), "Nieprawidłowy zapis instalacji Fabric.");

    // Nothing is installed for 1.19.4 either, yet the answer is not "not installed": the version
    // is checked before any file is looked for.
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.19.4").error(), "Obsługiwane są wersje 1.20.x i 1.21.x.");
}

TEST_F(FabricVerification, ReceiptFormVariants) {
    // An extra member is accepted; `bytes` as a string is the reader's type error.
    std::string text = write_loader_receipt(testing::receipt_of(release_));
    // Position 1 is just after the opening brace, so the new member comes first and its trailing
    // comma joins it to the rest.
    text.insert(1, "\"written_by\": \"someone\",");
    write_file(receipt_file(), text);
    EXPECT_TRUE(fabric::verify_fabric_install(root(), "1.21.1")->ready);

    // Must match the writer's layout, including the space after the colon. If it did not, `find`
    // would return `npos` and `replace` would throw.
    const std::string size = "\"bytes\": " + std::to_string(release_.jars[0].bytes.size());
    text.replace(text.find(size), size.size(), "\"bytes\": \"3000\"");
    write_file(receipt_file(), text);
    auto inspection = fabric::verify_fabric_install(root(), "1.21.1");
    ASSERT_FALSE(inspection);
    // Only the start is compared, because the line and column depend on the generated text before
    // the value.
    EXPECT_TRUE(inspection.error().starts_with("invalid type: string \"3000\", expected u64 at line ")) << inspection.error();
}

TEST_F(FabricVerification, LinksAndSpecialEntriesAreRefused) {
    // The loader folder replaced by a link to a copy of itself.
    const auto folder = root() / loader_folder(release_);
    // The files reached through the link are the right ones, so the refusal is due to the link
    // alone.
    std::filesystem::rename(folder, root() / "copy");
    std::filesystem::create_directory_symlink(root() / "copy", folder);
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.21.1").error(), "Nieprawidłowy katalog Fabric.");
    // `remove` deletes the link and not the folder it points to. Moving the copy back restores the
    // tree for the next step.
    std::filesystem::remove(folder);
    std::filesystem::rename(root() / "copy", folder);

    // A jar that is a link counts as an error of its own, not as a damaged jar.
    const auto jar = root() / jar_rel(release_, 0);
    // The link leads to the jar's original bytes, so a check that followed it would find the
    // correct size and digest.
    std::filesystem::rename(jar, root() / "jar");
    std::filesystem::create_symlink(root() / "jar", jar);
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.21.1").error(),
              "Odrzucono plik specjalny lub dowiązanie w katalogu NOLT.");

    // The receipt as a folder; the game-version folder as a file.
    std::filesystem::remove(receipt_file());
    // An entry of the wrong kind is an error, whereas a receipt that is simply absent means "not
    // installed".
    std::filesystem::create_directory(receipt_file());
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.21.1").error(),
              "Odrzucono plik specjalny lub dowiązanie w katalogu NOLT.");
    write_file(root() / "fabric/1.20.1", "not a folder");
    // Likewise for the folder: a file in its place is an error, while a version with nothing there
    // only counts as not installed.
    EXPECT_EQ(fabric::verify_fabric_install(root(), "1.20.1").error(), "Nieprawidłowy katalog Fabric.");
}

TEST(StoredFiles, PathRulesAndCaps) {
    TempFolder scratch;
    // Five bytes, so that the limits of 5 and 4 below fall on either side of the boundary.
    write_file(scratch.path() / "quilt/a.txt", "12345");
    // Refused for its form: the `..` is not resolved first, although the result would still lie
    // under the root.
    EXPECT_EQ(quilt::find_quilt_file(scratch.path(), "quilt/../a.txt").error(), "Nieprawidłowa ścieżka Quilt.");
    // A leading slash makes the path absolute, and joining an absolute path with `/` would discard
    // the root.
    EXPECT_EQ(fabric::find_fabric_file(scratch.path(), "/quilt/a.txt").error(), "Nieprawidłowa ścieżka Fabric.");
    EXPECT_EQ(fabric::find_fabric_file(scratch.path(), std::string(513, 'a')).error(), "Nieprawidłowa ścieżka Fabric.");
    EXPECT_EQ(*quilt::find_quilt_file(scratch.path(), "quilt/a.txt"), scratch.path() / "quilt/a.txt");
    // The star removes only the outer result. An absent file, here with its parent folder absent
    // too, is a success holding no path, not an error.
    EXPECT_EQ(*quilt::find_quilt_file(scratch.path(), "quilt/b/c.txt"), std::nullopt);

    // The limit is inclusive: five bytes fit into 5 and are too many for 4.
    EXPECT_EQ(*quilt::read_quilt_file(scratch.path() / "quilt/a.txt", 5), "12345");
    EXPECT_EQ(quilt::read_quilt_file(scratch.path() / "quilt/a.txt", 4).error(), "Plik jest zbyt duży.");
    // Reading treats an absent file as an error, unlike the search above.
    EXPECT_EQ(quilt::read_quilt_file(scratch.path() / "quilt/b.txt", 4).error(), "Brakuje pliku Quilt.");

    // Only a lower-case expected digest can match.
    const std::string digest = sha256_hex("12345");
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A match returns the file's length. Every kind of mismatch below, and an absent file, gives
    // an empty optional instead of an error.
    EXPECT_EQ(*quilt::verify_quilt_file(scratch.path(), "quilt/a.txt", digest, 5), 5u);
    // Without an expected size the digest alone decides.
    EXPECT_EQ(*quilt::verify_quilt_file(scratch.path(), "quilt/a.txt", digest, std::nullopt), 5u);
    EXPECT_EQ(*quilt::verify_quilt_file(scratch.path(), "quilt/a.txt", upper, 5), std::nullopt);
    // The digest is right here; the wrong size is enough to refuse the file.
    EXPECT_EQ(*quilt::verify_quilt_file(scratch.path(), "quilt/a.txt", digest, 6), std::nullopt);
    EXPECT_EQ(*quilt::verify_quilt_file(scratch.path(), "quilt/none.txt", digest, 5), std::nullopt);

    // A file over 64 MiB is judged by its length alone (a sparse file here).
    const auto big = scratch.path() / "quilt/big.jar";
    // `resize_file` needs an existing file, so an empty one is created first and then extended to
    // one byte over 64 MiB.
    write_file(big, "");
    std::filesystem::resize_file(big, 67108865);
    EXPECT_EQ(*quilt::verify_quilt_file(scratch.path(), "quilt/big.jar", digest, std::nullopt), std::nullopt);
}

TEST(QuiltVerification, TwinOfFabric) {
    TempFolder scratch;
    const auto release = LoaderServices::typical_release(LoaderService::quilt, "1.20.1", "0.26.4");
    // The same helper writes both kinds of installation; the release decides which loader's tree
    // it makes.
    testing::write_installation(scratch.path(), release);
    EXPECT_EQ(quilt::verify_quilt_install(scratch.path(), "1.20.1"),
              (LoaderInspection{"1.20.1", "0.26.4", 4, 4, true, "Profil i biblioteki Quilt zweryfikowane."}));
    // Fabric looks only under "fabric/".
    EXPECT_EQ(fabric::verify_fabric_install(scratch.path(), "1.20.1")->message, "Nie zainstalowano Fabric.");
    // The damage rules are the same as for Fabric, but the repair message has to name Quilt.
    std::filesystem::remove(scratch.path() / jar_rel(release, 3));
    EXPECT_EQ(quilt::verify_quilt_install(scratch.path(), "1.20.1")->message,
              "Brakujące lub zmienione biblioteki. Uruchom naprawę Quilt.");
    // The supported game versions are shared as well, and so is the message, which names no
    // loader.
    EXPECT_EQ(quilt::verify_quilt_install(scratch.path(), "1.22").error(), "Obsługiwane są wersje 1.20.x i 1.21.x.");
}

}  // namespace
}  // namespace nolt::loader
