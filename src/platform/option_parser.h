#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

// Outcome of parsing a command line.
enum class ParseStatus {
  Ok,             // options parsed; remaining arguments in arguments()
  HelpRequested,  // -help or --help given and not declared: print usage, exit 0
  Error,          // message() holds the complaint: print it and the usage, exit 2
};

// Parses one- or two-dash options the way Go's flag package does:
// "-name value", "-name=value", switches with an optional "=true"/"=false",
// stopping at the first non-option, at a lone "-" and after "--".
class OptionParser {
public:
  // Declares an option that takes a text value.
  void addString(const std::string& name, const std::string& help, const std::string& defaultValue = "");
  // Declares a switch (a boolean option that takes no separate value).
  void addSwitch(const std::string& name, const std::string& help);
  // Declares an option that takes a decimal integer (an optional sign, then digits).
  void addInteger(const std::string& name, const std::string& help, long long defaultValue = 0);

  // Parses the arguments that follow the program name.
  ParseStatus parse(const std::vector<std::string>& args);
  // Parses argv[1..argc-1].
  ParseStatus parse(int argc, char** argv);

  // Returns the complaint of the last failed parse, without a line feed,
  // e.g. "flag provided but not defined: -x".
  const std::string& message() const { return m_message; }
  // Returns the value of a text option (its default when not given).
  std::string getString(const std::string& name) const;
  // Returns the value of a switch.
  bool getSwitch(const std::string& name) const;
  // Returns the value of an integer option (its default when not given).
  long long getInteger(const std::string& name) const;
  // Returns the arguments left after parsing stopped.
  const std::vector<std::string>& arguments() const { return m_arguments; }

  // Returns the generated option listing, sorted by name, in Go's
  // PrintDefaults form: "  -name string\n    \thelp (default \"x\")\n",
  // "  -n int\n    \thelp (default 1)\n", "  -h\thelp\n" for a one-letter switch.
  std::string listing() const;

private:
  struct Option {
    std::string help;
    std::string defaultValue;
    std::string value;
    bool isSwitch = false;
    bool isInteger = false;
  };
  std::map<std::string, Option> m_options;
  std::vector<std::string> m_arguments;
  std::string m_message;
};

}  // namespace platform
