/*
 * Holds the fixed settings of the two loaders and builds their service addresses from the current
 * settings. The specs are constants shared by reference, while loader_endpoints computes a new
 * value on each call. The rest of the loader code takes a spec as a parameter and passes it to
 * worded for its messages.
 */
#include "loader/loader_spec.hpp"

#include "core/settings.hpp"
#include "core/text.hpp"

namespace nolt::loader {
namespace {

// Adds no slash of its own, so `path` has to start with one.
std::string https_base(const std::string& host, std::string_view path) { return "https://" + host + std::string(path); }

}  // namespace

const LoaderSpec& fabric_spec() {
    // Built on first use and never deleted, so the reference stays valid even for a thread still
    // running at exit.
    static const auto* spec = new LoaderSpec{
        .which = Loader::fabric,
        .name = "Fabric",
        .folder = "fabric",
        .thread_name = "nolt-fabric",
        .meta_path = "/v2/versions/loader",
        .profile_id = "fabric-loader-",
        .main_class = "net.fabricmc.loader.impl.launch.knot.KnotClient",
        .type_required = true,
        .stable_must_be_true = true,
        .loader_library = "net.fabricmc:fabric-loader:",
        .mappings_libraries = {"net.fabricmc:intermediary:"},
    };
    return *spec;
}

const LoaderSpec& quilt_spec() {
    // Either of the two mappings coordinates satisfies the profile check, while Fabric accepts
    // just its one.
    static const auto* spec = new LoaderSpec{
        .which = Loader::quilt,
        .name = "Quilt",
        .folder = "quilt",
        .thread_name = "nolt-quilt",
        .meta_path = "/v3/versions/loader",
        .profile_id = "quilt-loader-",
        .main_class = "org.quiltmc.loader.impl.launch.knot.KnotClient",
        .type_required = false,
        .stable_must_be_true = false,
        .loader_library = "org.quiltmc:quilt-loader:",
        .mappings_libraries = {"org.quiltmc:hashed:", "net.fabricmc:intermediary:"},
    };
    return *spec;
}

LoaderEndpoints loader_endpoints(const LoaderSpec& spec) {
    // Read on every call, so changed hosts apply from the next call on.
    const Settings s = settings();
    const std::string fabric_maven = https_base(s.fabric_maven_host, "/");
    if (spec.which == Loader::fabric) {
        return {https_base(s.fabric_meta_host, spec.meta_path), {fabric_maven}};
    }
    // A profile's library "url" must equal one of these texts exactly, so dropping a final slash
    // would refuse its libraries.
    return {https_base(s.quilt_meta_host, spec.meta_path),
            {https_base(s.quilt_maven_host, "/repository/release/"), fabric_maven,
             https_base(s.maven_central_host, "/maven2/")}};
}

std::string worded(const LoaderSpec& spec, std::string_view text, std::string_view extra) {
    // For Quilt, kHttpStatus with "404" gives "Serwer Quilt zwrócił HTTP 404."
    return fill_template(text, {spec.name, extra});
}

}  // namespace nolt::loader
