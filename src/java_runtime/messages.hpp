// Texts of the Java runtime that more than one of its files use.
#pragma once

namespace nolt::java_runtime {

inline constexpr const char* kJavaCancelled = "Anulowano.";
inline constexpr const char* kUnsupportedJavaMajor = "Nieobsługiwana wersja Java.";
inline constexpr const char* kJavaNotInstalledYet = "Java NOLT nie została jeszcze zainstalowana.";

}  // namespace nolt::java_runtime
