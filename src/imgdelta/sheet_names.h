#pragma once

// Names of the sheets that imgdelta writes in its workbook.
inline constexpr const char* kFullListSheet = "软件包预装列表";
inline constexpr const char* kChangeSheet = "软件包变动列表";
inline constexpr const char* kSameSourceSheet = "软件包同源异构列表";
// Sheet names may not hold "/", so the sheet uses the fullwidth solidus; its title keeps "/".
inline constexpr const char* kReasonSheet = "新增／删除软件原因备注";
inline constexpr const char* kReasonTitle = "新增/删除软件原因备注";
inline constexpr const char* kPlaceholderSheet = "Sheet1";
