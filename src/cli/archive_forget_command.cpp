/*
 * Removes receptions from the station archive after naming them and, unless the request says yes,
 * asking first. ChoiceOf turns the request into a ForgetChoice: either the source the receptions
 * were read from, or the frames of the pass that begins exactly at the given time.
 * ForgetFromArchive then asks ArchiveForget what that choice covers, asks the question, and only
 * after a yes (or with --yes) calls Forget. Every failure is written to `err` with the program's
 * name and ends with a nonzero exit status.
 */
#include "cli/archive_forget_command.h"

#include <unistd.h>

#include <iostream>
#include <ostream>

#include "archive/archive_forget.h"
#include "cli/decode_command.h"
#include "decoder/ascii_case.h"

namespace zarvo::cli {
namespace {

constexpr std::string_view kProgram = "zarvo-decode";

int Failure(std::ostream& err, std::string_view message) {
  err << kProgram << ": " << message << '\n';
  return kExitFileFailed;
}

// The receptions the request names, or the words of why there are none.
struct Choice {
  ForgetChoice choice;
  std::string fault;
  bool failed = false;  // the archive could not be read
};

// The request must hold a source or a pass start: when there is no source, the pass start is
// dereferenced without a check.
Choice ChoiceOf(ArchiveForget& forget, const Archive& archive, const ForgetRequest& request,
                const PassRule& rule) {
  if (request.source) {
    const auto found = forget.FindSource(*request.source);
    if (found.error) return {{}, found.error->Message(), true};
    if (!found.value) {
      return {{},
              archive.Path() + " holds nothing read from '" + *request.source +
                  "': archive passes lists the sources of each pass"};
    }
    return {{.source = *found.value}, {}};
  }
  const std::string start = UtcIsoText(*request.pass_start);
  const auto pass = forget.PassHolding(*request.pass_start, rule);
  if (pass.error) return {{}, pass.error->Message(), true};
  if (!pass.value) {
    return {{},
            "no pass begins at " + start + ": archive passes lists the passes and their starts"};
  }
  // PassHolding finds the pass whose frames cover the time, which need not start there: asking for
  // 12:03:00 inside a pass that starts at 12:00:00 is refused, and the message names 12:00:00 so
  // the user can give that time instead.
  if (*pass.value->from != *request.pass_start) {
    return {{},
            "no pass begins at " + start +
                ": the frame of that time is of the pass that begins at " +
                UtcIsoText(*pass.value->from)};
  }
  return {{.frames = *pass.value}, {}};
}

}  // namespace

std::optional<bool> AskOnTerminal(std::string_view question) {
  // Returning none rather than false lets the caller tell "no one to ask" (wrong usage, hint at
  // --yes) apart from "the user said no".
  if (::isatty(STDIN_FILENO) != 1) return std::nullopt;
  // The question goes to standard error so that standard output carries only the result.
  std::cerr << question << std::flush;
  std::string answer;
  // End of input counts as no, so nothing is taken out.
  if (!std::getline(std::cin, answer)) return false;
  return EqualsIgnoringAsciiCase(answer, "y") || EqualsIgnoringAsciiCase(answer, "yes");
}

int ForgetFromArchive(Archive& archive, const ForgetRequest& request, const PassRule& rule,
                      const ArchiveQuestion& ask, std::ostream& out, std::ostream& err) {
  ArchiveForget forget(archive);
  const Choice choice = ChoiceOf(forget, archive, request, rule);
  if (!choice.fault.empty()) return Failure(err, choice.fault);
  if (!request.yes) {
    // WhatGoes only describes the choice; nothing leaves the archive before the answer.
    const auto told = forget.WhatGoes(choice.choice);
    if (told.error) return Failure(err, told.error->Message());
    const std::string what = "take out of " + archive.Path() + " " + ForgetText(told.value);
    const std::optional<bool> answer = ask("This would " + what + ".\nTake them out? [y/N] ");
    if (!answer) {
      err << kProgram << ": archive forget would " << what
          << ", and asks first; standard input is no terminal: give --yes to take them out "
             "without asking\n";
      return kExitUsage;
    }
    if (!*answer) {
      out << "Nothing taken out.\n";
      return kExitSuccess;
    }
  }
  const auto gone = forget.Forget(choice.choice);
  if (gone.error) return Failure(err, gone.error->Message());
  out << "Taken out of " << archive.Path() << ": " << ForgetText(gone.value) << ".\n";
  return kExitSuccess;
}

}  // namespace zarvo::cli
