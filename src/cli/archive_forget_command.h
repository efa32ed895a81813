#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "archive/archive.h"
#include "archive/pass_grouping.h"

namespace zarvo::cli {

// Asks the user a question to answer yes or no; none when no one can be
// asked (standard input is no terminal).
using ArchiveQuestion = std::function<std::optional<bool>(std::string_view question)>;

// The question on the terminal: on standard error, the answer read from
// standard input; "y" or "yes" in any case is yes.
std::optional<bool> AskOnTerminal(std::string_view question);

// What "archive forget" takes out: the receptions read from a log or TNC,
// or those of the pass that begins at a time.
struct ForgetRequest {
  std::optional<std::string> source;
  std::optional<UtcSeconds> pass_start;
  bool yes = false;  // take them out without asking
};

// Tells what goes, asks first unless `request.yes`, and takes it out; the
// exit status, as RunArchiveCommand's (a refusal to ask is wrong usage).
int ForgetFromArchive(Archive& archive, const ForgetRequest& request, const PassRule& rule,
                      const ArchiveQuestion& ask, std::ostream& out, std::ostream& err);

}  // namespace zarvo::cli
