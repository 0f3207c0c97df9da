#pragma once
// Pictures for looking at the pack: a contact sheet and level previews.

#include <filesystem>
#include <vector>

namespace assetgen {

bool writeContactSheet(const std::filesystem::path& assets, const std::filesystem::path& out);
// preview_levelN.png (pieces at home, tilted to the wiggle's far end) and
// preview_levelN_solved.png (every piece on its silhouette).
// preview_mainscreen.png and preview_levelselect.png, laid out as the menus show them.
bool writeMenuPreviews(const std::filesystem::path& assets, const std::filesystem::path& outDir);
bool writeLevelPreview(const std::filesystem::path& assets, const std::filesystem::path& outDir, int level);
// Screenshots side by side, `columns` to a row, each shrunk to a quarter and named below
// after its file ("level7.png" reads "Level 7").
bool writeTiles(const std::filesystem::path& out, int columns, const std::vector<std::filesystem::path>& shots);

}  // namespace assetgen
