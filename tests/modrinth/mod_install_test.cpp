/*
 * Drives the mod installer end to end against a fake Modrinth API and CDN, then reads the
 * resulting instance folder back from disk. The ModInstall fixture prepares one Fabric instance
 * and a small dependency graph, and its install helper passes the planner a root mod together with
 * the version list the user is supposed to have approved. Tests compare refusal messages word for
 * word, so a changed text breaks them. After a refusal they also look at the folder, the receipts
 * or the request log to see what was left behind. The last test exercises the file writer alone,
 * without the fake world.
 */
#include "modrinth/mod_install.hpp"

#include "core/digest.hpp"
#include "download_queue/hold.hpp"
#include "instance_store/store.hpp"
#include "modrinth/install_lock.hpp"
#include "modrinth/mod_checks.hpp"
#include "modrinth/modrinth_fixture.hpp"
#include "modrinth/new_file.hpp"
#include "modrinth/planner.hpp"
#include "support/temp_folder.hpp"

#include <httplib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace nolt::modrinth {
namespace {

using fakeworld::ModrinthWorld;
using testing::ModrinthFixture;
using Json = nlohmann::json;

using testing::id;
using testing::version_of;

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error, so a missing file shows up as a failed comparison.
std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Sorted because directory iteration has no fixed order. The iterator throws if the folder is
// missing, so an expected empty result also proves that the folder exists. Pushing a path into a
// vector of strings relies on the implicit conversion found where native paths use plain char.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// GoogleTest builds a new fixture for each test, so files, published mods and the request log
// start afresh. State kept outside the fixture, such as the install lock, does not.
class ModInstall : public ModrinthFixture {
protected:
    // The graph is a diamond: d is reached through both b and c. A depth-first plan for a is
    // therefore d, b, c, a, which is the "dbca" used throughout.
    ModInstall() {
        make_instance("fab", "1.21.1", "Fabric");
        // A needs B and C, B and C need D.
        mod('d');
        mod('b', Json::array({on('d')}));
        mod('c', Json::array({on('d')}));
        mod('a', Json::array({on('b'), on('c')}));
    }

    // Publishes one version and returns its document. Empty bytes are replaced by a text that
    // differs for each letter, so a file under the wrong name would be noticed: mod d holds "jar
    // bytes of d", 14 bytes.
    Json mod(char c, const Json& deps = Json::array(), std::string bytes = "") {
        if (bytes.empty()) bytes = "jar bytes of " + std::string(1, c);
        return modrinth_.publish_mod(id(c), version_of(c), std::string(1, c) + ".jar", deps, "2024-06-01T00:00:00Z",
                                     std::move(bytes));
    }
    static Json on(char c) { return ModrinthWorld::requires_project(id(c)); }
    // Turns letters into version ids in the order given, so "db" becomes dddddddV, bbbbbbbV. The
    // order matters, since the installer compares it with the plan.
    static std::vector<std::string> approved(const std::string& letters) {
        std::vector<std::string> out;
        for (const char c : letters) out.push_back(version_of(c));
        return out;
    }
    Result<std::vector<InstalledModFile>> install(char c, const std::vector<std::string>& ids, bool ack = false) {
        return install_mod_plan(game_root_, "fab", id(c), version_of(c), ids, ack);
    }
    // Counts file downloads only, since API calls go to another host. The count runs from the last
    // clear_requests().
    std::size_t cdn_requests() const {
        std::size_t n = 0;
        for (const auto& request : world_.requests())
            if (request.host == modrinth_.cdn_host()) ++n;
        return n;
    }
    // Receipts are named after the project, not the version: mod d has ddddddd1.json. A project
    // therefore has one receipt per instance.
    std::filesystem::path receipt(char c) const { return game_root_ / "instances/fab/modrinth" / (id(c) + ".json"); }
};

TEST_F(ModInstall, APlanGoesInDependenciesFirstWithReceiptsAndIsReusedAfterwards) {
    const auto installed = install('a', approved("dbca"));
    ASSERT_TRUE(installed) << installed.error();
    ASSERT_EQ(installed->size(), 4u);
    EXPECT_EQ((*installed)[0].filename, "d.jar");
    EXPECT_EQ((*installed)[3].filename, "a.jar");
    // Two, not three: only the direct requirements b and c are counted, while d is reached through
    // them.
    EXPECT_EQ((*installed)[3].required, 2u);
    EXPECT_FALSE((*installed)[0].reused);
    for (const char c : std::string("abcd")) {
        EXPECT_EQ(read_all(mods_folder("fab") / (std::string(1, c) + ".jar")), "jar bytes of " + std::string(1, c));
        const Json written = Json::parse(read_all(receipt(c)));
        EXPECT_EQ(written["project"], id(c));
        EXPECT_EQ(written["version_id"], version_of(c));
        EXPECT_EQ(written["sha512"], sha512_hex("jar bytes of " + std::string(1, c)));
    }
    // The first 14 characters fix both the two-space indent and "project" as the first key. A
    // plain nlohmann::json sorts its keys and would put "filename" first, so the writer has to
    // keep insertion order.
    EXPECT_EQ(read_all(receipt('a')).substr(0, 14), "{\n  \"project\":");
    // No temporary file is left beside the mods.
    EXPECT_EQ(names_in(mods_folder("fab")), (std::vector<std::string>{"a.jar", "b.jar", "c.jar", "d.jar"}));
    EXPECT_EQ(cdn_requests(), 4u);

    // Emptying the log lets the zero below speak for the second run alone.
    world_.clear_requests();
    const auto again = install('a', approved("dbca"));
    ASSERT_TRUE(again) << again.error();
    for (const auto& file : *again) EXPECT_TRUE(file.reused);
    EXPECT_EQ(cdn_requests(), 0u);
    // Entry 0 is d, the first in the plan. Comparing the dumped text fixes the key order as well
    // as the values.
    EXPECT_EQ(installed_mod_file_json((*again)[0]).dump(),
              R"({"filename":"d.jar","version":"1.0.dddddddV","bytes":14,"reused":true,"required":0})");
}

TEST_F(ModInstall, TheApprovedListMustBeThePlan) {
    // The same four versions with b before d are refused: the list is compared in order, not as a
    // set. The next two lines leave out c and repeat a at the end.
    EXPECT_EQ(install('a', approved("bdca")).error(), "Plan się zmienił. Sprawdź ponownie wersje i zależności.");
    EXPECT_EQ(install('a', approved("dba")).error(), "Plan się zmienił. Sprawdź ponownie wersje i zależności.");
    EXPECT_EQ(install('a', approved("dbcaa")).error(), "Plan się zmienił. Sprawdź ponownie wersje i zależności.");
    // These three get another message because the list itself is malformed, whatever the plan
    // says: it is empty, has thirteen ids, or holds an id of the wrong form.
    EXPECT_EQ(install('a', {}).error(), "Nieprawidłowa lista zatwierdzonych wersji.");
    EXPECT_EQ(install('a', approved("abcdefghijklm")).error(), "Nieprawidłowa lista zatwierdzonych wersji.");
    EXPECT_EQ(install('a', {"dddddddV", "bad"}).error(), "Nieprawidłowa lista zatwierdzonych wersji.");
    EXPECT_TRUE(names_in(mods_folder("fab")).empty());
}

TEST_F(ModInstall, DeclaredIncompatibilitiesNeedTheAcknowledgement) {
    // Neither y nor z is published here, and the install still succeeds once acknowledged. A
    // declared conflict does not need the other project to be found.
    mod('x', Json::array({ModrinthWorld::requires_project(id('y'), "incompatible"),
                          ModrinthWorld::requires_project(id('z'), "incompatible")}));
    EXPECT_EQ(install('x', approved("x")).error(), "Potwierdź informacje o możliwych konfliktach.");
    EXPECT_TRUE(install('x', approved("x"), true));
    // Without incompatibilities the acknowledgement plays no part.
    EXPECT_TRUE(install('d', approved("d"), false));
}

TEST_F(ModInstall, AFailureMidwayStopsWithTheCountAndLeavesNoHalfWrittenFile) {
    // b's file arrives with a changed byte.
    world_.set_fault(modrinth_.cdn_host(), "/data/" + id('b') + "/versions/" + version_of('b') + "/b.jar",
                     fakeworld::Fault::of(fakeworld::Fault::Kind::wrong_bytes));
    // The plan runs d, b, c, a, so d is complete when b fails: 1 of 4. The installer does not roll
    // back, and d keeps both its file and its receipt.
    EXPECT_EQ(install('a', approved("dbca")).error(),
              "Instalacja zatrzymana (przetworzono 1 z 4 plików). Poprawne pliki pozostają na dysku. "
              "Plik nie zgadza się z sumą SHA-512 lub rozmiarem Modrinth.");
    EXPECT_EQ(names_in(mods_folder("fab")), (std::vector<std::string>{"d.jar"}));
    EXPECT_TRUE(std::filesystem::exists(receipt('d')));
    EXPECT_FALSE(std::filesystem::exists(receipt('b')));
    EXPECT_FALSE(std::filesystem::exists(receipt('a')));
    world_.clear_faults();

    // One byte long: the size check.
    mod('s');
    // Only the CDN file is replaced. The version document still announces the 14 bytes of "jar
    // bytes of s", so one byte cannot match.
    modrinth_.put_cdn_file("/data/" + id('s') + "/versions/" + version_of('s') + "/s.jar", "j");
    EXPECT_EQ(install('s', approved("s")).error(),
              "Instalacja zatrzymana (przetworzono 0 z 1 plików). Poprawne pliki pozostają na dysku. "
              "Plik nie zgadza się z sumą SHA-512 lub rozmiarem Modrinth.");
    // Over the cap, announced or not.
    world_.set_fault(modrinth_.cdn_host(), "/data/" + id('s') + "/versions/" + version_of('s') + "/s.jar",
                     fakeworld::Fault::of(fakeworld::Fault::Kind::over_cap_chunked, kModFileCap + 1));
    // Searches for the reason only, because the message also carries the progress text in front of
    // it.
    EXPECT_NE(install('s', approved("s")).error().find("Przekroczono limit rozmiaru."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(mods_folder("fab") / "s.jar"));

    // The rest goes in on the next try, d reused.
    world_.clear_faults();
    // Works because the failed run left d with a matching receipt. Entry 1 is b, which never
    // reached the disk and has to be downloaded now.
    const auto rest = install('a', approved("dbca"));
    ASSERT_TRUE(rest) << rest.error();
    EXPECT_TRUE((*rest)[0].reused);
    EXPECT_FALSE((*rest)[1].reused);
}

TEST_F(ModInstall, AnInstanceChangedDuringADownloadStopsTheInstall) {
    // The handler rewrites the instance from Fabric to Quilt while d is being fetched, then serves
    // the correct bytes. Size and hash therefore match, and only a second look at the instance
    // after the download can stop the install.
    world_.route(modrinth_.cdn_host(), "GET", "/data/" + id('d') + "/versions/" + version_of('d') + "/d.jar",
                 [this](const httplib::Request&, httplib::Response& res) {
                     // ASSERT_TRUE returns from the lambda only, not from the test. It compiles
                     // here because the lambda returns void.
                     ASSERT_TRUE(instance_store::store_instance(game_root_, {"fab", "Instance fab", "1.21.1", "Quilt", 4}));
                     res.set_content("jar bytes of d", "application/java-archive");
                 });
    EXPECT_EQ(install('a', approved("dbca")).error(),
              "Instalacja zatrzymana (przetworzono 0 z 4 plików). Poprawne pliki pozostają na dysku. "
              "Instancja zmieniła się w trakcie pobierania.");
    EXPECT_TRUE(names_in(mods_folder("fab")).empty());
}

// Each guard lives in its own block so that it is released before the next step. Held any longer,
// it would make the later installs fail for the wrong reason.
TEST_F(ModInstall, TheQueueHoldComesFirstThenTheInstallLock) {
    {
        auto hold = download_queue::QueueHold::take();
        ASSERT_TRUE(hold) << hold.error();
        EXPECT_EQ(install('a', approved("dbca")).error(), "Poczekaj na zakończenie kolejki pobierania.");
        EXPECT_EQ(install_mod_version(game_root_, "fab", id('d'), version_of('d'), false).error(),
                  "Poczekaj na zakończenie kolejki pobierania.");
    }
    {
        auto lock = ModDownloadLock::try_take();
        ASSERT_TRUE(lock) << lock.error();
        EXPECT_EQ(install('a', approved("dbca")).error(), "Trwa inne pobieranie moda. Spróbuj później.");
    }
    // Both are released after a refusal, a failure and a success alike.
    EXPECT_FALSE(install('a', {}));
    // The taken hold is a temporary that ends with this statement, so the check does not block the
    // lines after it. The same goes for the lock below.
    EXPECT_TRUE(download_queue::QueueHold::take());
    EXPECT_TRUE(ModDownloadLock::try_take());
    // A poisoned lock answers like a busy one. The flag is set through a static function and
    // belongs to no fixture object, so it must be cleared again or later installs in the same
    // process would be refused.
    ModDownloadLock::set_poisoned_for_tests(true);
    EXPECT_EQ(install('a', approved("dbca")).error(), "Trwa inne pobieranie moda. Spróbuj później.");
    ModDownloadLock::set_poisoned_for_tests(false);
    EXPECT_TRUE(install('a', approved("dbca")));
}

TEST_F(ModInstall, OneVersionAloneNeedsItsDependenciesAcknowledged) {
    // The acknowledgement is given here, so the refusal comes from the malformed project id alone.
    EXPECT_EQ(install_mod_version(game_root_, "fab", "bad", version_of('a'), true).error(),
              "Nieprawidłowy identyfikator Modrinth.");
    EXPECT_EQ(install_mod_version(game_root_, "fab", id('a'), version_of('a'), false).error(),
              "Potwierdź informację o zależnościach i konfliktach.");
    // Installs the one version without its dependencies. The result still reports the two it
    // requires, but only a.jar reaches the folder.
    const auto alone = install_mod_version(game_root_, "fab", id('a'), version_of('a'), true);
    ASSERT_TRUE(alone) << alone.error();
    EXPECT_EQ(alone->required, 2u);
    EXPECT_EQ(names_in(mods_folder("fab")), (std::vector<std::string>{"a.jar"}));
    // Mod d has no dependencies, so nothing needs acknowledging and false is enough.
    const auto plain = install_mod_version(game_root_, "fab", id('d'), version_of('d'), false);
    ASSERT_TRUE(plain) << plain.error();

    auto moved = modrinth_.publish_mod(id('m'), version_of('m'), "m.jar");
    // The address of mmmmmmmW now answers with the document of mmmmmmmV. The installer has to
    // compare the id in the answer with the one it asked for.
    modrinth_.put_answer_text("/v2/version/mmmmmmmW", moved.dump());
    EXPECT_EQ(install_mod_version(game_root_, "fab", id('m'), "mmmmmmmW", false).error(),
              "Odpowiedź dotyczy innej wersji.");
}

TEST_F(ModInstall, ReceiptsNoLongerMatchingTheirFileAreReported) {
    ASSERT_TRUE(install('d', approved("d")));
    // The file was changed by hand: the planner reports it and keeps it.
    std::ofstream(mods_folder("fab") / "d.jar", std::ios::binary) << "changed";
    EXPECT_EQ(install('d', approved("d")).error(), "Plik d.jar ma inną zawartość. Niczego nie nadpisano.");
    EXPECT_EQ(read_all(mods_folder("fab") / "d.jar"), "changed");
    // An older version active under another name.
    std::filesystem::remove(mods_folder("fab") / "d.jar");
    std::ofstream(receipt('d')) << Json{{"project", id('d')}, {"version_id", "dddddddO"}, {"filename", "d-old.jar"},
                                        {"sha512", std::string(128, '0')}}
                                       .dump(2);
    std::ofstream(mods_folder("fab") / "d-old.jar") << "old";
    EXPECT_EQ(install('d', approved("d")).error(), "Inna wersja moda Mod " + id('d') + " jest aktywna. Wyłącz ją przed zmianą.");
    // The same version under an older file name.
    std::ofstream(receipt('d')) << Json{{"project", id('d')}, {"version_id", version_of('d')}, {"filename", "d-old.jar"},
                                        {"sha512", std::string(128, '0')}}
                                       .dump(2);
    EXPECT_EQ(install('d', approved("d")).error(),
              "Poprzednia wersja tego moda jest aktywna. Wyłącz ją przed instalacją innej wersji.");
    // Valid JSON without the expected fields is an error and does not count as "not installed".
    std::ofstream(receipt('d')) << "{}";
    EXPECT_NE(install('d', approved("d")).error().find("missing field `project`"), std::string::npos);
}

TEST_F(ModInstall, APlusSignInTheNameIsReachedInEachOfItsSpellings) {
    for (const std::string spelling : {"+", "%2B", "%2b"}) {
        make_instance("plus", "1.21.1", "Fabric");
        auto version = modrinth_.publish_mod(id('p'), version_of('p'), "p+p.jar", Json::array(), "2024-06-01T00:00:00Z",
                                             "plus jar");
        // Only the address in the document changes; the file name stays p+p.jar. The three
        // spellings must lead to the same CDN file and the same name on disk.
        version["files"][0]["url"] = "https://cdn.modrinth.com/data/" + id('p') + "/versions/" + version_of('p') +
                                     "/p" + spelling + "p.jar";
        modrinth_.put_version(version);
        const auto installed = install_mod_plan(game_root_, "plus", id('p'), version_of('p'), approved("p"), false);
        ASSERT_TRUE(installed) << spelling << ": " << installed.error();
        EXPECT_EQ(read_all(mods_folder("plus") / "p+p.jar"), "plus jar") << spelling;
        // Without this the next round would find the file already installed and reuse it, and its
        // spelling would never be requested.
        std::filesystem::remove_all(game_root_ / "instances" / "plus");
    }
}

TEST(NewFiles, NeverReplaceAndLeaveNoTemporaryFile) {
    nolt::testing::TempFolder folder;
    const auto target = folder / "mod.jar";
    ASSERT_TRUE(write_new_file(target, "first"));
    EXPECT_EQ(read_all(target), "first");
    EXPECT_EQ(write_new_file(target, "second").error(), "Plik docelowy już istnieje.");
    EXPECT_EQ(read_all(target), "first");
    // Listed before dir.jar is created below, so a single name proves that neither the write nor
    // the refusal left a temporary file.
    EXPECT_EQ(folder.listing(), "mod.jar");
    // A folder also counts as an occupied target, and a missing parent folder is an error: the
    // writer does not create it.
    std::filesystem::create_directory(folder / "dir.jar");
    EXPECT_FALSE(write_new_file(folder / "dir.jar", "x"));
    EXPECT_FALSE(write_new_file(folder / "missing" / "x.jar", "x"));
}

}  // namespace
}  // namespace nolt::modrinth
