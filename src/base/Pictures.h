#pragma once
// Pictures compiled into the program: GTK has no icon resources to load by name.
namespace pictures {
extern const char* const kOpenXpm[]; // 16 x 15 tool pictures
extern const char* const kSaveXpm[];
extern const char* const kPrintXpm[];
extern const char* const kHelpXpm[];
extern const char* const kFolderArrowXpm[]; // 16 x 15, the rename tool's directory button
extern const char* const kDocIconXpm[];     // 32 x 32 window icons: main frame ("doc")
extern const char* const kMirovaIconXpm[];  // and document windows ("Mirova")
} // namespace pictures
