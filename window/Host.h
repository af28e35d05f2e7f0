#pragma once
// The system the program runs on, as a value, so the rules that differ between them are
// tested on either.

namespace cli {

enum class Host { Linux, Windows };

#ifdef _WIN32
inline constexpr Host kThisHost = Host::Windows;
#else
inline constexpr Host kThisHost = Host::Linux;
#endif

}  // namespace cli
