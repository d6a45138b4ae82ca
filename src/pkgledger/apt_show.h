#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

// Returns everything that apt-cache prints for the first word of name, every
// stanza of every version: "showsrc" when source is set, "show" otherwise,
// standard output and error read together. A name that is not a Debian
// package name (an ":arch" qualifier allowed) never reaches the tool and
// fails like an unknown one, and a "showsrc" answer without a Package field
// is a failed look-up of the name. The error's detail is the tool's first
// error line. Logs nothing: the caller decides whether a failure is one.
// Answers are remembered for the whole run: each name is put to the tool once
// per operation. Safe to call from several threads.
[[nodiscard]] platform::Result<std::string> aptShowOutput(std::string_view name, bool source);

// Logs a failed look-up of name as apt-cache's caller: "[ERROR] in aptShow
// [pkgname=NAME] " and the error's message.
void logAptShowFailure(std::string_view name, const platform::Error& error);

// Returns the architecture apt-cache shows packages of (APT::Architecture of
// the apt configuration in force), asked once per run; empty when apt-config
// cannot say.
[[nodiscard]] std::string aptArchitecture();
