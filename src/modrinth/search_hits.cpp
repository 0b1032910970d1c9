/*
 * Maps the members of one search hit into a SearchHit and holds the fixed word lists for its tags.
 * Missing optional members fall back to defaults, so the rules for refusing a hit stay with the
 * callers, which check the project id before calling.
 */
#include "modrinth/search.hpp"

#include "modrinth/api.hpp"

#include <algorithm>
#include <array>

namespace nolt::modrinth {
namespace {

// This list serves two uses: it decides which category filters a search accepts and which tags of
// a hit are shown as categories, so a word added here affects both.
constexpr std::array<std::string_view, 16> kContentCategories{
    "adventure", "decoration", "equipment", "food",         "game-mechanics", "library",
    "magic",     "management", "minigame",  "mobs",         "optimization",   "social",
    "storage",   "technology", "transportation", "utility",
};
constexpr std::array<std::string_view, 7> kHitLoaders{"fabric", "forge",         "neoforge", "quilt",
                                                      "babric", "legacy-fabric", "rift"};

template <std::size_t N>
bool one_of(const std::array<std::string_view, N>& names, std::string_view text) {
    return std::find(names.begin(), names.end(), text) != names.end();
}

}  // namespace

bool is_valid_category(std::string_view category) { return category.empty() || one_of(kContentCategories, category); }

SearchHit map_hit_fields(const nlohmann::json& hit, std::string_view project_id) {
    SearchHit out;
    out.project_id = std::string(project_id);
    out.title = json_text_field(hit, "title", 120);
    out.author = json_text_field(hit, "author", 100);
    out.description = json_text_field(hit, "description", 350);
    out.downloads = json_counter(hit, "downloads").value_or(0);
    // A missing or unreadable counter is shown as 0 and does not drop the hit.
    out.follows = json_counter(hit, "follows").value_or(0);
    out.icon_url = modrinth_icon_url(hit, project_id);
    const auto* versions = member(hit, "versions");
    out.game_versions = versions ? json_text_list(*versions, 1000, 64) : std::vector<std::string>{};
    out.updated = json_text_field(hit, "date_modified", 40);
    return out;
}

void add_hit_tags(const nlohmann::json& hit, SearchHit& out) {
    const auto* categories = member(hit, "categories");
    if (!categories) return;
    for (auto& word : json_text_list(*categories, 40, 40)) {
        // Words found in neither list are dropped: "fabric", "magic" and "other" give the loader
        // "fabric" and the category "magic".
        if (one_of(kContentCategories, word)) out.categories.push_back(word);
        else if (one_of(kHitLoaders, word)) out.loaders.push_back(std::move(word));
    }
}

}  // namespace nolt::modrinth
