// The product's name and version, as the log's records, the message boxes, the About box and
// every program's --version show them. The version number is the build's (the project VERSION
// in CMakeLists.txt).
#pragma once

#ifndef KORVALE_VERSION
#error "KORVALE_VERSION is defined by the build"
#endif

#define KORVALE_PRODUCT "KORVALE"

namespace resources {

inline constexpr char ProductName[] = KORVALE_PRODUCT;
inline constexpr char ProductVersion[] = "v" KORVALE_VERSION; // "v1.1"
// The caption of every message box the receiver shows.
inline constexpr const char* MessageCaption = ProductName;

} // namespace resources
