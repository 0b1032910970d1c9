// The loaders' user-facing texts. "{}" stands for the loader's name ("Fabric"
// or "Quilt"; see `worded`); texts without it are shared by both loaders.
#pragma once
#include <string_view>

namespace nolt::loader::text {

// Download and install.
inline constexpr std::string_view kBusy = "Instalator {} już pracuje.";
inline constexpr std::string_view kPreparing = "Pobieranie katalogu {}…";
inline constexpr std::string_view kUnexpectedFailure = "Nieoczekiwany błąd instalatora {}.";
// Used both by check_loader_cancel and as the client's own cancel message, so the user reads the
// same text whichever notices the cancel first.
inline constexpr std::string_view kCancelled = "Anulowano pobieranie {}.";
// The first "{}" is the loader's name and the second the status code. They are filled by position,
// so a rewording must keep the name first.
inline constexpr std::string_view kHttpStatus = "Serwer {} zwrócił HTTP {}.";
// For a length announced above the cap; kSizeLimit covers a body that passes the cap while being
// read.
inline constexpr std::string_view kResponseTooLarge = "Odpowiedź {} jest zbyt duża.";
inline constexpr std::string_view kSizeLimit = "Przekroczono limit rozmiaru.";
// find_loader_file also gives this text when something on the way to a file is not a folder.
inline constexpr std::string_view kBadCatalog = "Nieprawidłowy katalog {}.";
inline constexpr std::string_view kCatalogTooLarge = "Za duży katalog {}.";
inline constexpr std::string_view kNoStableLoader = "Brak stabilnego {} Loader dla tej wersji.";
// Set together with the state "running".
inline constexpr std::string_view kLibrariesRunning = "Pobieranie i weryfikacja bibliotek {}…";
inline constexpr std::string_view kNoServerChecksum = "Brak prawidłowej sumy SHA-256 na serwerze {}.";
inline constexpr std::string_view kJarMismatch = "Biblioteka nie zgadza się z sumą SHA-256 {}.";
inline constexpr std::string_view kInstallLimit = "Przekroczono limit instalacji {}.";
inline constexpr std::string_view kFinalCheckFailed = "Końcowa kontrola {} nie powiodła się.";
// Set together with the state "done".
inline constexpr std::string_view kInstallDone = "{} Loader i biblioteki zweryfikowane. Gra nie została uruchomiona.";

// Stored files and their verification.
inline constexpr std::string_view kBadPath = "Nieprawidłowa ścieżka {}.";
// Given by read_loader_file; the lookup functions report an absent file as an empty result
// instead.
inline constexpr std::string_view kMissingFile = "Brakuje pliku {}.";
inline constexpr std::string_view kNotInstalled = "Nie zainstalowano {}.";
inline constexpr std::string_view kBadReceipt = "Nieprawidłowy zapis instalacji {}.";
inline constexpr std::string_view kProfileMismatch = "Profil {} jest niezgodny z zapisem instalacji.";
inline constexpr std::string_view kIncompleteReceipt = "Niekompletny zapis instalacji {}.";
inline constexpr std::string_view kBadLibraryRecord = "Nieprawidłowy zapis biblioteki.";
inline constexpr std::string_view kVerified = "Profil i biblioteki {} zweryfikowane.";
inline constexpr std::string_view kNeedsRepair = "Brakujące lub zmienione biblioteki. Uruchom naprawę {}.";

// Profile rules.
inline constexpr std::string_view kBadLibraryName = "Nieprawidłowa nazwa biblioteki {}.";
// The coordinate had three valid parts, but the path built from them is too long or has a bad
// segment.
inline constexpr std::string_view kBadLibraryPath = "Nieprawidłowa ścieżka biblioteki.";
// One text for a wrong id, game, main class or type, and for a malformed version argument.
inline constexpr std::string_view kProfileNotForVersion = "Profil {} nie pasuje do wybranej wersji.";
// Covers a list that is missing, not an array, empty or too long.
inline constexpr std::string_view kBadLibraryList = "Nieprawidłowa lista bibliotek {}.";
// Also given when a library has no "url" text at all.
inline constexpr std::string_view kUnofficialSource = "Odrzucono nieoficjalne źródło biblioteki {}.";
inline constexpr std::string_view kMissingLibraryName = "Brakuje nazwy biblioteki.";
inline constexpr std::string_view kRepeatedLibrary = "Powtórzona biblioteka.";
// Only for a sum that is present but malformed; a library without one is accepted by the parser.
inline constexpr std::string_view kBadProfileSha256 = "Nieprawidłowa suma SHA-256 {}.";
inline constexpr std::string_view kBadLibrarySize = "Nieprawidłowy rozmiar biblioteki.";
// One text for both cases: the loader's own library or the mappings for this game version are not
// in the list.
inline constexpr std::string_view kMissingLoaderOrMappings = "Brak {} Loader lub mapowań intermediary.";

}  // namespace nolt::loader::text
