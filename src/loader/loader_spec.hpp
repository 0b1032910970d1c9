// The two mod loaders, Fabric and Quilt, are one design with two sets of
// settings. Everything that differs between them is in LoaderSpec.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace nolt::loader {

enum class Loader { fabric, quilt };

struct LoaderSpec {
    Loader which;
    std::string_view name;           // the loader's word in every message: "Fabric"
    std::string_view folder;         // folder under the game root: "fabric"
    std::string_view thread_name;    // the install thread: "nolt-fabric"
    std::string_view meta_path;      // loader list path on the metadata host
    std::string_view profile_id;     // "{}" the loader version, then "-" and the game version
    std::string_view main_class;
    bool type_required;              // Fabric wants "type": "release"; Quilt may leave it out or null
    bool stable_must_be_true;        // Fabric: "stable" must be true; Quilt: skipped only when false
    std::string_view loader_library; // coordinate without the version
    std::vector<std::string_view> mappings_libraries;  // any one of them, with the game version
};

const LoaderSpec& fabric_spec();
const LoaderSpec& quilt_spec();

// The service addresses of one loader, from the settings in force.
struct LoaderEndpoints {
    std::string meta_base;                  // "https://host/v2/versions/loader", no final '/'
    std::vector<std::string> library_bases;  // allowed library "url" values, each ending in '/'
};

LoaderEndpoints loader_endpoints(const LoaderSpec& spec);

// `text` with its first "{}" replaced by the loader's name and a second one,
// if any, by `extra`.
std::string worded(const LoaderSpec& spec, std::string_view text, std::string_view extra = {});

}  // namespace nolt::loader
