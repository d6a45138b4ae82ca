#pragma once

#include <string>

// Returns the version change shown for an API report: the text of its first
// line after the first "<name> " up to a further "<name> ", or the whole first
// line when "<name> " is absent.
std::string apiVersionChange(const std::string& content, const std::string& name);

// Counts the lines of content that begin with flag (such as "[Add_fun]").
int countFlagLines(const std::string& content, const std::string& flag);

// Returns the cell text "新增接口:%d;修改接口:%d;删除接口:%d" of the function entries
// of one kind family: "" for internal ([Add_fun]…) or "_export" ([Add_export_fun]…).
std::string apiChangeCounts(const std::string& content, const std::string& family);
