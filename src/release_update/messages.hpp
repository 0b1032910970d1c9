// Texts of the self-update that several of its files answer.
#pragma once
#include <string_view>

namespace nolt::release_update {

// Answers both unreadable JSON and values that break the manifest rules; the decoder's more
// detailed text is dropped where this is returned.
inline constexpr std::string_view kBadManifest = "Nieprawidłowy manifest wydania.";
inline constexpr std::string_view kBadVersion = "Nieprawidłowy numer wydania.";
// Shared by the signature and the verification key, so the text alone does not tell which one
// failed to decode.
inline constexpr std::string_view kBadEncoding = "Nieprawidłowe kodowanie podpisu lub klucza.";
inline constexpr std::string_view kBadSignature = "Podpis wydania jest nieprawidłowy.";
// One text for both ends of the window: a release already expired and one published more than 300
// seconds ahead of the clock.
inline constexpr std::string_view kClockWindow = "Manifest wygasł lub zegar jest nieprawidłowy.";
inline constexpr std::string_view kOlderRelease = "Odrzucono starsze wydanie.";
inline constexpr std::string_view kBadClock = "Nieprawidłowy zegar systemowy.";
inline constexpr std::string_view kNotInstallerChannel = "Nieprawidłowy kanał wydania instalatora.";

inline constexpr std::string_view kUpdateRunning = "Operacja aktualizacji już trwa.";
inline constexpr std::string_view kNoTrustedChannel = "Brak zaufanego kanału wydań.";
inline constexpr std::string_view kBadChannelAddress = "Nieprawidłowy adres kanału wydań.";
inline constexpr std::string_view kNoNewerRelease = "Brak nowszego wydania.";
// Returned when the version or digest passed to the install differs from the staged release.
inline constexpr std::string_view kManifestChanged = "Manifest zmienił się. Sprawdź aktualizacje ponownie.";

inline constexpr std::string_view kPackageSizeMismatch = "Rozmiar paczki jest niezgodny z manifestem.";
inline constexpr std::string_view kPackageDigestMismatch = "Suma SHA-256 lub rozmiar paczki jest niezgodny.";
inline constexpr std::string_view kCannotReadPackage = "Nie można odczytać paczki.";

}  // namespace nolt::release_update
