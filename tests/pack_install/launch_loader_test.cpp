/*
 * Calls prepare_pack_loader on a temporary game root and compares what it answers from local files
 * alone. The fixture writes loader receipts and turns each result into one string. The second test
 * builds up its state: receipts and pack records left by one expectation are the input of the
 * next, so its steps can't change places.
 */
#include "pack_install/launch_loader.hpp"

#include "loader/receipt.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace nolt::pack_install {
namespace {

namespace fs = std::filesystem;

// The checks that end before the loader's metadata host is asked; the whole
// check against the fake services is in the launch's end-to-end tests.
class LaunchLoaderTest : public ::testing::Test {
protected:
    // `folder` and `game` are separate, so a receipt stored under 1.21.4 can name 1.21.3 inside.
    void receipt(const std::string& folder, const std::string& game, const std::string& loader) {
        testing::write_file(root / folder / "1.21.4" / "receipt.json",
                            loader::write_loader_receipt({game, loader, std::string(64, 'a'), {}}));
    }
    std::string error(const std::string& loader, const std::string& version = "1.21.4") {
        const auto result = prepare_pack_loader(version, loader, root, instance);
        return result ? std::string("(ok)") : result.error();
    }

    // Declared first: `root` and `instance` are built from its path, and members are initialised
    // in this order.
    testing::TempFolder temp;
    fs::path root = temp.path() / "minecraft";
    fs::path instance = root / "instances" / "a";
};

TEST_F(LaunchLoaderTest, AnyOtherLoaderNeedsNothingAndTouchesNothing) {
    // Names match by exact case: "fabric" counts as another loader here.
    for (const char* loader : {"Vanilla", "Forge", "fabric", ""}) {
        const auto result = prepare_pack_loader("1.21.4", loader, root / "absent", instance);
        ASSERT_TRUE(result) << loader;
        EXPECT_TRUE(result->empty());
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(LaunchLoaderTest, TheReceiptAndThePackRecordAreCheckedFirst) {
    EXPECT_EQ(error("Fabric", "1.19.4"), "Nieobsługiwana wersja Fabric.");
    EXPECT_EQ(error("Quilt", "1.21."), "Nieobsługiwana wersja Quilt.");
    EXPECT_EQ(error("Fabric"), "Najpierw zainstaluj Fabric.");
    EXPECT_EQ(error("Quilt"), "Najpierw zainstaluj Quilt.");
    receipt("fabric", "1.21.3", "0.16.9");
    EXPECT_EQ(error("Fabric"), "Nieprawidłowa wersja Fabric.");
    receipt("fabric", "1.21.4", "0.16");
    EXPECT_EQ(error("Fabric"), "Nieprawidłowa wersja Fabric.");

    // A pack instance must run the pack's loader version; a Quilt one cannot be a pack's.
    receipt("fabric", "1.21.4", "0.16.9");
    receipt("quilt", "1.21.4", "0.27.1");
    // Another version, a number in place of text and a missing field all end in the same refusal.
    for (const char* record : {R"({"fabricVersion":"0.15.11"})", R"({"fabricVersion":16})", R"({})"}) {
        testing::write_file(instance / "nolt-pack.json", record);
        EXPECT_EQ(error("Fabric"), "Paczka wymaga innej wersji Fabric.") << record;
    }
    EXPECT_EQ(error("Quilt"), "Ta paczka wymaga przypisanego modloadera Fabric.");
    fs::remove(instance / "nolt-pack.json");
    // A folder in the record's place must not pass for an instance without a record.
    fs::create_directories(instance / "nolt-pack.json");
    EXPECT_NE(error("Fabric"), "(ok)");
    EXPECT_EQ(error("Quilt"), "Ta paczka wymaga przypisanego modloadera Fabric.");
}

}  // namespace
}  // namespace nolt::pack_install
