#pragma once
// Particle descriptions as XML property lists, the format 2D particle editors export.

#include <filesystem>
#include <string>

namespace assetgen {

inline constexpr const char* kConfettiTexture = "confetti_particle.png";
inline constexpr const char* kSparkleTexture = "fruit_particle.png";

void writeConfetti(const std::filesystem::path& file);  // falls for ever across the main screen
void writeFruitBurst(const std::filesystem::path& file);  // a short colourful burst on a snap

}  // namespace assetgen
