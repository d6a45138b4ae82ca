/*
 * Declares options into a name-ordered map, parses arguments against it and prints a usage
 * listing. Each Option keeps its value as text: switches hold "true" or "false", integers a
 * checked decimal, so the getters only convert. parse() consumes options left to right until one
 * is not an option and stores the rest in m_arguments; on an error or a help request it stores the
 * arguments from the stopping point on. Only the message and arguments are cleared per parse, so
 * option values from an earlier parse stay.
 */
#include "platform/option_parser.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "platform/go_quote.h"

namespace platform {
namespace {

// Reads a truth word the way Go's strconv.ParseBool does.
std::optional<bool> parseTruth(const std::string& word) {
  if (word == "1" || word == "t" || word == "T" || word == "true" || word == "TRUE" || word == "True") {
    return true;
  }
  if (word == "0" || word == "f" || word == "F" || word == "false" || word == "FALSE" || word == "False") {
    return false;
  }
  return std::nullopt;
}

// Tells why word is no integer as Go's strconv.ParseInt words it, or empty when it is one.
std::string integerComplaint(const std::string& word) {
  // digits is the index of the first digit, 1 past a sign; an empty word or a bare sign has no
  // digits and is a parse error, so stoll then only reports overflow, e.g. 9223372036854775808 is
  // out of range.
  std::size_t digits = word.starts_with('+') || word.starts_with('-') ? 1 : 0;
  if (digits == word.size() || word.find_first_not_of("0123456789", digits) != std::string::npos) {
    return "parse error";
  }
  try {
    static_cast<void>(std::stoll(word));
  } catch (const std::out_of_range&) {
    return "value out of range";
  }
  return "";
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains from is not scanned
  // again; listing needs this, since it replaces "\n" with text that begins with "\n".
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

// Declaring a name again replaces its earlier declaration; default and current value start equal.
void OptionParser::addString(const std::string& name, const std::string& help, const std::string& defaultValue) {
  m_options[name] = Option{help, defaultValue, defaultValue, false};
}

void OptionParser::addSwitch(const std::string& name, const std::string& help) {
  m_options[name] = Option{help, "false", "false", true};
}

void OptionParser::addInteger(const std::string& name, const std::string& help, long long defaultValue) {
  const std::string text = std::to_string(defaultValue);
  m_options[name] = Option{help, text, text, false, true};
}

ParseStatus OptionParser::parse(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    args.emplace_back(argv[i]);
  }
  return parse(args);
}

ParseStatus OptionParser::parse(const std::vector<std::string>& args) {
  m_message.clear();
  m_arguments.clear();
  std::size_t next = 0;
  auto fail = [&](std::string message) {
    m_message = std::move(message);
    m_arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
    return ParseStatus::Error;
  };
  while (next < args.size()) {
    const std::string& argument = args[next];
    // A lone "-" and anything not starting with '-' end the options, unconsumed.
    if (argument.size() < 2 || argument[0] != '-') {
      break;
    }
    std::size_t dashes = 1;
    if (argument[1] == '-') {
      dashes = 2;
      if (argument.size() == 2) {
        ++next;  // "--" ends the options and is consumed
        break;
      }
    }
    std::string name = argument.substr(dashes);
    // Three dashes, or a name starting with '=' such as "-=x", are syntax errors.
    if (name.empty() || name[0] == '-' || name[0] == '=') {
      return fail("bad flag syntax: " + argument);
    }
    ++next;
    bool hasValue = false;
    std::string value;
    // The split is at the first '=': "-n=b=c" gives name "n" and value "b=c".
    if (auto equals = name.find('=', 1); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
      hasValue = true;
    }
    auto found = m_options.find(name);
    if (found == m_options.end()) {
      // help and h act as the help request only when they are not declared; the arguments after
      // them are kept.
      if (name == "help" || name == "h") {
        m_arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
        return ParseStatus::HelpRequested;
      }
      return fail("flag provided but not defined: -" + name);
    }
    Option& option = found->second;
    // A switch never takes the next argument as its value: "-v false" sets v to true and leaves
    // "false" as the first non-option.
    if (option.isSwitch) {
      if (hasValue) {
        std::optional<bool> truth = parseTruth(value);
        if (!truth) {
          return fail("invalid boolean value " + goQuote(value) + " for -" + name + ": parse error");
        }
        option.value = *truth ? "true" : "false";
      } else {
        option.value = "true";
      }
    } else {
      // The next argument is taken as the value even when it starts with '-': "-o -x" sets o to
      // "-x".
      if (!hasValue && next < args.size()) {
        value = args[next++];
        hasValue = true;
      }
      if (!hasValue) {
        return fail("flag needs an argument: -" + name);
      }
      if (option.isInteger) {
        if (const std::string complaint = integerComplaint(value); !complaint.empty()) {
          return fail("invalid value " + goQuote(value) + " for flag -" + name + ": " + complaint);
        }
      }
      // A repeated option keeps its last value.
      option.value = value;
    }
  }
  m_arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  return ParseStatus::Ok;
}

std::string OptionParser::getString(const std::string& name) const {
  auto found = m_options.find(name);
  return found == m_options.end() ? std::string() : found->second.value;
}

long long OptionParser::getInteger(const std::string& name) const {
  auto found = m_options.find(name);
  // For an integer option the text is a checked decimal: parse stores only what integerComplaint
  // accepts, and the default came from to_string.
  return found == m_options.end() ? 0 : std::stoll(found->second.value);
}

bool OptionParser::getSwitch(const std::string& name) const {
  auto found = m_options.find(name);
  return found != m_options.end() && found->second.value == "true";
}

std::string OptionParser::listing() const {
  std::string out;
  for (const auto& [name, option] : m_options) {
    std::string entry = "  -" + name;
    std::string help = option.help;
    std::string valueName = option.isSwitch ? "" : option.isInteger ? "int" : "string";
    // As in Go, a `quoted` word in the help names the value and loses its quotes.
    if (auto open = help.find('`'); open != std::string::npos) {
      if (auto close = help.find('`', open + 1); close != std::string::npos) {
        valueName = help.substr(open + 1, close - open - 1);
        help = help.substr(0, open) + valueName + help.substr(close + 1);
      }
    }
    if (!valueName.empty()) {
      entry += " " + valueName;
    }
    // The help stays on the same line after a tab only when the entry is at most 4 characters, "
    // -" plus one letter with no value name; "  -n int" is longer and moves the help to its own
    // indented line.
    entry += entry.size() <= 4 ? "\t" : "\n    \t";
    entry += replaceAll(help, "\n", "\n    \t");
    // A default equal to the type's zero (false, 0 or empty) is left out; string defaults are
    // shown through goQuote.
    const bool zeroDefault = option.isSwitch    ? option.defaultValue == "false"
                             : option.isInteger ? option.defaultValue == "0"
                                                : option.defaultValue.empty();
    if (!zeroDefault) {
      entry += option.isSwitch || option.isInteger ? " (default " + option.defaultValue + ")"
                                                   : " (default " + goQuote(option.defaultValue) + ")";
    }
    out += entry + "\n";
  }
  return out;
}

}  // namespace platform
